// Buffers through the built library, by ordinal: pictures loaded by offset from one file of
// pictures stored back to back, refused offsets, status bits and texts, and unknown ids.
#include "fixtures.h"
#include "librarytable.h"
#include "tempdir.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/piccodec.h"

#include <gtest/gtest.h>

namespace slidora::imaginglib::test {
namespace {

using imaging::test::TempDir;

// What the library should report for one picture of the joined file. The rows must stand in the
// order in which storedFile() joins the pictures, because the test pairs rows and offsets by
// index.
struct StoredPicture {
    const char* name;
    int width;
    int height;
    const char* typeText;
    std::uint32_t colour; ///< at the picture's centre
    // Allowed difference per channel: JPEG coding shifts colours a little, while PNG and BMP must
    // come back exactly.
    int tolerance;
};

// A JPEG, a PNG, a PIC and a BMP back to back, as a stand-alone show stores its pictures.
const StoredPicture Stored[] = {
    {"jpeg", 64, 48, "JPEG", 0xFFC08040u, 6},
    {"png", 30, 20, "PNG", 0xFF0000FFu, 0},
    {"pic", 50, 40, "JPEG", 0xFF2060A0u, 8}, // a PIC stream is a JPEG stream
    {"bmp", 12, 6, "BMP", 0xFF10E010u, 0},
};

// Leaves no gap between the pictures, so a loader that misjudges where one ends runs into the
// next. The sizes and colours here repeat those of the table above and have to change together
// with them. For the PNG, the table holds the colour of the right half.
Bytes storedFile(std::vector<std::int32_t>& offsets) {
    return concatenate({encodeJpeg(solidPicture(64, 48, 0xFFC08040u)),
                        encodePng(halvesPicture(30, 20, 0xFFFF0000u, 0xFF0000FFu)),
                        imaging::encodePic(solidPicture(50, 40, 0xFF2060A0u), 20, 20, 2),
                        imaging::encodeBmpFile(solidPicture(12, 6, 0xFF10E010u))},
                       &offsets);
}

TEST(ImagingLibraryBuffers, LoadsEachPictureOfAFileByItsOffset) {
    const LibraryTable& library = LibraryTable::get();
    TempDir dir;
    std::vector<std::int32_t> offsets;
    writeFile(dir.path("images.dat"), storedFile(offsets));
    for (std::size_t i = 0; i < std::size(Stored); ++i) {
        const StoredPicture& expected = Stored[i];
        SCOPED_TRACE(expected.name);
        const std::int32_t buffer = library.newBuffer();
        ASSERT_EQ(library.loadFileAt(buffer, dir.path("images.dat"), offsets[i]), IM_OK);
        EXPECT_EQ(library.query(ImOrdGetWidth, buffer), expected.width);
        EXPECT_EQ(library.query(ImOrdGetHeight, buffer), expected.height);
        EXPECT_EQ(library.text(ImOrdGetImageTypeText, buffer), expected.typeText);

        PaintTarget target(expected.width, expected.height, 0xFF000000u);
        const ImRect rect = paintAndReportRect(library, showInNewView(library, buffer), target);
        EXPECT_EQ(rect.right - rect.left, expected.width);
        // Three quarters across lies in the right half. For the PNG, 30 * 3 / 4 is x = 22, well
        // past the edge at 15, so blue is expected and a mirrored picture would show red. The
        // other pictures have one colour throughout.
        EXPECT_TRUE(closeColour(target.at(expected.width * 3 / 4, expected.height / 2),
                                expected.colour, expected.tolerance))
            << std::hex << target.at(expected.width * 3 / 4, expected.height / 2);
        // A paint needs the pixels, so from here on the decoded bit is required, whether the load
        // or the paint did the decoding.
        EXPECT_EQ(library.query(ImOrdGetStatus, buffer),
                  IM_STATUS_DEFINED | IM_STATUS_OPENED | IM_STATUS_DECODED);
    }
}

// Each refusal has to leave the same traces: the code is returned and kept for the result query,
// the error bit stands without the opened bit, and the width is 0. The buffer itself stays
// defined, so the same id can be loaded again.
TEST(ImagingLibraryBuffers, RefusesOffsetsThatHoldNoPicture) {
    const LibraryTable& library = LibraryTable::get();
    TempDir dir;
    const Bytes garbage(100, 0x5A);
    const Bytes jpeg = encodeJpeg(solidPicture(16, 16, 0xFF808080u));
    // The JPEG starts at offset 100, right behind the garbage; the cases and the repeated load
    // below rely on that number.
    const Bytes file = concatenate({garbage, jpeg});
    writeFile(dir.path("images.dat"), file);
    struct Case {
        const char* what;
        std::string path;
        std::int32_t offset;
        std::int32_t result;
    };
    // An offset equal to the file's size is already out of range, as no byte follows it. Offsets
    // 10 and 101 lie inside the file, so they get past the range check and fail only at decoding:
    // 101 skips the first byte of the JPEG's FF D8 marker, and what remains no longer starts like
    // a picture.
    const Case cases[] = {
        {"at the end", dir.path("images.dat"), std::int32_t(file.size()), IM_ERROR_BAD_OFFSET},
        {"past the end", dir.path("images.dat"), std::int32_t(file.size()) + 10, IM_ERROR_BAD_OFFSET},
        {"negative", dir.path("images.dat"), -1, IM_ERROR_BAD_OFFSET},
        {"inside garbage", dir.path("images.dat"), 10, IM_ERROR_CANNOT_DECODE},
        {"inside a picture", dir.path("images.dat"), 100 + 1, IM_ERROR_CANNOT_DECODE},
        {"missing file", dir.path("missing.dat"), 0, IM_ERROR_CANNOT_READ},
        {"empty name", "", 0, IM_ERROR_CANNOT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t buffer = library.newBuffer();
        EXPECT_EQ(library.loadFileAt(buffer, c.path, c.offset), c.result);
        EXPECT_EQ(library.query(ImOrdGetStatus, buffer), IM_STATUS_DEFINED | IM_STATUS_ERROR);
        EXPECT_EQ(library.query(ImOrdGetResult, buffer), c.result);
        EXPECT_EQ(library.query(ImOrdGetWidth, buffer), 0);
        // The buffer loads again after a failure.
        EXPECT_EQ(library.loadFileAt(buffer, dir.path("images.dat"), 100), IM_OK);
        // A good load must clear the error bit the refused one set, or the buffer would look
        // broken for the rest of its life.
        EXPECT_EQ(library.query(ImOrdGetStatus, buffer) & IM_STATUS_ERROR, 0);
        EXPECT_EQ(library.query(ImOrdGetWidth, buffer), 16);
    }
}

// Follows one buffer from its new id through loading, a refused page, a changed aspect and a paint
// until it is freed. The steps build on each other, so their order matters.
TEST(ImagingLibraryBuffers, StatusBitsAndTextsFollowTheBuffersLife) {
    const LibraryTable& library = LibraryTable::get();
    TempDir dir;
    const std::string path = dir.path("photo.jpg").string();
    writeFile(path, encodeJpeg(solidPicture(40, 30, 0xFF406080u), 90, JpegKind::Progressive));
    const std::int32_t buffer = library.newBuffer();
    EXPECT_GT(buffer, 0);
    EXPECT_EQ(library.query(ImOrdGetStatus, buffer), IM_STATUS_DEFINED);
    // LibraryTable::text() gives "(false)" when the library's function returns 0, so this checks
    // that there is no type text before a load.
    EXPECT_EQ(library.text(ImOrdGetImageTypeText, buffer), "(false)");

    ASSERT_EQ(library.op<ImLoadFileFn>(ImOrdLoadFile)(buffer, path.c_str(), 0, 0, 0), IM_OK);
    // The decoded bit is masked out because it depends on earlier tests: the library's state lasts
    // as long as the process, and once a view was painted a load may decode ahead.
    EXPECT_EQ(library.query(ImOrdGetStatus, buffer) & ~IM_STATUS_DECODED,
              IM_STATUS_DEFINED | IM_STATUS_OPENED);
    EXPECT_EQ(library.query(ImOrdGetResult, buffer), IM_OK);
    // 16777216 is 2 to the power of 24, the number of colours of three 8-bit channels.
    EXPECT_EQ(library.query(ImOrdGetColors, buffer), 16777216);
    EXPECT_EQ(library.query(ImOrdGetPageCount, buffer), 1);
    EXPECT_EQ(library.query(ImOrdGetImageType, buffer), IM_TYPE_JPEG);
    EXPECT_EQ(library.query(ImOrdGetCompression, buffer), IM_COMPRESSION_DCT);
    EXPECT_EQ(library.text(ImOrdGetCompressionText, buffer), "Progressive DCT");
    EXPECT_EQ(library.text(ImOrdGetFileName, buffer), path);
    // The size counts the terminating zero: room for 5 bytes gives the first 4 characters of the
    // path.
    EXPECT_EQ(library.text(ImOrdGetFileName, buffer, 5), path.substr(0, 4)); // cut, terminated
    // Pages are numbered from 0, so page 1 of a picture with one page does not exist. The load is
    // then repeated so that the checks below start from a successful one.
    EXPECT_EQ(library.op<ImLoadFileFn>(ImOrdLoadFile)(buffer, path.c_str(), 0, 0, 1), IM_ERROR_NO_PAGE);
    ASSERT_EQ(library.op<ImLoadFileFn>(ImOrdLoadFile)(buffer, path.c_str(), 0, 0, 0), IM_OK);

    EXPECT_EQ(library.query(ImOrdGetAspectX, buffer), 1);
    EXPECT_EQ(library.query(ImOrdGetAspectY, buffer), 1);
    // Two different values, so that swapped sides would show.
    EXPECT_EQ(library.op<ImSetAspectFn>(ImOrdSetAspect)(buffer, 3, 2), IM_OK);
    EXPECT_EQ(library.query(ImOrdGetAspectX, buffer), 3);
    EXPECT_EQ(library.query(ImOrdGetAspectY, buffer), 2);

    PaintTarget target(40, 30, 0);
    paintAndReportRect(library, showInNewView(library, buffer), target);
    EXPECT_EQ(library.query(ImOrdGetStatus, buffer),
              IM_STATUS_DEFINED | IM_STATUS_OPENED | IM_STATUS_DECODED);

    // Freeing takes away even the defined bit, whereas a failed load leaves it set.
    EXPECT_EQ(library.op<ImFreeBufferFn>(ImOrdFreeBuffer)(buffer, ""), IM_OK);
    EXPECT_EQ(library.query(ImOrdGetStatus, buffer), 0);
    EXPECT_EQ(library.query(ImOrdGetWidth, buffer), 0);
    EXPECT_EQ(library.text(ImOrdGetFileName, buffer), "(false)");
    EXPECT_GT(library.newBuffer(), buffer); // ids are never reused
}

TEST(ImagingLibraryBuffers, UnknownIdsAnswerWithErrorsAndNeverCrash) {
    const LibraryTable& library = LibraryTable::get();
    const std::int32_t closed = library.newBuffer();
    // An id that was valid once joins the invented ones, since a stale id must be answered just
    // like one that was never given out.
    EXPECT_EQ(library.op<ImCloseBufferFn>(ImOrdCloseBuffer)(closed, ""), IM_OK);
    for (const std::int32_t id : {0, -1, 0x7FFFFFFF, closed}) {
        SCOPED_TRACE(id);
        // These queries return plain values and have no room for an error code, so they answer 0;
        // the result query below is the one that names the error.
        for (const ImOrdinal query : {ImOrdGetWidth, ImOrdGetHeight, ImOrdGetColors, ImOrdGetStatus,
                                      ImOrdGetPageCount, ImOrdGetAspectX, ImOrdGetImageType,
                                      ImOrdGetCompression, ImOrdGetViewFlags, ImOrdGetViewScale})
            EXPECT_EQ(library.query(query, id), 0) << query;
        EXPECT_EQ(library.query(ImOrdGetResult, id), IM_ERROR_UNKNOWN_ID);
        // The unknown id has to be reported ahead of any trouble with the file or its contents.
        EXPECT_EQ(library.loadFileAt(id, "/dev/null", 0), IM_ERROR_UNKNOWN_ID);
        EXPECT_EQ(library.op<ImFreeBufferFn>(ImOrdFreeBuffer)(id, ""), IM_ERROR_UNKNOWN_ID);
        EXPECT_EQ(library.op<ImSetAspectFn>(ImOrdSetAspect)(id, 1, 1), IM_ERROR_UNKNOWN_ID);
        EXPECT_EQ(library.text(ImOrdGetCompressionText, id), "(false)");
        EXPECT_EQ(library.op<ImSetViewFlagsFn>(ImOrdSetViewFlags)(id, 1), IM_ERROR_UNKNOWN_ID);
        EXPECT_EQ(library.op<ImRotateViewFn>(ImOrdRotateView)(id, 1, 0), IM_ERROR_UNKNOWN_ID);
        // Here the id stands in the view's place, so this covers unknown views.
        EXPECT_EQ(library.op<ImCreateViewFn>(ImOrdCreateView)(5, id, -1, 0, 0, 0, 0, 0),
                  IM_ERROR_UNKNOWN_ID);
    }
    // With a closed id, the null destination must not be written to, although the size claims 256
    // bytes.
    EXPECT_EQ(library.op<ImGetTextFn>(ImOrdGetFileName)(closed, nullptr, 256), 0);
}

TEST(ImagingLibraryTable, OffersTheOperationsByOrdinalAndNothingElse) {
    const ImOrdinalTable& table = LibraryTable::get().table();
    EXPECT_EQ(table.abiVersion, IM_ABI_VERSION);
    // Stops the test on a mismatch, because the loop below reads ImOrdinalCount entries and would
    // run past the end of a shorter table.
    ASSERT_EQ(table.count, std::uint32_t(ImOrdinalCount));
    const std::vector<int> offered = {1, 2, 4, 5, 6, 7, 8, 13, 14, 17, 18, 19, 20, 21, 26, 27, 29,
                                      31, 32, 35, 44, 46, 47, 49, 51, 57, 58, 59, 92, 95, 97,
                                      100, 101, 102, 103, 104, 118};
    // Compares both ways: a listed ordinal must have a function and an unlisted one must be null,
    // so a stray entry fails just as a missing one does. Offering another operation means adding
    // its number to the list.
    for (int ordinal = 0; ordinal < ImOrdinalCount; ++ordinal) {
        const bool expected = std::find(offered.begin(), offered.end(), ordinal) != offered.end();
        EXPECT_EQ(table.entries[ordinal] != nullptr, expected) << ordinal;
    }
}

TEST(ImagingLibraryTable, StartupsAreCountedAndStrayCallsAreHarmless) {
    const LibraryTable& library = LibraryTable::get();
    EXPECT_EQ(library.op<ImShutdownFn>(ImOrdShutdown)(), IM_OK); // without a start-up
    // Paired with a shutdown, because the other tests of this process share the library's state.
    EXPECT_EQ(library.op<ImStartupFn>(ImOrdStartup)(0), IM_OK);
    EXPECT_EQ(library.op<ImShutdownFn>(ImOrdShutdown)(), IM_OK);
    EXPECT_EQ(library.op<ImOrdinal47Fn>(ImOrdOrdinal47)(0), 0);
    EXPECT_EQ(library.op<ImGetPaletteFn>(ImOrdGetPalette)(12345), 0);
}

} // namespace
} // namespace slidora::imaginglib::test
