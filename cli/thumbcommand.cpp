#include "cli/thumbcommand.h"

#include "cli/commands.h"
#include "editor/show/slidethumbs.h"
#include "imaging/photo.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace slidora::cli {

namespace {

constexpr const char* Prefix = "slidora-cli: thumb: ";

// The tile comes out the same on any machine: true colour, whatever the screen.
constexpr int TileScreenDepth = 32;

int fail(std::ostream& err, const std::string& message) {
    err << Prefix << message << "\n";
    return ExitFailure;
}

int makeThumb(const std::string& image, const std::string& target, std::ostream& err) {
    // An absolute path: a relative name such as "blank" must not pass for a blank slide.
    const QString path = QFileInfo(QFile::decodeName(image.c_str())).absoluteFilePath();
    Photo photo;
    SlideThumbs thumbs(photo);
    thumbs.ScreenBitsPerPixel = TileScreenDepth;
    const TileResult made = thumbs.tileForFile(path, {});
    if (made.outcome == TileOutcome::MissingFile) return fail(err, "no such file: " + image);
    if (made.outcome == TileOutcome::DecodeError)
        return fail(err, "cannot decode " + image + ": " + made.error.toStdString());
    if (!made.tile.save(QFile::decodeName(target.c_str()), "PNG"))
        return fail(err, "cannot write " + target);
    return ExitOk;
}

} // namespace

int thumbCommand(std::span<const std::string> args, std::ostream&, std::ostream& err) {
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
