/*
 * Draws a single moment of a show document into a PNG file. The arguments are parsed completely
 * before anything is read, and the drawing runs inside a GUI application object, either the
 * process's own or one made for this call. writeFrame then reads the show, works out its timeline,
 * renders the frame and saves it. Damage in the document or an unreadable picture doesn't stop the
 * frame from being written; it only changes the exit code to partial.
 */
#include "cli/framecommand.h"

#include "cli/commands.h"
#include "cli/showtiming.h"
#include "slideshow/render/fileslidesource.h"
#include "slideshow/render/framerenderer.h"

#include <QGuiApplication>
#include <QFile>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

namespace slidora::cli {

namespace {

constexpr const char* Prefix = "slidora-cli: frame: ";
// The usage text repeats this size, and the --size error message repeats the two limits below, so
// they must be changed together.
constexpr QSize DefaultSize(1280, 720);
constexpr int MinSide = 16;
constexpr int MaxSide = 8192;

struct FrameArguments {
    std::string show;
    std::int64_t atMs = 0;
    std::string target;
    QSize size = DefaultSize;
    std::string error;
};

// Splits at the first x and requires both numbers to fill their part. "1280x720" gives 1280 and
// 720; "1280x720x2" fails because the height stops at the second x, and "x720" because the width
// is empty. Negative numbers parse but fall below MinSide.
std::optional<QSize> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = 0, h = 0;
    const auto [endW, ecW] = std::from_chars(text.data(), text.data() + x, w);
    const auto [endH, ecH] = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    if (ecW != std::errc() || ecH != std::errc() || endW != text.data() + x ||
        endH != text.data() + text.size())
        return std::nullopt;
    if (w < MinSide || h < MinSide || w > MaxSide || h > MaxSide) return std::nullopt;
    return QSize(w, h);
}

FrameArguments parseArguments(std::span<const std::string> args) {
    FrameArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size") {
            // A missing value and a malformed one both end as nullopt, so they share one message.
            const std::optional<QSize> size = i + 1 < args.size() ? parseSize(args[i + 1]) : std::nullopt;
            if (!size) {
                parsed.error = "--size takes WIDTHxHEIGHT, each 16 to 8192";
                return parsed;
            }
            parsed.size = *size;
            ++i;
        } else if (args[i].size() > 1 && args[i].front() == '-' && !std::isdigit(args[i][1])) {
            // A dash followed by a digit doesn't count as an option: "-5" goes on as a positional
            // word and is refused by the SECONDS check, whose message fits better.
            parsed.error = "unknown option '" + args[i] + "'";
            return parsed;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) {
        parsed.error = "expected SHOW.sdx SECONDS OUT.png";
        return parsed;
    }
    double seconds = -1;
    const std::string& at = positional[1];
    const auto [end, ec] = std::from_chars(at.data(), at.data() + at.size(), seconds);
    // from_chars also reads "inf" and "nan", and a NaN would pass both comparisons, so isfinite
    // has to catch it. The upper limit keeps the milliseconds at 10^12 or less, well within 64
    // bits.
    if (ec != std::errc() || end != at.data() + at.size() || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 1e9) {
        parsed.error = "SECONDS must be a number of seconds from 0, not '" + at + "'";
        return parsed;
    }
    parsed.show = positional[0];
    // Rounds to the nearest millisecond: 2.0006 becomes 2001.
    parsed.atMs = std::llround(seconds * 1000);
    parsed.target = positional[2];
    return parsed;
}

int writeFrame(const FrameArguments& a, std::ostream& out, std::ostream& err) {
    const ShowDocumentRead read = readShowDocument(a.show);
    if (!read.hasShow()) {
        err << Prefix << a.show << ": " << read.message << "\n";
        return ExitFailure;
    }
    if (read.records.empty()) {
        err << Prefix << a.show << ": the show has no slides\n";
        return ExitFailure;
    }
    // A show that was read only in part is still drawn from the slides it has; the last line of
    // this function turns that into exit 1.
    if (!read.message.empty()) err << Prefix << a.show << ": " << read.message << "\n";
    const ShowTiming timing = showTiming(read, a.show);
    // One caption per record, in record order, so that a slide's index finds its own caption.
    std::vector<SlideCaption> captions;
    for (const TSlideRecord& record : read.records) captions.push_back(captionOfRecord(record));
    FileSlideSource slides(timing.pictures, captions);
    FrameRenderer renderer;
    const QImage frame = renderer.render(timing.timeline, a.atMs, a.size, slides);
    if (!frame.save(QFile::decodeName(a.target.c_str()), "PNG")) {
        err << Prefix << "cannot write " << a.target << "\n";
        return ExitFailure;
    }
    // slideAt counts from 0, the printed number from 1.
    const int slide = timing.timeline.slideAt(a.atMs);
    out << a.target << ": slide " << slide + 1 << " of " << read.records.size() << "\n";
    // Asked only after rendering, since the pictures are fetched while the frame is drawn. The
    // file is already saved at this point, hence partial and not failure.
    if (!slides.lastError().isEmpty()) {
        err << Prefix << slides.lastError().toStdString() << "\n";
        return ExitPartial;
    }
    return read.ok() ? ExitOk : ExitPartial;
}

} // namespace

int frameCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const FrameArguments parsed = parseArguments(args);
    if (!parsed.error.empty()) {
        err << Prefix << parsed.error << "\n\n" << usageText();
        return ExitFailure;
    }
    // Qt allows one application object per process, so an existing one is used as it is.
    if (QCoreApplication::instance()) return writeFrame(parsed, out, err);
    // Fonts for the captions need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are declared before the application because it keeps references to them, and locals
    // are destroyed in reverse order. The platform variable is set earlier still, as Qt reads it
    // when the application is constructed.
    int argc = 1;
    char name[] = "slidora-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return writeFrame(parsed, out, err);
}

} // namespace slidora::cli
