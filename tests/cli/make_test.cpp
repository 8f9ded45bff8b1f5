// slidora-cli make, frame and info's timing, run as a script would run them.
#include "clirun.h"
#include "model/showdocument.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidora::test {
namespace {

// Makes shows with the make command and checks them from two sides: by reading the file with
// readShowDocument(), and by running frame and info on it. Pictures are plain colours, so a single
// pixel tells which slide is visible and how far a transition has gone. The frame and info tests
// depend on make working first, and assert its exit code before going on.
class CliMake : public ::testing::Test {
protected:
    QString path(const QString& name) const { return mDir.filePath(name); }
    // Creates missing parent folders, so a name like "s/1.png" also makes the folder. The suffix
    // decides the file format.
    QString picture(const QString& name, QColor colour, QSize size = {64, 48}) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path(name)));
        return path(name);
    }
    // Reads the file with the model's own reader, so the checks do not depend on what the tool
    // prints about it.
    ShowDocumentRead read(const QString& name) {
        return readShowDocument(QFile::encodeName(path(name)).toStdString());
    }
    // Text that does not parse gives an empty object, so the value checks in the caller fail.
    static QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

    QTemporaryDir mDir;
};

TEST_F(CliMake, MakesAShowOfPicturesAndFoldersInNameOrder) {
    const QString single = picture("first.png", Qt::red);
    picture("folder/b.png", Qt::green);
    picture("folder/A.jpg", Qt::blue);
    QFile(path("folder/notes.txt")).open(QIODevice::WriteOnly);
    const CliRun run = runCli({"make", path("show.sdx"), single, path("folder")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("3 slides")) << run.out.toStdString();

    const ShowDocumentRead show = read("show.sdx");
    ASSERT_TRUE(show.ok());
    ASSERT_EQ(show.records.size(), 3u);
    EXPECT_EQ(QString::fromStdString(show.records[0].ImageFile.str()), single);
    EXPECT_EQ(QString::fromStdString(show.records[1].ImageFile.str()), path("folder/A.jpg"));
    EXPECT_EQ(QString::fromStdString(show.records[2].ImageFile.str()), path("folder/b.png"));
    EXPECT_EQ(show.records[0].DelaySeconds, 5);
    EXPECT_EQ(show.records[0].ShowText, 0);
    EXPECT_EQ(show.extensionStatus, ExtensionStatus::None) << "no setting asked for: no block";
    // A 23-byte header and three records of 824 bytes make 2495 bytes, with nothing after them.
    EXPECT_EQ(QFileInfo(path("show.sdx")).size(), 23 + 3 * 824);
}

// Hills comes first by name, though it was created second. A caption is the file name without its
// suffix, plus a trailing space.
TEST_F(CliMake, TakesTheDelayTheShowsMotionAndCaptionsFromNames) {
    picture("shots/Lake at dawn.png", Qt::red);
    picture("shots/Hills.png", Qt::blue);
    const CliRun run = runCli({"make", path("show.sdx"), path("shots"), "--delay", "3",
                               "--transition", "crossfade:1.5", "--pan-zoom", "auto",
                               "--caption-from-name"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ShowDocumentRead show = read("show.sdx");
    ASSERT_EQ(show.records.size(), 2u);
    EXPECT_EQ(show.records[0].DelaySeconds, 3);
    EXPECT_EQ(show.records[0].ShowText, 1);
    EXPECT_EQ(show.records[0].CaptionText.str(), "Hills ");
    EXPECT_EQ(show.records[1].CaptionText.str(), "Lake at dawn ");
    // Seconds on the command line are stored as whole milliseconds, so 1.5 becomes 1500.
    EXPECT_EQ(show.extension.show.transition, (Transition{TransitionKind::Crossfade, 1500}));
    EXPECT_EQ(show.extension.show.panZoom, PanZoomMode::Auto);
    // The options apply to the show as a whole, so the slide's own settings stay at their
    // defaults.
    EXPECT_TRUE(show.extension.slides[0].isDefault());
}

// Options that make must reject, and a phrase expected in the message.
struct MakeRefusal {
    const char* name;
    QStringList options;
    const char* says;
};

void PrintTo(const MakeRefusal& c, std::ostream* os) { *os << c.name; }

class CliMakeRefuses : public CliMake, public ::testing::WithParamInterface<MakeRefusal> {};

TEST_P(CliMakeRefuses, WithExitCodeTwoAndNoShow) {
    const QString one = picture("one.png", Qt::red);
    QFile(path("notes.txt")).open(QIODevice::WriteOnly);
    QStringList args = {"make", path("show.sdx")};
    // ONE and NOTES stand for files in the temporary folder; other words are passed as they are. A
    // text file named outright is refused, unlike one found inside a folder.
    for (const QString& option : GetParam().options)
        args << (option == "ONE" ? one : option == "NOTES" ? path("notes.txt") : option);
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(GetParam().says)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("show.sdx")));
}

// iris:9 tests the length, not the name: the message gives the range 0.2 to 5. The empty list
// leaves the command with a show but no pictures.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliMakeRefuses,
    ::testing::Values(MakeRefusal{"UnknownTransition", {"ONE", "--transition", "dissolve"}, "dissolve"},
                      MakeRefusal{"TransitionTooLong", {"ONE", "--transition", "iris:9"}, "0.2 to 5"},
                      MakeRefusal{"DelayZero", {"ONE", "--delay", "0"}, "1 to 255"},
                      MakeRefusal{"PanZoomFrames", {"ONE", "--pan-zoom", "frames"}, "off or auto"},
                      MakeRefusal{"NotAPicture", {"ONE", "NOTES"}, "not a picture"},
                      MakeRefusal{"Missing", {"ONE", "/no/such/picture.png"}, "no such file"},
                      MakeRefusal{"NoPictures", {}, "at least one picture"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliMake, FrameHalfwayThroughACrossfadeIsTheEvenMix) {
    picture("s/1.png", Qt::red);
    picture("s/2.png", Qt::blue);
    ASSERT_EQ(runCli({"make", path("show.sdx"), path("s"), "--delay", "2", "--transition",
                      "crossfade:1"})
                  .exitCode,
              0);
    // Slide 2 starts at 2 seconds and its crossfade lasts 1, so 2.5 is halfway through. The
    // transition belongs to the slide coming in, hence "slide 2 of 2" below.
    const CliRun run = runCli({"frame", path("show.sdx"), "2.5", path("mid.png"), "--size", "80x60"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("slide 2 of 2")) << run.out.toStdString();
    const QImage frame(path("mid.png"));
    ASSERT_EQ(frame.size(), QSize(80, 60));
    const QRgb p = frame.pixel(40, 30);
    // Half of 255 is 127.5; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(qRed(p), 128, 2);
    EXPECT_NEAR(qBlue(p), 128, 2);
    EXPECT_EQ(qGreen(p), 0);

    ASSERT_EQ(runCli({"frame", path("show.sdx"), "0", path("start.png")}).exitCode, 0);
    EXPECT_EQ(QImage(path("start.png")).size(), QSize(1280, 720)) << "the default size";
    // At moment 0 the first picture is fully visible, with nothing mixed in.
    EXPECT_EQ(QImage(path("start.png")).pixel(640, 360), qRgb(255, 0, 0));
}

TEST_F(CliMake, FrameRefusesWhatIsNoMoment) {
    picture("s/1.png", Qt::red);
    ASSERT_EQ(runCli({"make", path("show.sdx"), path("s")}).exitCode, 0);
    // A negative time, a word, a size that is too small and a missing show. They share one output
    // name, since none of them may create it.
    for (const QStringList& args : {QStringList{"frame", path("show.sdx"), "-1", path("f.png")},
                                    QStringList{"frame", path("show.sdx"), "soon", path("f.png")},
                                    QStringList{"frame", path("show.sdx"), "1", path("f.png"), "--size", "9x9"},
                                    QStringList{"frame", path("nowhere.sdx"), "1", path("f.png")}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("f.png")));
    }
}

TEST_F(CliMake, InfoShowsTheSettingsAndEachSlidesStartAndLength) {
    picture("s/1.png", Qt::red);
    picture("s/2.png", Qt::green);
    picture("s/3.png", Qt::blue);
    ASSERT_EQ(runCli({"make", path("show.sdx"), path("s"), "--delay", "4", "--transition", "wipe-left:0.5"})
                  .exitCode,
              0);
    const CliRun run = runCli({"info", path("show.sdx")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = json(run.out);
    const QJsonObject settings = root.value("settings").toObject();
    EXPECT_EQ(settings.value("transition").toString(), "wipe-left");
    EXPECT_DOUBLE_EQ(settings.value("transitionSeconds").toDouble(), 0.5);
    EXPECT_EQ(settings.value("panZoom").toString(), "off");
    // Three slides of 4 seconds make 12; the half-second wipes run inside the slides' own time.
    EXPECT_DOUBLE_EQ(root.value("length").toDouble(), 12.0) << "transitions do not lengthen a show";
    const QJsonArray slides = root.value("slides").toArray();
    ASSERT_EQ(slides.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject s = slides.at(i).toObject();
        // The slides start at 0, 4 and 8 seconds, without overlap.
        EXPECT_DOUBLE_EQ(s.value("start").toDouble(), 4.0 * i) << i;
        EXPECT_DOUBLE_EQ(s.value("length").toDouble(), 4.0) << i;
        EXPECT_EQ(s.value("transition").toString(), "wipe-left");
        // The wipe is inherited from the show. Comparing with QJsonValue(false) also fails if the
        // key is missing.
        EXPECT_EQ(s.value("ownTransition"), QJsonValue(false));
    }
}

} // namespace
} // namespace slidora::test
