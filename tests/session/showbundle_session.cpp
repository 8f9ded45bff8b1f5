// An exported show as its audience sees it: a show of a JPEG, a BMP (packed as PIC), a PNG, a
// blank slide with a caption and a sound is exported with slidora-cli, the bundle is started in
// the X session this program runs in, the player's window is photographed while the show
// cycles, closed with the window manager's close key, and the unpacked folder must be gone.
// Set SLIDORA_SESSION_SHOTS to a folder to keep the screenshots.

#include "model/showdocument.h"
#include "tests/imaging/tempdir.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace slidora {
namespace {

namespace fs = std::filesystem;

// Runs a program to its end, for at most 60 seconds, and returns what it wrote to its error
// stream. The exit code is not reported, so callers judge by the effect, such as whether the
// bundle exists.
QString run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    // Standard output is handed over as raw bytes because a screenshot arrives through it as PNG
    // data.
    if (output) *output = process.readAllStandardOutput();
    return QString::fromUtf8(process.readAllStandardError());
}

// Writes half a second of 16-bit mono sound: 4000 samples at 8000 a second, 8000 bytes of data
// after a 44-byte header.
void writeTone(const fs::path& path) {
    constexpr std::uint32_t rate = 8000, samples = rate / 2;
    std::ofstream out(path, std::ios::binary);
    // Writes the lowest byte first, as WAV needs on whatever machine this runs: 8000 is 0x1F40 and
    // goes out as 40 1F 00 00.
    const auto le = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    // The size counts what follows this field: the 36 header bytes still to come plus the data,
    // here 8036.
    le(36 + samples * 2, 4);
    out << "WAVEfmt ";
    // The fields in their fixed order: block length 16, PCM, one channel, sample rate, bytes per
    // second, bytes per sample frame, bits per sample. The comma operator keeps the writes in
    // sequence.
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate * 2, 4), le(2, 2), le(16, 2);
    out << "data";
    le(samples * 2, 4);
    // Eight samples high and eight low make a 500 Hz square wave. The mask leaves the 16-bit two's
    // complement form, so -6000 is written as 59536.
    for (std::uint32_t i = 0; i < samples; ++i) le(std::uint32_t((i % 16) < 8 ? 6000 : -6000) & 0xFFFF, 2);
}

enum class Seen { Nothing, Red, Green, Blue };

// The wide margins let a colour survive JPEG loss, while black, white and mixtures count as
// Nothing. Green has the lower threshold because its slide is filled with 160, not 255.
Seen classify(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 180 && g < 80 && b < 80) return Seen::Red;
    if (g > 100 && r < 80 && b < 80) return Seen::Green;
    if (b > 180 && r < 80 && g < 80) return Seen::Blue;
    return Seen::Nothing;
}

// The pattern is anchored at both ends, so a window that merely contains the title does not match.
// With no match the output is empty and splitting it gives one empty item, hence the second check.
std::optional<QString> playerWindow() {
    QByteArray found;
    run("xdotool", {"search", "--onlyvisible", "--name", "^Tolvane Slidora$"}, &found);
    const QList<QByteArray> ids = found.trimmed().split('\n');
    if (ids.isEmpty() || ids.first().isEmpty()) return std::nullopt;
    return QString::fromLatin1(ids.first());
}

// A failed capture gives a null image, which the caller has to test for before reading pixels.
QImage screenshot(const QString& window) {
    QByteArray png;
    run("import", {"-window", window, "png:-"}, &png);
    return QImage::fromData(png, "PNG");
}

TEST(ExportedShow, PlaysByItselfLoopsAndRemovesItsFolderWhenClosed) {
    imaging::test::TempDir dir;
    // Uses EXPECT because ASSERT returns without a value, which a lambda returning a path cannot
    // do.
    const auto picture = [&](const char* name, QSize size, QColor colour, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(dir.path(name).string()), format));
        return dir.path(name).string();
    };
    std::vector<TSlideRecord> slides = {
        newSlideRecord(picture("red.jpg", {1600, 1200}, Qt::red, "JPG"), {}),
        newSlideRecord(picture("green.bmp", {640, 480}, QColor(0, 160, 0), "BMP"), {}),
        newSlideRecord(picture("blue.png", {200, 150}, Qt::blue, "PNG"), {}),
        newSlideRecord("BLANK", {}),
    };
    writeTone(dir.path("bell.wav"));
    slides[1].AudioFile.assign(dir.path("bell.wav").string());
    slides[3].ShowText = 1;
    slides[3].CaptionText.assign("The end");
    // Two seconds per slide, against a pause of 150 ms between photographs, leaves room for
    // several photographs of each.
    for (TSlideRecord& slide : slides) slide.DelaySeconds = 2;
    ASSERT_TRUE(writeShowDocument(dir.path("show.sdx"), slides).ok);

    const fs::path bundle = dir.path("SHOW.EXE");
    const QString exportErrors = run(SLIDORA_CLI_PATH, {"export", QString::fromStdString(dir.path("show.sdx").string()),
                                                        QString::fromStdString(bundle.string())});
    ASSERT_TRUE(fs::exists(bundle)) << exportErrors.toStdString();

    // The player gets a temporary folder of its own, so what is found there at the end was left by
    // this run. It has to exist before the player starts.
    const fs::path temp = dir.path("tmp");
    fs::create_directories(temp);
    QProcess player;
    // Built on the current environment because the player still needs the variables that lead it
    // to the X session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(temp.string()));
    player.setProcessEnvironment(environment);
    // Started before the player, so the time to the first picture includes unpacking; the limits
    // of 30 and 60 seconds below count from here too.
    QElapsedTimer clock;
    clock.start();
    player.start(QString::fromStdString(bundle.string()), {});
    ASSERT_TRUE(player.waitForStarted());

    std::optional<QString> window;
    while (!window && clock.elapsed() < 30000) {
        QThread::msleep(50);
        window = playerWindow();
    }
    ASSERT_TRUE(window) << "no player window; " << player.readAllStandardError().toStdString();

    // Photograph the middle of the picture until the show has come round to its first slide
    // again: red, green, blue, the blank slide, red.
    const QString shots = qEnvironmentVariable("SLIDORA_SESSION_SHOTS");
    // Holds changes, not photographs: a colour seen in ten shots running is entered once.
    std::vector<Seen> sequence;
    qint64 firstPicture = -1;
    int shot = 0;
    while (clock.elapsed() < 60000) {
        const QImage image = screenshot(*window);
        // Tries again at once if the capture failed; the loop's time limit still applies.
        if (image.isNull()) continue;
        // The number is padded to three digits, as in player-007.png, so that the files sort in
        // the order taken.
        if (!shots.isEmpty()) image.save(QString("%1/player-%2.png").arg(shots).arg(shot++, 3, 10, QChar('0')));
        const Seen seen = classify(image.pixel(image.width() / 2, image.height() / 3));
        if (seen != Seen::Nothing && firstPicture < 0) firstPicture = clock.elapsed();
        if (sequence.empty() || sequence.back() != seen) sequence.push_back(seen);
        // Six entries ending in red are Nothing before the first picture, then Red, Green, Blue,
        // Nothing for the blank slide, and Red again.
        if (sequence.size() >= 6 && sequence.back() == Seen::Red) break;
        QThread::msleep(150);
    }
    std::printf("first picture %lld ms after the bundle started\n", static_cast<long long>(firstPicture));
    // Drops the Nothing from before the first picture but keeps one that follows a colour, since
    // that is the blank slide. The six entries above become the five expected.
    std::vector<Seen> pictures;
    for (Seen seen : sequence)
        if (seen != Seen::Nothing || (!pictures.empty() && pictures.back() != Seen::Nothing))
            pictures.push_back(seen);
    const std::vector<Seen> expected = {Seen::Red, Seen::Green, Seen::Blue, Seen::Nothing, Seen::Red};
    EXPECT_EQ(pictures, expected);

    // Waits until the window is active, because the key press that follows goes to whichever
    // window has the focus.
    run("xdotool", {"windowactivate", "--sync", *window});
    run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(player.waitForFinished(30000));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();

    // Only the show's own folder counts: the toolkit may keep a runtime folder there too.
    const auto unpackedFolders = [&temp] {
        std::string found;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp))
            if (entry.path().extension() == ".TMP") found += " " + entry.path().filename().string();
        return found;
    };
    // Removal has its own 30 seconds, counted from the player's exit, so the folder may disappear
    // a little after the process has ended.
    QElapsedTimer removal;
    removal.start();
    while (!unpackedFolders().empty() && removal.elapsed() < 30000) QThread::msleep(100);
    EXPECT_EQ(unpackedFolders(), "") << "the unpacked folder stayed";
}

} // namespace
} // namespace slidora
