#pragma once

namespace slidora {

/// The editor's entry: hands the parameters to a running editor and returns 0 at once, or
/// creates the windows and runs the event loop.
int runEditor(int argc, char** argv);

} // namespace slidora
