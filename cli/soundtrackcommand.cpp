/*
 * Reads a show, lays it out in time, and has the soundtrack rendered from that timeline, the
 * show's music and the sound files found for the slides. Only an unreadable show or a failed write
 * ends the command early.
 */
#include "cli/soundtrackcommand.h"

#include "cli/commands.h"
#include "cli/showtiming.h"
#include "slideshow/soundtrack/soundtrackfile.h"

namespace slidora::cli {

int soundtrackCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "slidora-cli: soundtrack takes a show document and a WAV file to write\n\n"
            << usageText();
        return ExitFailure;
    }
    const std::filesystem::path show(args[0]), target(args[1]);
    const std::string where = "slidora-cli: soundtrack: ";
    const ShowDocumentRead read = readShowDocument(show);
    if (!read.hasShow()) {
        err << where << show.string() << ": " << read.message << "\n";
        return ExitFailure;
    }
    const ShowTiming timing = showTiming(read, show);
    const SoundtrackResult written =
        writeSoundtrack(target, timing.timeline, {read.extension.music, timing.sounds});
    if (!written.ok) {
        err << where << written.message << "\n";
        return ExitFailure;
    }
    // Notes come with a file that was written, so they are reported without stopping.
    for (const std::string& note : written.notes) err << where << note << "\n";
    if (!read.message.empty()) err << where << show.string() << ": " << read.message << "\n";
    out << target.string() << ": " << secondsText(timing.timeline.lengthMs()) << " s\n";
    // A read message alone does not make the result partial: it is printed above, but only a
    // truncated show or a note changes the exit code.
    const bool partial = !written.notes.empty() || read.status == ShowDocumentStatus::Truncated;
    return partial ? ExitPartial : ExitOk;
}

} // namespace slidora::cli
