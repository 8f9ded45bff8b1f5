/*
 * Checks the functions beneath the image list that need no window: which files a folder yields and
 * in what order, how typed and picked paths become folders, how rows are found by name, and what a
 * drag does at a given point. The listing tests make real files and links in a temporary folder,
 * while the others pass in plain strings or points. Paths with drive letters and Unix paths stand
 * side by side, because those functions work on the text alone.
 */
#include "editor/browser/imagebrowser.h"
#include "editor/listing/imagefilelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// Returns void because ASSERT_TRUE needs it. A failure ends only this helper, and the calling test
// goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(ImageFileList, ListsPlainPictureFilesInCaseBlindOrder) {
    QTemporaryDir dir;
    // In "pcx" there is no extension at all, and in "e.pic.bak" only the last one counts, so
    // neither is listed.
    for (const char* name : {"b.png", "A.JPG", "c.Tif", "a.jpg", "x.tiff", "notes.txt", "pcx",
                             "d.kqp", ".hidden.png", "e.pic.bak"})
        touch(dir.filePath(name));
    touch(dir.path() + "/:colon.bmp"); // not a resource path here
    // A folder, a link whose target does not exist and a link to a device are left out despite
    // their picture names. A link to a real picture is listed under its own name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.png"), dir.filePath("broken.png")));
    ASSERT_TRUE(QFile::link("/dev/null", dir.filePath("device.pcx")));
    ASSERT_TRUE(QFile::link(dir.filePath("b.png"), dir.filePath("linked.png")));
    // A.JPG and a.jpg are equal when case is ignored, yet both are kept, the capital one first.
    EXPECT_EQ(listImageFiles(dir.path()),
              QStringList({":colon.bmp", "A.JPG", "a.jpg", "b.png", "c.Tif", "d.kqp", "linked.png",
                           "x.tiff"}));
}

TEST(ImageFileList, KeepsTheFirstFilesInSortOrderUpToTheLimit) {
    QTemporaryDir dir;
    QStringList expected;
    // Twelve files against a limit of ten: p010 and P011 must drop out. A case-sensitive sort
    // would put the six capital names first and keep P011.
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("%1%2.bmp").arg(i % 2 ? "P" : "p").arg(i, 3, 10, QChar('0'));
        touch(dir.filePath(name));
        if (i < 10) expected << name;
    }
    EXPECT_EQ(listImageFiles(dir.path(), 10), expected);
    EXPECT_TRUE(listImageFiles(dir.filePath("missing")).isEmpty());
    // The whole mask is compared, so adding or reordering a file type means changing this string
    // too.
    EXPECT_EQ(imageFileMask(), "*.bmp;*.jpg;*.pic;*.kqp;*.dib;*.jif;*.pcx;*.png;*.tga;*.tif;"
              "*.jpeg;*.jpe;*.jfif;*.tiff;*.heic;*.heif;*.avif;*.webp");
}

// Used by two suites: the input is a typed folder in one and the path of a picked file in the
// other, and the output is a folder in both.
struct FolderCase {
    const char* in;
    const char* out;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << '"' << c.in << '"'; }

class TypedFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TypedFolder, IsTidied) { EXPECT_EQ(tidyTypedFolder(GetParam().in), GetParam().out); }

// A trailing separator goes unless it is what makes the path a root, as in "/" and "C:\". A bare
// "c:" gains one, since on Windows it would otherwise mean the current folder of that drive.
INSTANTIATE_TEST_SUITE_P(Cases, TypedFolder,
                         ::testing::Values(FolderCase{"c:", "c:\\"}, FolderCase{"C:\\", "C:\\"},
                                           FolderCase{"C:\\photos\\", "C:\\photos"},
                                           FolderCase{"/home/u/pics/", "/home/u/pics"},
                                           FolderCase{"/", "/"}, FolderCase{"pics", "pics"},
                                           FolderCase{"", ""}));

class PickedFile : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PickedFile, GivesItsFolder) { EXPECT_EQ(folderOfPickedFile(GetParam().in), GetParam().out); }

// A file directly in a root keeps the root's separator: "/c.jpg" gives "/", not an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, PickedFile,
                         ::testing::Values(FolderCase{"/a/b/c.jpg", "/a/b"},
                                           FolderCase{"/c.jpg", "/"},
                                           FolderCase{"C:\\c.jpg", "C:\\"},
                                           FolderCase{"C:\\x\\c.jpg", "C:\\x"}));

TEST(ImageFileList, BuildsPathsAndFindsRowsByName) {
    EXPECT_EQ(joinFolderAndName("/a", "b.png"), "/a/b.png");
    EXPECT_EQ(joinFolderAndName("/", "b.png"), "/b.png");
    // A folder that already ends in a separator gets no second one.
    EXPECT_EQ(joinFolderAndName("C:\\", "b.png"), "C:\\b.png");
    const QStringList paths{"/p/Apple.png", "/p/banana.PNG", "C:\\q\\cherry.png", "/p/cider.png"};
    EXPECT_EQ(searchListNames(paths),
              QStringList({"apple.png", "banana.png", "cherry.png", "cider.png"}));
    EXPECT_EQ(rowStartingWith(paths, 'c'), 2);
    EXPECT_EQ(rowStartingWith(paths, 'A'), 0);
    EXPECT_EQ(rowStartingWith(paths, 'z'), -1);
    EXPECT_EQ(rowNamed(paths, "banana.png"), 1);
    EXPECT_EQ(rowNamed(paths, "Banana.png"), -1); // items are lower-case; the match is exact
    EXPECT_EQ(rowNamed({}, "a.png"), -1);
}

// The zone and the drop are judged separately: at (100, -40) with top row 3 the grid scrolls up,
// but a release there drops nothing.
struct ZoneCase {
    QPoint p;
    int topRow;
    DragZone zone;
    bool drop;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.p.x() << "," << c.p.y() << " top " << c.topRow;
}

class DragZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DragZones, FollowTheGridsEdges) {
    // Five 76-pixel columns, a 296-pixel viewport, 20 rows of which 16 can be scrolled to.
    const DragGeometry g{380, 296, GetParam().topRow, 16, 20};
    EXPECT_EQ(dragZone(GetParam().p, g), GetParam().zone);
    EXPECT_EQ(isDropPoint(GetParam().p, g), GetParam().drop);
}

// The cases sit on the borders. With a height of 296, y 280 scrolls down and 279 does not; with a
// width of 380, x 379 is inside and 380 outside. At top row 0 or 16 there is nothing further to
// scroll to, so points near that edge count as plain grid. At y 0 the point is over the grid but
// is no drop point.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragZones,
    ::testing::Values(ZoneCase{{100, 100}, 3, DragZone::OverGrid, true},
                      ZoneCase{{100, 9}, 3, DragZone::ScrollUp, true},
                      ZoneCase{{100, -40}, 3, DragZone::ScrollUp, false},
                      ZoneCase{{100, 9}, 0, DragZone::OverGrid, true},
                      ZoneCase{{100, 0}, 0, DragZone::OverGrid, false},
                      ZoneCase{{100, -1}, 0, DragZone::Outside, false},
                      ZoneCase{{100, 280}, 3, DragZone::ScrollDown, true},
                      ZoneCase{{100, 400}, 3, DragZone::ScrollDown, false},
                      ZoneCase{{100, 280}, 16, DragZone::OverGrid, true},
                      ZoneCase{{100, 279}, 3, DragZone::OverGrid, true},
                      ZoneCase{{-1, 100}, 3, DragZone::Outside, false},
                      ZoneCase{{380, 100}, 3, DragZone::Outside, false},
                      ZoneCase{{379, 5}, 3, DragZone::ScrollUp, true}));

} // namespace
} // namespace slidora
