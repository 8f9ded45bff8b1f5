// Where a picture ends when the next one follows it directly: every delimited format, each
// followed by another picture, and the cases that keep the rest of the data.
#include "fixtures.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/piccodec.h"
#include "platform/imaginglib/pictureextent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace slidora::imaginglib::test {
namespace {

using imaging::Image;

// Builds an ISO media box: a big-endian 32-bit size, a type of four characters and the payload.
// The size counts the eight header bytes too, so a payload of 8 bytes is stored with size 16. The
// type must have at least four characters.
Bytes box(const char* type, const Bytes& payload) {
    const std::uint32_t size = std::uint32_t(8 + payload.size());
    Bytes bytes = {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8),
                   std::uint8_t(size)};
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

/// A JPEG whose EXIF segment carries a whole thumbnail JPEG (with its own EOI).
Bytes jpegWithThumbnail() {
    // A search for the first end marker would stop inside the thumbnail; the right end is found
    // only by skipping the segment by its length.
    const Bytes main = encodeJpeg(stripedPicture(32, 16));
    const Bytes thumbnail = encodeJpeg(solidPicture(8, 8, 0xFF00FF00u));
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), thumbnail.begin(), thumbnail.end());
    // A JPEG segment's length counts its own two bytes but not the marker before them. It has 16
    // bits, so the thumbnail must stay small.
    const std::size_t length = payload.size() + 2;
    Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // Skips the main stream's FF D8, which was already written ahead of the EXIF segment.
    bytes.insert(bytes.end(), main.begin() + 2, main.end());
    return bytes;
}

Bytes bmpWithoutFileSize() {
    Bytes bmp = imaging::encodeBmpFile(solidPicture(5, 3, 0xFF102030u));
    // Bytes 2 to 5 of a BMP hold the file size. With zero there, the end has to be worked out from
    // the other header fields.
    std::memset(bmp.data() + 2, 0, 4);
    return bmp;
}

// A picture on its own; its size is the extent expected once another picture follows.
struct DelimitedCase {
    const char* what;
    Bytes picture;
};

TEST(PictureExtent, EndsEachDelimitedFormatWhereTheNextPictureBegins) {
    const Image photo = stripedPicture(48, 32);
    const DelimitedCase cases[] = {
        {"baseline JPEG", encodeJpeg(photo)},
        {"progressive JPEG", encodeJpeg(photo, 90, JpegKind::Progressive)},
        {"PIC", imaging::encodePic(photo, 20, 20, 2)},
        {"JPEG with an EXIF thumbnail", jpegWithThumbnail()},
        {"PNG", encodePng(photo)},
        {"BMP", imaging::encodeBmpFile(photo)},
        {"BMP without its file size", bmpWithoutFileSize()},
        {"WebP", encodeWebp(photo)},
        {"ISO boxes", concatenate({box("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0}), box("meta", Bytes(20)),
                                   box("mdat", Bytes(40, 0xFF))})},
    };
    // Two kinds of follower, as they can be confused with different formats: after the ISO boxes,
    // the second "ftyp" box could pass for one more box of the same picture, though it begins a
    // new one.
    const Bytes nextPictures[] = {encodeJpeg(solidPicture(8, 8, 0xFFFFFFFFu)),
                                  box("ftyp", {'a', 'v', 'i', 'f', 0, 0, 0, 0})};
    for (const DelimitedCase& c : cases)
        for (const Bytes& next : nextPictures) {
            SCOPED_TRACE(c.what);
            const Bytes file = concatenate({c.picture, next});
            EXPECT_EQ(findPictureExtent(file), c.picture.size());
        }
}

// The cut takes the last 40 bytes and with them the end marker FF D9, so only the start of the
// next stream can show where this one ends.
TEST(PictureExtent, AJpegStreamThatBreaksOffEndsWhereTheNextOneStarts) {
    const Bytes whole = encodeJpeg(stripedPicture(48, 32));
    // Cut inside the entropy-coded data, as a file that was not written to its end.
    const Bytes cut(whole.begin(), whole.end() - 40);
    const Bytes next = encodeJpeg(solidPicture(8, 8, 0xFFFFFFFFu));
    EXPECT_EQ(findPictureExtent(concatenate({cut, next})), cut.size());
}

TEST(PictureExtent, KeepsTheRestWhenThePictureCannotBeDelimited) {
    // The PNG cases below rest on its layout. The closing IEND chunk has no data and takes 12
    // bytes, so dropping 12 removes just that chunk. The signature and IHDR take 8 + 25 = 33
    // bytes, so a cut at 40 leaves 7 bytes of the next chunk.
    const Bytes png = encodePng(stripedPicture(16, 16));
    const Bytes tail(100, 0x00);
    // Where no end can be found, the whole input counts as the picture. Two cases claim more than
    // they hold: the RIFF size is little-endian, FF FF 00 00 being 65535 in 13 bytes of data, and
    // the JPEG segment length is big-endian, 40 00 being 16384 with two bytes behind it.
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"TIFF", concatenate({{'I', 'I', 42, 0, 8, 0, 0, 0}, tail})},
        {"unknown bytes", concatenate({{'x', 'y', 'z'}, tail})},
        {"PNG without IEND", Bytes(png.begin(), png.end() - 12)},
        {"PNG chunk running past the end", Bytes(png.begin(), png.begin() + 40)},
        {"BMP header cut short", Bytes{'B', 'M', 1, 2, 3}},
        {"RIFF size past the end", Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0, 0, 'W', 'E', 'B', 'P', 0}},
        {"JPEG segment length past the end", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 1, 2}},
        {"a single byte", Bytes{0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findPictureExtent(c.data), c.data.size());
    }
    EXPECT_EQ(findPictureExtent({}), 0u);
}

TEST(PictureExtent, OnlyDataThatStartsLikeAPictureCountsAsOne) {
    EXPECT_TRUE(startsLikePicture(encodeJpeg(solidPicture(4, 4, 0xFF000000u))));
    EXPECT_TRUE(startsLikePicture(encodePng(solidPicture(4, 4, 0xFF000000u))));
    // The opening bytes decide: these six hold no picture data, yet they count as a start.
    EXPECT_TRUE(startsLikePicture(Bytes{'K', 'Q', 'P', 0, 1, 0}));
    // Garbage before a JPEG stream would otherwise be read as a KQP file holding the next picture.
    EXPECT_FALSE(startsLikePicture(concatenate({Bytes(100, 0x5A), encodeJpeg(solidPicture(4, 4, 0))})));
    // Empty input is allowed and does not count as a picture.
    EXPECT_FALSE(startsLikePicture({}));
}

} // namespace
} // namespace slidora::imaginglib::test
