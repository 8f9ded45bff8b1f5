// slidora-cli info: reads a show document with the editor's reader and prints its slides.
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/showtiming.h"
#include "model/showdocument.h"

#include <filesystem>

namespace slidora::cli {

namespace {

// For text out of a record: it is converted to UTF-8 first, then made a JSON string with its
// quotes, so callers add none.
std::string text(std::string_view bytes) { return jsonString(recordTextToUtf8(bytes)); }
// Any non-zero byte counts as true, not just 1.
const char* flag(std::uint8_t value) { return value != 0 ? "true" : "false"; }

// Adds quotes without escaping, so it suits only the fixed names of transitions and pan-and-zoom
// modes. Text from a show has to go through jsonString.
std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Starts with a comma so that it can be appended to an object that already has members. A cut is
// listed with 0 seconds whatever duration is stored with it.
std::string transitionJson(const Transition& t) {
    return ", \"transition\": " + quoted(transitionName(t.kind)) +
           ", \"transitionSeconds\": " + secondsText(t.kind == TransitionKind::Cut ? 0 : t.durationMs);
}

std::string settingsJson(const ShowMotion& show) {
    std::string s = "{";
    // Here the transition comes first in the object, so the leading comma and space are cut off.
    s += transitionJson(show.transition).substr(2);
    s += ", \"panZoom\": " + quoted(panZoomName(show.panZoom));
    return s + "}";
}

/// The slide's motion as the show plays it: its own choice, else the show's; and its time.
std::string motionJson(const ShowMotion& show, const SlideMotion& own, const TimedSlide* timed) {
    // The resolved values are what is printed; the two "own" flags tell where they came from. A
    // slide without its own transition in a show set to a 2-second one lists those 2 seconds with
    // "ownTransition" false.
    const ResolvedMotion m = resolveMotion(show, own);
    std::string s = transitionJson(m.transition);
    s += std::string(", \"ownTransition\": ") + (own.transition ? "true" : "false");
    s += ", \"panZoom\": " + quoted(panZoomName(m.panZoom.mode));
    s += std::string(", \"ownPanZoom\": ") + (own.panZoom ? "true" : "false");
    // Without a timeline the start and length are left out rather than printed as zero.
    if (timed) {
        s += ", \"start\": " + secondsText(timed->startMs);
        s += ", \"length\": " + secondsText(timed->lengthMs);
    }
    return s;
}

/// The music, or nothing for a show without: the listing of such a show stays as it was.
std::string musicJson(const ShowMusic& music) {
    // The returned text carries its own leading line break and trailing comma, so an empty result
    // leaves no gap or stray comma in the listing.
    if (music.isEmpty()) return {};
    std::string s = "\n  \"music\": {\"tracks\": [";
    for (std::size_t i = 0; i < music.tracks.size(); ++i)
        s += (i == 0 ? "" : ", ") + jsonString(music.tracks[i]);
    s += "], \"volume\": " + std::to_string(music.volumePercent);
    s += ", \"fadeIn\": " + secondsText(music.fadeInMs);
    s += ", \"fadeOut\": " + secondsText(music.fadeOutMs);
    s += ", \"duck\": " + std::to_string(music.duckDb);
    return s + "},";
}

// Returns a complete object; showInfoJson reopens it by removing the last character, so the
// closing brace must stay last.
std::string slideJson(const TSlideRecord& r) {
    std::string s = "{";
    s += "\"image\": " + text(r.ImageFile.view());
    s += ", \"audio\": " + text(r.AudioFile.view());
    s += ", \"delay\": " + std::to_string(r.DelaySeconds);
    s += std::string(", \"useAudioTime\": ") + flag(r.UseAudioTime);
    s += std::string(", \"showText\": ") + flag(r.ShowText);
    s += ", \"fontName\": " + text(r.TextFontName.view());
    s += ", \"fontColor\": " + std::to_string(r.TextFontColor);
    s += ", \"fontSize\": " + std::to_string(r.TextFontSize);
    s += ", \"fontStyle\": " + std::to_string(r.TextFontStyle);
    s += ", \"caption\": " + text(r.CaptionText.view());
    return s + "}";
}

} // namespace

// Records, extension.slides and the timeline are matched by index. The last two may be shorter
// than the records: a slide beyond the extension gets a default SlideMotion and so follows the
// show's settings, and one beyond the timeline gets no times.
std::string showInfoJson(std::span<const TSlideRecord> records, const ShowExtension& extension,
                         const Timeline* timeline) {
    std::string s = "{\n  \"count\": " + std::to_string(records.size()) + ",";
    s += "\n  \"settings\": " + settingsJson(extension.show) + ",";
    s += musicJson(extension.music);
    if (timeline) s += "\n  \"length\": " + secondsText(timeline->lengthMs()) + ",";
    s += "\n  \"slides\": [";
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string slide = slideJson(records[i]);
        slide.pop_back(); // the closing brace: the motion follows
        const SlideMotion own = i < extension.slides.size() ? extension.slides[i] : SlideMotion{};
        // The pointer refers to an entry in the caller's timeline and is used only within this
        // pass of the loop.
        const TimedSlide* timed =
            timeline && int(i) < timeline->slideCount() ? &timeline->slide(int(i)) : nullptr;
        slide += motionJson(extension.show, own, timed) + "}";
        s += (i == 0 ? "\n    " : ",\n    ") + slide;
    }
    // A show without slides closes the list on the same line, as "slides": [], while a filled list
    // puts the bracket on a line of its own.
    s += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

// The JSON is the only thing written to `out`, so it can be piped on; remarks go to `err`.
// Whatever could be read is listed even from a damaged file.
int infoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "slidora-cli: info takes one show document\n\n" << usageText();
        return ExitFailure;
    }
    const std::filesystem::path path(args[0]);
    const ShowDocumentRead read = readShowDocument(path);
    const std::string where = "slidora-cli: " + path.string() + ": ";
    if (!read.hasShow()) {
        err << where << read.message << "\n";
        return ExitFailure;
    }
    const ShowTiming timing = showTiming(read, path);
    out << showInfoJson(read.records, read.extension, &timing.timeline);
    // A message alone doesn't change the exit code: only the Truncated status below leads to exit
    // 1, and other remarks on a usable show still end with 0.
    if (!read.message.empty()) err << where << read.message << "\n";
    if (read.status == ShowDocumentStatus::Truncated) {
        err << where << "damaged show document; the slides above are those that could be read\n";
        return ExitPartial;
    }
    return ExitOk;
}

} // namespace slidora::cli
