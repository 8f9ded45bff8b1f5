// The desktop's shared thumbnail cache: names, stamps, stale and damaged entries, failure
// entries, file modes, and the tile maker reading and filling it.

#include "editor/tiles/thumbnailcache.h"
#include "editor/tiles/tilemaker.h"
#include "tests/editor/show/showfixtures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// The expected values are written out as literals, so the test never works out its expectation
// with the code it checks.
struct UriCase {
    const char* path;
    const char* uri;
    const char* md5; ///< what GLib's g_filename_to_uri and g_compute_checksum give
};

// googletest finds this through the namespace of UriCase, so it must stay beside the type; without
// it a failing case would be shown as raw bytes.
void PrintTo(const UriCase& c, std::ostream* os) { *os << c.path; }

class ThumbnailNames : public testing::TestWithParam<UriCase> {};

// The entry name is the digest of the escaped URI, not of the path. Feeding the URI made here into
// entryName means that one wrong escape fails both checks.
TEST_P(ThumbnailNames, UriAndEntryNameFollowTheReferenceCode) {
    const UriCase& c = GetParam();
    const QByteArray uri = ThumbnailCache::fileUri(QString::fromUtf8(c.path));
    EXPECT_EQ(uri, QByteArray(c.uri));
    EXPECT_EQ(ThumbnailCache::entryName(uri), QString(c.md5) + ".png");
}

// The cases are a plain path, one with spaces and letters outside ASCII, and one with the ASCII
// punctuation. Letters are escaped per UTF-8 byte, so Ü (C3 9C) becomes %C3%9C. In the last case !
// $ & ' ( ) * + , - . / : = @ _ ~ stay as they are and the other marks are escaped, the semicolon
// among them.
INSTANTIATE_TEST_SUITE_P(
    Paths, ThumbnailNames,
    testing::Values(
        UriCase{"/home/jens/photos/me.png", "file:///home/jens/photos/me.png",
                "c6ee772d9e49320e97ec29a7eb5b1697"},
        UriCase{"/tmp/a b/Ünïcödé é.jpg",
                "file:///tmp/a%20b/%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20%C3%A9.jpg",
                "b16a764e4ba93caaabac356a84f60a77"},
        UriCase{"/x/!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
                "file:///x/!%22%23$%25&'()*+,-./:%3B%3C=%3E%3F@%5B%5C%5D%5E_%60%7B%7C%7D~",
                "a8384a64e55b025311051c117bf30d28"}));

// An uncompressed text chunk's type, key, separator and value as they lie in the file.
QByteArray textChunk(const char* key, const QByteArray& value) {
    // The chunk's length and checksum are left out, so a test can search for this piece without
    // computing either. The separator is built as one counted byte because a "\0" literal would be
    // taken as an empty string and add nothing.
    return QByteArray("tEXt") + key + QByteArray(1, '\0') + value;
}

// Qt can also report User bits for whoever runs the program. They are left out here, and the tests
// check masks instead of comparing the whole set of permissions for equality.
constexpr QFile::Permissions OthersAny = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

class ThumbnailCacheTest : public testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running. The picture's name has a space
    // and an accented letter, so its URI needs escaping in these tests too.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        picture = test::writeSolidPicture(QDir(dir.path()), "my photo é.jpg", 1200, 900,
                                          QColor(20, 160, 40), "JPG");
        ASSERT_FALSE(picture.isEmpty());
    }
    // Moves the time on from the file's own time, not from now, and by whole seconds because the
    // stamp counts seconds. ReadWrite keeps the content, where WriteOnly would cut the file to
    // nothing and change its size as well. A failed assertion leaves just this helper, not the
    // test that called it.
    void touch(const QString& path, int secondsLater) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(secondsLater),
                                     QFileDevice::FileModificationTime));
    }
    QImage solid(QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // A file that cannot be opened gives an empty array, so the checks made on the bytes fail
    // instead of the read.
    QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order of these members matters: root is built from dir and cache from root, and members
    // are initialised in the order they are declared. googletest makes a new fixture for each
    // test, so no entry carries over from one test to another.
    QTemporaryDir dir;
    // Nothing in the fixture creates this folder, so the first successful write has to make it
    // together with its parent.
    QString root = dir.filePath("cache/thumbnails");
    ThumbnailCache cache{root};
    QString picture;
};

TEST_F(ThumbnailCacheTest, AWrittenThumbnailReadsBackWithItsStampInPlainTextChunks) {
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue),
                            {1200, 900}));
    const QString entry = cache.entryPath(picture, ThumbnailFlavour::Normal);
    EXPECT_EQ(entry, root + "/normal/" +
                         ThumbnailCache::entryName(ThumbnailCache::fileUri(picture)));
    // The raw file is searched instead of a decoded image, which proves that the texts lie in it
    // uncompressed, where other programs expect them.
    const QByteArray png = bytesOf(entry);
    EXPECT_TRUE(png.contains(textChunk("Thumb::URI", ThumbnailCache::fileUri(picture))));
    // The time is stored as decimal text in whole seconds since the epoch; fractions of a second
    // are not part of the stamp.
    EXPECT_TRUE(png.contains(textChunk(
        "Thumb::MTime", QByteArray::number(QFileInfo(picture).lastModified().toSecsSinceEpoch()))));
    EXPECT_TRUE(png.contains(textChunk("Thumb::Size", QByteArray::number(QFileInfo(picture).size()))));

    const std::optional<CachedThumbnail> read = cache.read(picture, ThumbnailFlavour::Normal);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->original, QSize(1200, 900));
    // Image equality also compares the pixel format, and the PNG reader may choose another one
    // than was written, so the image is converted first.
    EXPECT_EQ(read->image.convertToFormat(QImage::Format_RGB32), solid({128, 96}, Qt::blue));
    // The flavours are separate entries: writing the normal one does not answer a request for the
    // large one.
    EXPECT_FALSE(cache.read(picture, ThumbnailFlavour::Large).has_value());
}

TEST_F(ThumbnailCacheTest, EntriesAreTheOwnersOnlyAndNoTemporaryFileStays) {
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Large, solid({256, 192}, Qt::blue)));
    // This is the same picture that has just got a thumbnail. An entry and a failure can lie side
    // by side, since they are kept in different folders.
    ASSERT_TRUE(cache.writeFailure(dir.filePath("my photo é.jpg")));
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    for (const QString& file : {cache.entryPath(picture, ThumbnailFlavour::Large),
                                cache.failurePath(picture)}) {
        const QFile::Permissions p = QFileInfo(file).permissions();
        // Both owner bits must be set, and no bit for the group, for others or for running the
        // file.
        EXPECT_TRUE(p.testFlags(owner) && !(p & (OthersAny | QFile::ExeOwner))) << file.toStdString();
    }
    // Folders need the owner's execute bit as well, since without it the files in them cannot be
    // reached. The failure folder's path is taken from the entry because its name depends on the
    // program.
    for (const QString& folder : {root, root + "/large", root + "/fail",
                                  QFileInfo(cache.failurePath(picture)).path()}) {
        const QFile::Permissions p = QFileInfo(folder).permissions();
        EXPECT_TRUE(p.testFlags(owner | QFile::ExeOwner) && !(p & OthersAny)) << folder.toStdString();
    }
    // Hidden files are counted too, so a temporary file left under a dot name would make this 2.
    EXPECT_EQ(QDir(root + "/large").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ThumbnailCacheTest, AStaleEntryIsIgnoredAndReplaced) {
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue)));
    // The content and size stay the same, so the time alone makes the entry stale.
    touch(picture, 60);
    EXPECT_FALSE(cache.read(picture, ThumbnailFlavour::Normal).has_value());
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::red)));
    const std::optional<CachedThumbnail> read = cache.read(picture, ThumbnailFlavour::Normal);
    ASSERT_TRUE(read.has_value());
    // Red shows that the second write replaced the blue entry and took the new time into its
    // stamp.
    EXPECT_EQ(read->image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(ThumbnailCacheTest, AFailureIsRecordedForThisProgramAndForgottenWhenTheFileChanges) {
    const QString bad = test::writeBytes(QDir(dir.path()), "bad.jpg", "no picture");
    EXPECT_FALSE(cache.hasFailure(bad));
    // The empty optional says that nothing was decoded ahead, so makeTile has to open the file
    // itself. When decoding fails, it records the failure in the cache it was given.
    const TileResult made = makeTile({bad, false, 1.0, 32, {}}, std::nullopt, &cache);
    EXPECT_EQ(made.outcome, TileOutcome::DecodeError);
    EXPECT_TRUE(cache.hasFailure(bad));
    EXPECT_TRUE(cache.failurePath(bad).startsWith(root + "/fail/slidora-"));
    EXPECT_TRUE(QFileInfo::exists(cache.failurePath(bad)));
    // Recorded, the file is not decoded again; changed, it is.
    EXPECT_EQ(makeTile({bad, false, 1.0, 32, {}}, std::nullopt, &cache).outcome,
              TileOutcome::DecodeError);
    // The failure entry is still on disk but carries the old time, so it no longer counts for this
    // file.
    touch(bad, 60);
    EXPECT_FALSE(cache.hasFailure(bad));
}

TEST_F(ThumbnailCacheTest, FilesInsideTheCacheGetNoThumbnails) {
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue)));
    const QString inside = cache.entryPath(picture, ThumbnailFlavour::Normal);
    EXPECT_TRUE(cache.isInside(inside));
    // The file need not exist: the question is about the path, and the .. step leads back into the
    // root.
    EXPECT_TRUE(cache.isInside(root + "/../thumbnails/normal/x.png"));
    EXPECT_FALSE(cache.isInside(picture));
    // A picture that is itself a cache entry gets neither a thumbnail nor a failure entry, or the
    // cache would fill up with thumbnails of its own thumbnails.
    EXPECT_FALSE(cache.write(inside, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue)));
    EXPECT_FALSE(cache.writeFailure(inside));
    // Through a link to the cache too.
    ASSERT_TRUE(QFile::link(root, dir.filePath("link")));
    // The link's path does not begin with the root's, so comparing the texts alone would miss it;
    // the link has to be resolved.
    EXPECT_TRUE(cache.isInside(dir.filePath("link/normal/") + QFileInfo(inside).fileName()));

    const TileResult made = makeTile({inside, false, 1.0, 32, {}}, std::nullopt, &cache);
    EXPECT_EQ(made.outcome, TileOutcome::Picture);
    // The tile was made from the entry as from a normal picture, but the folder still holds just
    // the one file written at the start.
    EXPECT_EQ(QDir(root + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ThumbnailCacheTest, DamagedOrOversizedEntriesAreIgnoredAndRemade) {
    const QString entry = cache.entryPath(picture, ThumbnailFlavour::Normal);
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue)));
    QByteArray png = bytesOf(entry);
    png.truncate(png.size() / 2);
    // The cut file goes back under the entry's own name, so the cache finds it and has to notice
    // the damage from its content. It stays there until the tile maker runs at the end of the
    // test.
    ASSERT_FALSE(test::writeBytes(QDir(root + "/normal"), QFileInfo(entry).fileName(), png).isEmpty());
    EXPECT_FALSE(cache.read(picture, ThumbnailFlavour::Normal).has_value());

    // Built by hand from the same three facts that the cache compares, so the reader can be tested
    // on bytes in memory without touching the disk.
    const ThumbnailStamp stamp{ThumbnailCache::fileUri(picture),
                               QFileInfo(picture).lastModified().toSecsSinceEpoch(),
                               QFileInfo(picture).size()};
    EXPECT_TRUE(readThumbnailData(thumbnailPng(solid({128, 96}, Qt::blue), stamp), stamp, 128));
    // The last argument is the longest side allowed: 128 passes above and 129, one pixel more,
    // does not.
    EXPECT_FALSE(readThumbnailData(thumbnailPng(solid({129, 96}, Qt::blue), stamp), stamp, 128));
    ThumbnailStamp other = stamp;
    // The URI and time still match, so one byte of difference in the recorded size is enough to
    // refuse the entry.
    other.size += 1;
    EXPECT_FALSE(readThumbnailData(thumbnailPng(solid({128, 96}, Qt::blue), other), stamp, 128));
    other = stamp;
    other.uri += "x";
    EXPECT_FALSE(readThumbnailData(thumbnailPng(solid({128, 96}, Qt::blue), other), stamp, 128));
    // A chunk that claims more bytes than the file has (here a gigabyte) is not read at all,
    // wherever it is: before the pixels, or as the end chunk after them.
    const QByteArray good = thumbnailPng(solid({128, 96}, Qt::blue), stamp);
    EXPECT_TRUE(pngChunksFit(good));
    // Both are offsets of a chunk's length field. The signature takes 8 bytes and the header chunk
    // 12 of framing and 13 of data, so the second chunk starts at 33. The end chunk has no data,
    // so its length begins 12 bytes before the end.
    for (const qsizetype lengthAt : {qsizetype(8 + 12 + 13), good.size() - 12}) {
        QByteArray lying = good;
        // PNG lengths are big-endian, so these bytes claim 0x3f000017, or 1,056,964,631 bytes. The
        // count of 4 is needed because the value holds zero bytes, at which a plain literal would
        // end.
        lying.replace(lengthAt, 4, QByteArray("\x3f\x00\x00\x17", 4));
        EXPECT_FALSE(pngChunksFit(lying)) << lengthAt;
        EXPECT_FALSE(readThumbnailData(lying, stamp, 128)) << lengthAt;
    }
    EXPECT_FALSE(pngChunksFit(good.left(good.size() - 1))) << "no whole end chunk";
    // The eight signature bytes alone, with no chunk after them, are not an image.
    EXPECT_FALSE(readThumbnailData(QByteArray("\x89PNG\r\n\x1a\n", 8), stamp, 128));

    // The tile maker decodes the picture instead and stores a good entry in its place.
    const TileResult made = makeTile({picture, false, 1.0, 32, {}}, std::nullopt, &cache);
    EXPECT_EQ(made.outcome, TileOutcome::Picture);
    const std::optional<CachedThumbnail> read = cache.read(picture, ThumbnailFlavour::Normal);
    ASSERT_TRUE(read.has_value());
    // 1200 × 900 shrunk to a longest side of 128 gives 900 · 128 / 1200 = 96 for the height.
    EXPECT_EQ(read->image.size(), QSize(128, 96));
    EXPECT_EQ(read->original, QSize(1200, 900));
}

TEST_F(ThumbnailCacheTest, TheTileMakerReadsAFreshThumbnailInsteadOfDecoding) {
    // The cache is still empty here, so this tile is decoded from the picture, and making it also
    // stores the normal entry that the next line finds.
    const TileResult decoded = makeTile({picture, false, 1.0, 32, {}}, std::nullopt, &cache);
    ASSERT_TRUE(cache.read(picture, ThumbnailFlavour::Normal).has_value());
    // JPEG is lossy, so the green may be off by a few steps.
    EXPECT_NEAR(QColor(decoded.tile.pixel(33, 25)).green(), 160, 4);
    // A thumbnail in another colour with the same stamp shows that it was read, not decoded.
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue),
                            {1200, 900}));
    const TileResult cached = makeTile({picture, false, 1.0, 32, {}}, std::nullopt, &cache);
    EXPECT_EQ(cached.outcome, TileOutcome::Picture);
    // The match can be exact here, unlike above: PNG keeps the blue as it is, and shrinking one
    // flat colour does not change it.
    EXPECT_EQ(cached.tile.pixel(33, 25), qRgb(0, 0, 255));
    // The cached picture must cover the same area as the decoded one. The tolerance of 24 is for
    // the JPEG's green, while the blue needs none.
    EXPECT_EQ(test::boundsOf(cached.tile, Qt::blue, QRect(0, 0, 80, 50)),
              test::boundsOf(decoded.tile, QColor(20, 160, 40), QRect(0, 0, 80, 50), 24));
    // At 3× the normal thumbnails are too small: the large one is made and used.
    makeTile({picture, false, 3.0, 32, {}}, std::nullopt, &cache);
    const std::optional<CachedThumbnail> large = cache.read(picture, ThumbnailFlavour::Large);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->image.size(), QSize(256, 192));
    // Without the picture's size the entry cannot place the picture: it is decoded.
    ASSERT_TRUE(cache.write(picture, ThumbnailFlavour::Normal, solid({128, 96}, Qt::blue)));
    // The blue entry has a valid stamp but no original size. A tile equal to the first, green one
    // shows that it was passed over.
    EXPECT_EQ(makeTile({picture, false, 1.0, 32, {}}, std::nullopt, &cache).tile, decoded.tile);
}

} // namespace
} // namespace slidora
