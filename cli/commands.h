#pragma once
// The subcommands of slidora-cli. Each command is one function taking its own arguments (the
// words after the command name) and the two output streams, and returning the exit code; the
// table below is all the dispatcher knows about them, so a new command is one function and
// one table row.

#include "model/showextension.h"
#include "model/sliderecord.h"
#include "slideshow/timeline/timeline.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace slidora::cli {

enum ExitCode : int {
    ExitOk = 0,
    ExitPartial = 1, ///< output written, but from a damaged input (said on stderr)
    ExitFailure = 2, ///< usage error, or an input that could not be used; nothing on stdout
};

using CommandFunction = int (*)(std::span<const std::string> args, std::ostream& out,
                                std::ostream& err);

struct Command {
    std::string_view name;
    std::string_view arguments; ///< as shown in the usage text
    std::string_view summary;
    CommandFunction run;
};

std::span<const Command> commandTable();

/// The usage text listing every command.
std::string usageText();

/// Runs the command named by `args[0]` (the words after the program name).
int runCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err);

/// `slidora-cli info SHOW.sdx`: the show's settings and slides, with each slide's start and
/// length in seconds, as JSON.
int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

/// The JSON that `info` prints for `records` with the show's transitions and pan-and-zoom
/// (`extension`) and, when given, each slide's place in `timeline`.
std::string showInfoJson(std::span<const TSlideRecord> records, const ShowExtension& extension = {},
                         const Timeline* timeline = nullptr);

} // namespace slidora::cli
