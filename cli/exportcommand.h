#pragma once
// `slidora-cli export SHOW.sdx TARGET [--quality 1..20] [--data-dir DIR]`: builds the
// stand-alone bundle of a show document without windows, through the same build as the
// editor's command.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// Prints one line per slide and per packing step on `out`. Exit 0 when the bundle is
/// written; 1 when it is written but some pictures or sounds had to be left out (said on
/// `err`); 2 on a usage error, an unreadable or damaged show, missing data files or a failed
/// build (nothing is left at TARGET then, and an existing file there is kept).
int exportCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
