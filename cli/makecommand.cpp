/*
 * Builds a show document from named pictures and a few show-wide settings. The arguments are
 * parsed into one struct, whose error text stops the command when it is not empty. Then the music
 * files are test-opened, the picture arguments become one flat list of absolute paths, and each
 * path becomes a record. The document is written last, once all these checks have passed, so a
 * refused run does not touch the target.
 */
#include "cli/makecommand.h"

#include "cli/commands.h"
#include "editor/listing/imagefilelist.h"
#include "model/showdocument.h"
#include "platform/media/sounddecoder.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace slidora::cli {

namespace {

constexpr const char* Prefix = "slidora-cli: make: ";
constexpr int NameCaptionPoints = 20;

// A non-empty error is the one sign of failure; the other fields may then be half filled and must
// not be used.
struct MakeArguments {
    std::string show;
    std::vector<std::string> pictures;
    int delay = SlideDefaults{}.delaySeconds;
    ShowMotion motion;
    bool captionFromName = false;
    ShowMusic music;
    std::string error;
};

// The end check refuses trailing text, so "5s" gives nothing rather than 5; an empty string and a
// number too large for int give nothing too.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// "1", "0.5", "2.25": milliseconds, or nothing for anything else.
std::optional<int> secondsToMs(const std::string& text) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars also reads "inf" and "nan" as doubles; neither can be turned into milliseconds.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        return std::nullopt;
    return int(std::lround(seconds * 1000));
}

// Walks the enum by number, so the kinds must run from 0 to TransitionKindCount - 1 without gaps.
std::string transitionNames() {
    std::string names;
    for (int k = 0; k < TransitionKindCount; ++k)
        names += (k ? ", " : "") + std::string(transitionName(static_cast<TransitionKind>(k)));
    return names;
}

// Reads KIND or KIND:SECONDS into `motion` and returns an error text, empty on success. Without a
// colon the duration already in `motion` stays. With ":0.5" it becomes 500 ms. The kind is set
// before the time is checked, so `motion` may have changed even when an error comes back.
std::string parseTransition(const std::string& value, ShowMotion& motion) {
    const std::size_t colon = value.find(':');
    const std::optional<TransitionKind> kind = transitionFromName(value.substr(0, colon));
    if (!kind) return "unknown transition '" + value.substr(0, colon) + "' (one of " + transitionNames() + ")";
    motion.transition.kind = *kind;
    if (colon == std::string::npos) return {};
    const std::optional<int> ms = secondsToMs(value.substr(colon + 1));
    if (!ms || *ms < MinTransitionMs || *ms > MaxTransitionMs)
        return "a transition lasts 0.2 to 5 seconds, not '" + value.substr(colon + 1) + "'";
    motion.transition.durationMs = *ms;
    return {};
}

// Options and file names may be mixed in any order. A repeated option overrides the earlier value,
// except --music, which adds a track each time.
MakeArguments parseArguments(std::span<const std::string> args) {
    MakeArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--delay" || a == "--transition" || a == "--pan-zoom" ||
                                a == "--music" || a == "--duck";
        // Checked once for all options with a value, so the ++i in the branches below stays inside
        // `args`. The value is taken as it stands, even if it begins with a dash.
        if (takesValue && i + 1 >= args.size()) {
            parsed.error = a + " needs a value";
            return parsed;
        }
        if (a == "--delay") {
            const std::optional<int> delay = wholeNumber(args[++i]);
            // The upper limit is what fits the single byte makeCommand stores the delay in.
            if (!delay || *delay < 1 || *delay > 255) {
                parsed.error = "--delay takes whole seconds from 1 to 255, not '" + args[i] + "'";
                return parsed;
            }
            parsed.delay = *delay;
        } else if (a == "--transition") {
            parsed.error = parseTransition(args[++i], parsed.motion);
            if (!parsed.error.empty()) return parsed;
        } else if (a == "--pan-zoom") {
            const std::optional<PanZoomMode> mode = panZoomFromName(args[++i]);
            // Frames is refused although it is a PanZoomMode: no option here supplies frames for
            // the slides.
            if (!mode || *mode == PanZoomMode::Frames) {
                parsed.error = "--pan-zoom takes off or auto, not '" + args[i] + "'";
                return parsed;
            }
            parsed.motion.panZoom = *mode;
        } else if (a == "--music") {
            parsed.music.tracks.push_back(args[++i]);
        } else if (a == "--duck") {
            const std::optional<int> db = wholeNumber(args[++i]);
            if (!db || *db < 0 || *db > ShowMusic::MaxDuckDb) {
                parsed.error = "--duck takes whole decibels from 0 to 40, not '" + args[i] + "'";
                return parsed;
            }
            parsed.music.duckDb = *db;
        } else if (a == "--caption-from-name") {
            parsed.captionFromName = true;
        } else if (a.size() > 1 && a.front() == '-') {
            // A lone "-" does not get here; it counts as a file name.
            parsed.error = "unknown option '" + a + "'";
            return parsed;
        } else {
            positional.push_back(a);
        }
    }
    // The first name is the show to write and the rest are pictures, hence two at least.
    if (positional.size() < 2) {
        parsed.error = "expected SHOW.sdx and at least one picture";
        return parsed;
    }
    parsed.show = positional.front();
    parsed.pictures.assign(positional.begin() + 1, positional.end());
    return parsed;
}

/// The picture files `named` stands for (itself, or a folder's pictures in name order), as
/// absolute paths; an error text for what is neither.
std::string expand(const std::string& named, std::vector<QString>& files) {
    const QFileInfo info(QFile::decodeName(named.c_str()));
    if (info.isDir()) {
        const QString folder = info.absoluteFilePath();
        // Asks for one name past the limit, so that an overfull folder fails the count check in
        // makeCommand instead of passing as a full show cut short.
        for (const QString& name : listImageFiles(folder, MaxSlides + 1))
            files.push_back(joinFolderAndName(folder, name));
        return {};
    }
    if (!info.isFile()) return "no such file or folder: " + named;
    // A file named directly is judged by its name alone; its contents are not decoded here.
    if (!matchesImagePattern(info.fileName())) return "not a picture (by its name): " + named;
    files.push_back(info.absoluteFilePath());
    return {};
}

/// The tracks as full paths; an error text naming the first that is no readable sound.
std::string checkMusic(ShowMusic& music) {
    // Each track is opened as typed, so an error shows the user's own spelling, and only then
    // replaced by its absolute path. The stored path thus does not depend on the folder the
    // command ran in.
    for (std::string& track : music.tracks) {
        const MediaResult readable = SoundDecoder().openFile(track);
        if (!readable.ok) return "cannot use " + track + " as music: " + readable.message;
        track = QFileInfo(QFile::decodeName(track.c_str())).absoluteFilePath().toStdString();
    }
    return {};
}

} // namespace

int makeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const MakeArguments parsed = parseArguments(args);
    if (!parsed.error.empty()) {
        err << Prefix << parsed.error << "\n\n" << usageText();
        return ExitFailure;
    }
    // A copy, because checkMusic rewrites the track paths in place.
    ShowMusic music = parsed.music;
    if (const std::string problem = checkMusic(music); !problem.empty()) {
        err << Prefix << problem << "\n";
        return ExitFailure;
    }
    std::vector<QString> files;
    // The list grows in argument order and keeps duplicates: a picture named twice gives two
    // slides.
    for (const std::string& named : parsed.pictures) {
        const std::string problem = expand(named, files);
        if (!problem.empty()) {
            err << Prefix << problem << "\n";
            return ExitFailure;
        }
    }
    if (files.empty()) {
        err << Prefix << "no pictures to make a show of\n";
        return ExitFailure;
    }
    // Counted after expansion, since one folder argument can add many pictures.
    if (files.size() > std::size_t(MaxSlides)) {
        err << Prefix << files.size() << " pictures; a show holds at most " << MaxSlides << "\n";
        return ExitFailure;
    }
    SlideDefaults defaults;
    // The cast loses nothing, as parseArguments holds the delay to 1 to 255.
    defaults.delaySeconds = std::uint8_t(parsed.delay);
    defaults.showTextOnEachSlide = parsed.captionFromName;
    std::vector<TSlideRecord> records;
    for (const QString& file : files) {
        const QByteArray stored = QFile::encodeName(file);
        // The limit is in encoded bytes, not letters: in UTF-8, a path of 130 two-byte letters
        // takes 260 bytes and is refused.
        if (stored.size() > 255) {
            err << Prefix << "the path of " << stored.toStdString()
                << " is longer than the 255 bytes a slide holds\n";
            return ExitFailure;
        }
        TSlideRecord record = newSlideRecord(stored.toStdString(), defaults);
        if (parsed.captionFromName) {
            // Stored as the properties dialog stores a one-line caption: followed by a space.
            const std::string name = QFileInfo(file).completeBaseName().toStdString();
            // completeBaseName drops only the last extension, so "trip.day1.jpg" is captioned
            // "trip.day1".
            record.CaptionText.assign(captionFromLines(&name, 1));
            // Large enough to read on a screen; the record's default of 8 points is too small.
            record.TextFontSize = NameCaptionPoints;
        }
        records.push_back(record);
    }
    ShowExtension extension;
    extension.show = parsed.motion;
    // One entry per record, matched by index. The entries keep their defaults; the chosen motion
    // is carried by extension.show.
    extension.slides.resize(records.size());
    extension.music = music;
    const FileWriteResult written = writeShowDocument(parsed.show, records, extension);
    if (!written.ok) {
        err << Prefix << written.message << "\n";
        return ExitFailure;
    }
    out << parsed.show << ": " << records.size() << (records.size() == 1 ? " slide" : " slides") << "\n";
    return ExitOk;
}

} // namespace slidora::cli
