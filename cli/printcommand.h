#pragma once
// `slidora-cli print`: a show document's contact sheets as one PDF file, drawn by the same
// code as the editor's Print command.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// `slidora-cli print SHOW.sdx OUT.pdf [--layout 1..6] [--frame-numbers] [--header]
/// [--footer TEXT] [--comments] [--paper letter|a4] [--dpi 72..1200]`.
int printCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
