// Runs `slidora-cli thumb --size N SHOW.sdx OUT.png` as a file manager's thumbnailer does, on
// show documents and pictures made at test time.
#include "clirun.h"
#include "clishow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidora {
namespace {

using test::runCli;

class ShowThumbnail : public ::testing::Test {
protected:
    QString path(const QString& name) const { return mDir.filePath(name); }
    std::string local(const QString& name) const {
        return QFile::encodeName(path(name)).toStdString();
    }

    /// A picture whose left half is red and right half blue, so a mirrored or turned
    /// thumbnail shows.
    void picture(const QString& name, int width, int height, const char* format = "PNG") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        ASSERT_TRUE(image.save(path(name), format));
    }
    QString show(const QString& name, const std::vector<std::string>& images) {
        return test::writeShow(path(name), images);
    }

    QTemporaryDir mDir;
};

// The first slide with a picture that can be read wins: blank slides and pictures that are
// gone are passed over, and a picture stored under a path that no longer exists is found
// beside the document, as the editor finds it.
TEST_F(ShowThumbnail, IsTheFirstReadablePictureFittedIntoTheSquare) {
    picture("beach.jpg", 1200, 600, "JPG");
    picture("later.png", 50, 50);
    const QString doc = show(
        "trip.sdx", {"BLANK", local("gone.png"), "/no/such/folder/beach.jpg", local("later.png")});
    const test::CliRun run = runCli({"thumb", "--size", "128", doc, path("out.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QImage thumb(path("out.png"));
    ASSERT_EQ(thumb.size(), QSize(128, 64));
    const auto near = [](QColor seen, QColor wanted) {
        return std::abs(seen.red() - wanted.red()) < 40 &&
               std::abs(seen.blue() - wanted.blue()) < 40;
    };
    EXPECT_TRUE(near(thumb.pixelColor(10, 32), Qt::red))
        << thumb.pixelColor(10, 32).name().toStdString();
    EXPECT_TRUE(near(thumb.pixelColor(117, 32), Qt::blue));
}

TEST_F(ShowThumbnail, KeepsASmallPictureAtItsOwnSize) {
    picture("small.png", 40, 30);
    const QString doc = show("small.sdx", {local("small.png")});
    ASSERT_EQ(runCli({"thumb", "--size", "256", doc, path("out.png")}).exitCode, 0);
    EXPECT_EQ(QImage(path("out.png")).size(), QSize(40, 30));
}

TEST_F(ShowThumbnail, RefusesWhatItCannotUseWithExitTwoAndWritesNothing) {
    picture("a.png", 20, 20);
    const QString good = show("good.sdx", {local("a.png")});
    const QString blanks = show("blanks.sdx", {"BLANK", local("missing.png")});
    QFile text(path("notes.sdx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some notes, no show here");
    text.close();
    const QString out = path("out.png");
    struct Case {
        QStringList args;
        const char* said;
    };
    for (const Case& c : {Case{{"--size", "0", good, out}, "whole number from 1 to 4096"},
                          Case{{"--size", "4097", good, out}, "whole number from 1 to 4096"},
                          Case{{"--size", "128px", good, out}, "not '128px'"},
                          Case{{"--size", "128", good}, "expected --size N SHOW.sdx OUT.png"},
                          Case{{"--size", "128", path("notes.sdx"), out}, "not a show document"},
                          Case{{"--size", "128", path("none.sdx"), out}, "none.sdx"},
                          Case{{"--size", "128", blanks, out}, "no slide has a picture"},
                          Case{{"--size", "128", good, path("no/dir/out.png")}, "cannot write"}}) {
        const test::CliRun run = runCli(QStringList{"thumb"} + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.args.join(' ').toStdString();
    }
}

} // namespace
} // namespace slidora
