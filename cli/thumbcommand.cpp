#include "cli/thumbcommand.h"

#include "cli/commands.h"
#include "slideshow/text/recordtext.h"
#include "editor/show/showpaths.h"
#include "editor/show/slidethumbs.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"
#include "imaging/photo.h"
#include "model/showdocument.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

namespace slidora::cli {

namespace {

constexpr const char* Prefix = "slidora-cli: thumb: ";

// The tile comes out the same on any machine: true colour, whatever the screen.
constexpr int TileScreenDepth = 32;

int fail(std::ostream& err, const std::string& message) {
    err << Prefix << message << "\n";
    return ExitFailure;
}

// The output was written, from a damaged input.
int partial(std::ostream& err, const std::string& message) {
    err << Prefix << message << "\n";
    return ExitPartial;
}

int makeThumb(const std::string& image, const std::string& target, std::ostream& err) {
    // An absolute path: a relative name such as "blank" must not pass for a blank slide.
    const QString path = QFileInfo(QFile::decodeName(image.c_str())).absoluteFilePath();
    Photo photo;
    SlideThumbs thumbs(photo);
    thumbs.screenBitsPerPixel = TileScreenDepth;
    const TileResult made = thumbs.tileForFile(path, {});
    if (made.outcome == TileOutcome::MissingFile) return fail(err, "no such file: " + image);
    if (made.outcome == TileOutcome::DecodeError)
        return fail(err, "cannot decode " + image + ": " + made.error.toStdString());
    if (!made.tile.save(QFile::decodeName(target.c_str()), "PNG"))
        return fail(err, "cannot write " + target);
    if (!made.notice.isEmpty()) return partial(err, image + ": " + made.notice.toStdString());
    return ExitOk;
}

// A file manager asks for 128 to 1024 pixels; anything past this is a mistake, not a size.
constexpr int MaxThumbnailSize = 4096;

std::optional<int> thumbnailSize(const std::string& text) {
    int size = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (size < 1 || size > MaxThumbnailSize) return std::nullopt;
    return size;
}

/// `picture` shrunk to fit size × size with its proportions kept; a smaller one as it is.
imaging::Image fitted(const imaging::Image& picture, int size) {
    if (picture.width <= size && picture.height <= size) return picture;
    const double scale = std::min(double(size) / picture.width, double(size) / picture.height);
    return imaging::scaleArea(picture, std::max(1, int(picture.width * scale + 0.5)),
                              std::max(1, int(picture.height * scale + 0.5)),
                              imaging::ShrinkFilter::Smooth);
}

bool writePng(const imaging::Image& image, const std::string& target) {
    const QImage wrapped(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                         image.height, image.width * 4, QImage::Format_ARGB32);
    return wrapped.save(QFile::decodeName(target.c_str()), "PNG");
}

struct SlidePicture {
    imaging::Image image;
    std::string file;
    std::string notice; ///< set when the picture comes from a damaged file
};

/// The first slide whose picture can be read, decoded to cover size × size. Pictures are
/// found where the editor finds them: the stored path, else beside the document.
std::optional<SlidePicture> firstSlidePicture(const ShowDocumentRead& show,
                                              const QString& documentFolder, int size) {
    for (const TSlideRecord& slide : show.records) {
        // A name holding a NUL names no file (and Qt would complain of it on the terminal).
        if (slide.isBlank() || slide.ImageFile.view().find('\0') != std::string_view::npos) continue;
        const QString file = findShowFile(documentFolder, recordPath(slide.ImageFile.view()));
        if (file.isEmpty()) continue;
        const imaging::DecodedPicture decoded =
            imaging::decodeImageFile(QFile::encodeName(file).toStdString(),
                                     {size, size, imaging::ShrinkFilter::Smooth});
        if (decoded.ok())
            return SlidePicture{fitted(decoded.result.image, size), QFile::encodeName(file).toStdString(),
                                decoded.result.notice};
    }
    return std::nullopt;
}

int makeShowThumbnail(std::span<const std::string> args, std::ostream& err) {
    if (args.size() != 4) return fail(err, "expected --size N SHOW.sdx OUT.png");
    const std::optional<int> size = thumbnailSize(args[1]);
    if (!size)
        return fail(err, "the size must be a whole number from 1 to " +
                             std::to_string(MaxThumbnailSize) + ", not '" + args[1] + "'");
    const std::string& showPath = args[2];
    const ShowDocumentRead show = readShowDocument(showPath);
    if (!show.hasShow()) return fail(err, showPath + ": " + show.message);
    const QString documentFolder =
        QFileInfo(QFile::decodeName(showPath.c_str())).absolutePath() + '/';
    const std::optional<SlidePicture> picture = firstSlidePicture(show, documentFolder, *size);
    if (!picture) return fail(err, showPath + ": no slide has a picture that can be read");
    if (!writePng(picture->image, args[3])) return fail(err, "cannot write " + args[3]);
    if (!picture->notice.empty()) return partial(err, picture->file + ": " + picture->notice);
    return ExitOk;
}

} // namespace

int thumbCommand(std::span<const std::string> args, std::ostream&, std::ostream& err) {
    if (!args.empty() && args[0] == "--size") return makeShowThumbnail(args, err);
    if (args.size() != 2) return fail(err, "expected IMAGE OUT.png");
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return fail(err, "needs a widget application object");
        return makeThumb(args[0], args[1], err);
    }
    // No display is needed: draw on the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "slidora-cli";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    return makeThumb(args[0], args[1], err);
}

} // namespace slidora::cli
