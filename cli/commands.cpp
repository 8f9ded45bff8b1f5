/*
 * Turns the words after the program name into a call of one subcommand, and builds the usage text
 * from the same constant table. runCommandLine looks the first word up in the table and passes the
 * remaining words and both streams to that row's function, whose return value becomes the exit
 * code. The subcommands in turn call usageText() when their own arguments are wrong, so the
 * listing is the same wherever the mistake is noticed.
 */
#include "cli/commands.h"
#include "cli/exportcommand.h"
#include "cli/framecommand.h"
#include "cli/makecommand.h"
#include "cli/printcommand.h"
#include "cli/soundtrackcommand.h"
#include "cli/thumbcommand.h"

#include <algorithm>
#include <array>

namespace slidora::cli {

namespace {

constexpr std::string_view ProgramName = "slidora-cli";

// The row order is the order of the usage listing. The array's length is deduced from the rows,
// and the texts are views of string literals, so they stay valid for the whole run.
constexpr std::array Commands{
    Command{"info", "SHOW.sdx",
            "print a show document's settings and slides, with each slide's start and length, "
            "as JSON",
            &infoCommand},
    Command{"make",
            "SHOW.sdx PICTURE... [--delay S] [--transition KIND[:SECONDS]] [--pan-zoom off|auto] "
            "[--caption-from-name] [--music FILE]... [--duck DB]",
            "make a show of pictures (a folder stands for its pictures in name order), with "
            "music tracks played in turn under it",
            &makeCommand},
    Command{"soundtrack", "SHOW.sdx OUT.wav",
            "write a show's whole sound (its music and its slides' sounds at their times) as "
            "48 kHz stereo WAV",
            &soundtrackCommand},
    Command{"frame", "SHOW.sdx SECONDS OUT.png [--size WxH]",
            "write the frame of a show at a moment as PNG (1280x720 unless --size)", &frameCommand},
    Command{"thumb", "IMAGE OUT.png | --size N SHOW.sdx OUT.png",
            "write the 80 x 70 slide tile of an image as PNG; with --size, the picture of a "
            "show's first slide fitted to N x N (for file managers)",
            &thumbCommand},
    Command{"export", "SHOW.sdx TARGET [--quality 1..20] [--data-dir DIR] [--portable]",
            "build the stand-alone show of a show document; --portable packs the player's "
            "libraries too, for desktops without them",
            &exportCommand},
    Command{"print",
            "SHOW.sdx OUT.pdf [--layout 1..6] [--frame-numbers] [--header] [--footer TEXT] "
            "[--comments] [--paper letter|a4] [--dpi N]",
            "print the contact sheets of a show document to a PDF file", &printCommand},
};

int usageError(std::ostream& err, std::string_view problem) {
    err << ProgramName << ": " << problem << "\n\n" << usageText();
    return ExitFailure;
}

} // namespace

std::span<const Command> commandTable() { return Commands; }

std::string usageText() {
    std::string text = "Usage: " + std::string(ProgramName) + " COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& c : Commands) {
        std::string line = "  " + std::string(c.name) + " " + std::string(c.arguments);
        // Pads to column 28, or by two spaces where the row is longer. "  info SHOW.sdx" has 15
        // characters and grows to 28; "  soundtrack SHOW.sdx OUT.wav" has 29 and grows to 31.
        line.resize(std::max<std::size_t>(line.size() + 2, 28), ' ');
        text += line + std::string(c.summary) + "\n";
    }
    text += "\nExit codes: 0 success, 1 output from a damaged file, 2 error.\n";
    return text;
}

int runCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "no command given");
    const std::string& name = args.front();
    // Help is tested before the table and goes to standard output with exit 0, whereas a usage
    // error prints the same text on the error stream.
    if (name == "help" || name == "--help" || name == "-h") {
        out << usageText();
        return ExitOk;
    }
    for (const Command& c : Commands)
        if (c.name == name) return c.run(args.subspan(1), out, err);
    return usageError(err, "unknown command '" + name + "'");
}

} // namespace slidora::cli
