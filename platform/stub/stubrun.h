#pragma once
// What the self-extracting stub does, from finding its archive to removing what it unpacked
// once the player has ended. The stub's main() only calls runStub(); tests build a stub with a
// hook between unpacking and starting the player.

#include <filesystem>
#include <functional>

namespace slidora::stub {

struct StubHooks {
    /// Called with the unpacked folder's path just before the player is started.
    std::function<void(const std::filesystem::path& folder)> beforeStart;
};

/// Runs the bundle whose program this process is; returns the exit status.
int runStub(int argc, char** argv, const StubHooks& hooks = {});

} // namespace slidora::stub
