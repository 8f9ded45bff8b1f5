/*
 * Runs the thumbnail command inside the test process and checks its exit code, its error text and
 * the tile file it writes. Each test makes its source files in a temporary folder, passes their
 * paths through runThumb and then reads the result from disk. A refusal is exit code 2.
 */
#include "cli/thumbcommand.h"
#include "showfixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace slidora {
namespace {

// Returns the exit code and replaces `error` with the text of this run. Each call also checks that
// nothing was written to the normal output stream.
int runThumb(std::vector<std::string> args, std::string& error) {
    std::ostringstream out, err;
    const int code = cli::thumbCommand(args, out, err);
    error = err.str();
    EXPECT_TRUE(out.str().empty());
    return code;
}

// Turns the path into the bytes the file system uses, the form a command line would carry.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(ThumbCommand, WritesATileWithThePictureAboveItsName) {
    QTemporaryDir dir;
    const QColor red(200, 20, 30);
    const QString image = test::writeSolidPicture(QDir(dir.path()), "Holiday.PNG", 640, 600, red);
    const QString out = dir.filePath("tile.png");
    std::string error;
    ASSERT_EQ(runThumb({local(image), local(out)}, error), 0) << error;
    const QImage tile = QImage(out).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(tile.size(), QSize(80, 70));
    // The picture keeps its shape (640 × 600) inside the picture area above the name line,
    // on white.
    const QRect picture = test::boundsOf(tile, red);
    ASSERT_FALSE(picture.isNull());
    EXPECT_LT(picture.bottom(), 50);
    // Whole pixels cannot keep the ratio exactly: 51 × 48, for example, gives 1.0625 against
    // 1.0667.
    EXPECT_NEAR(double(picture.width()) / picture.height(), 640.0 / 600.0, 0.08);
    EXPECT_GE(picture.height(), 40);
    EXPECT_EQ(tile.pixelColor(1, 1), QColor(Qt::white));
    // The name, in black, below it.
    const QRect name = test::boundsOf(tile, Qt::black, {}, 100);
    ASSERT_FALSE(name.isNull());
    EXPECT_GE(name.top(), 50);
}

TEST(ThumbCommand, RefusesWhatItCannotUseWithExitTwo) {
    QTemporaryDir dir;
    const QString junk = test::writeBytes(QDir(dir.path()), "junk.jpg", "no picture here");
    const QString good = test::writeSolidPicture(QDir(dir.path()), "a.png", 10, 10, Qt::red);
    std::string error;
    EXPECT_EQ(runThumb({local(junk), local(dir.filePath("t.png"))}, error), 2);
    EXPECT_NE(error.find("cannot decode"), std::string::npos) << error;
    // A refused picture must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("t.png")));
    EXPECT_EQ(runThumb({local(dir.filePath("none.jpg")), local(dir.filePath("t.png"))}, error), 2);
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    EXPECT_EQ(runThumb({local(good)}, error), 2);
    // The folder of the target does not exist, and the command is expected to fail instead of
    // creating it.
    EXPECT_EQ(runThumb({local(good), local(dir.filePath("missing/dir/t.png"))}, error), 2);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

} // namespace
} // namespace slidora
