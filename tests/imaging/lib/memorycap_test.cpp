// Memory caps: a small file that claims a huge chunk, tag, strip or picture is refused with
// little memory. Each decode runs in a child process whose peak resident size is compared
// with its size at the fork, which holds with and without AddressSanitizer (whose reserved
// virtual memory rules out an address-space limit).
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

namespace slidora::imaging::test {
namespace {

struct ChildDecode {
    bool finished = false;
    long peakGrowthKiB = 0;
    std::string error;
};

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Decodes in a forked child and reports how far its peak resident size rose, and the error.
ChildDecode decodeInChild(const Bytes& bytes, const std::string& name) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(60); // a decode that hangs ends the child, and the parent's read, with a failure
        const long before = peakResidentKiB();
        const DecodedPicture picture = decodeImageData(bytes, name);
        const std::string report = std::to_string(peakResidentKiB() - before) + "\n" +
                                   (picture.ok() ? std::string("decoded") : picture.result.error);
        [[maybe_unused]] const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
    close(channel[0]);
    int status = 0;
    ChildDecode result;
    result.finished = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                      WEXITSTATUS(status) == 0 && report.find('\n') != std::string::npos;
    if (!result.finished) return result;
    result.peakGrowthKiB = std::stol(report.substr(0, report.find('\n')));
    result.error = report.substr(report.find('\n') + 1);
    return result;
}

void appendBigEndian32(Bytes& b, std::uint32_t v) {
    b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void appendPngChunk(Bytes& png, const char* type, const Bytes& data, std::uint32_t claimedLength) {
    appendBigEndian32(png, claimedLength);
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    if (claimedLength == data.size())
        appendBigEndian32(png, std::uint32_t(crc32(0, png.data() + typeAt, uInt(4 + data.size()))));
}

Bytes pngStart(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    appendPngChunk(png, "IHDR", header, 13);
    return png;
}

// An 8 × 8 picture, then a chunk whose header claims 1 GiB and whose data stops at once:
// 57 bytes in all, as the files that showed the fault.
Bytes pngWithHugeChunk(const char* type) {
    Bytes png = pngStart(8, 8);
    appendPngChunk(png, type, {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0},
                   std::uint32_t(1) << 30);
    return png;
}

// A header announcing 15000 × 13000 pixels (within the picture limits) over a few bytes of
// data: allocating the picture before the data runs out would cost 780 MB.
Bytes pngWithHugePicture() {
    Bytes png = pngStart(15000, 13000);
    appendPngChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00}, 5);
    appendPngChunk(png, "IEND", {}, 0);
    return png;
}

void appendLittleEndian(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

struct TiffEntry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

// A little-endian TIFF with one IFD at offset 8 (entries in tag order) and 64 bytes of data.
Bytes tiffWith(const std::vector<TiffEntry>& entries) {
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    appendLittleEndian(tiff, std::uint32_t(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        appendLittleEndian(tiff, e.tag, 2);
        appendLittleEndian(tiff, e.type, 2);
        appendLittleEndian(tiff, e.count, 4);
        appendLittleEndian(tiff, e.value, 4);
    }
    appendLittleEndian(tiff, 0, 4);
    tiff.insert(tiff.end(), 64, 0x80);
    return tiff;
}

// One LZW strip of `stripBytes` for a grey picture of width × height.
Bytes tiffWithStrip(std::uint32_t width, std::uint32_t height, std::uint32_t stripBytes) {
    return tiffWith({{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 5},
                     {262, 3, 1, 1}, {273, 4, 1, 130}, {277, 3, 1, 1}, {278, 4, 1, height},
                     {279, 4, 1, stripBytes}});
}

// An 8 × 8 grey picture with a 1 GiB tag pointing into the file.
Bytes tiffWithHugeTag(std::uint16_t tag, std::uint16_t type) {
    return tiffWith({{256, 3, 1, 8}, {257, 3, 1, 8}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                     {273, 4, 1, 130}, {277, 3, 1, 1}, {278, 3, 1, 8}, {279, 4, 1, 64},
                     {tag, type, std::uint32_t(1) << 30, 8}});
}

// A progressive 16 × 16 JPEG whose frame header claims 14000 × 14000 pixels (within the
// picture limits): libjpeg would allocate and clear 1.2 GB of coefficients for it.
Bytes progressiveJpegClaiming(unsigned width, unsigned height) {
    Bytes jpeg = encodeTestJpeg(makePhotoLike(16, 16), false, true);
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            break;
        }
    return jpeg;
}

struct HugeClaim {
    const char* name;
    std::function<Bytes()> make;
    const char* errorMentions; ///< nullptr: the file may decode (a bad tag is skipped)
};

void PrintTo(const HugeClaim& c, std::ostream* os) { *os << c.name; }

class HugeClaimFile : public testing::TestWithParam<HugeClaim> {};

constexpr long MaxGrowthKiB = 32 * 1024;

TEST_P(HugeClaimFile, IsRefusedWithLittleMemory) {
    const Bytes bytes = GetParam().make();
    const ChildDecode child = decodeInChild(bytes, GetParam().name);
    ASSERT_TRUE(child.finished);
    if (GetParam().errorMentions) {
        EXPECT_NE(child.error.find(GetParam().errorMentions), std::string::npos) << child.error;
    }
    EXPECT_LT(child.peakGrowthKiB, MaxGrowthKiB) << "the decode's peak grew by " << child.peakGrowthKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Claims, HugeClaimFile,
    testing::Values(
        HugeClaim{"png_text.png", [] { return pngWithHugeChunk("tEXt"); }, "truncated"},
        HugeClaim{"png_compressed_text.png", [] { return pngWithHugeChunk("zTXt"); }, "truncated"},
        HugeClaim{"png_international_text.png", [] { return pngWithHugeChunk("iTXt"); }, "truncated"},
        HugeClaim{"png_suggested_palette.png", [] { return pngWithHugeChunk("sPLT"); }, "truncated"},
        HugeClaim{"png_calibration.png", [] { return pngWithHugeChunk("pCAL"); }, "truncated"},
        HugeClaim{"png_scale.png", [] { return pngWithHugeChunk("sCAL"); }, "truncated"},
        HugeClaim{"png_icc_profile.png", [] { return pngWithHugeChunk("iCCP"); }, "truncated"},
        HugeClaim{"png_private.png", [] { return pngWithHugeChunk("prVt"); }, "truncated"},
        HugeClaim{"png_picture.png", pngWithHugePicture, "truncated"},
        HugeClaim{"jpeg_progressive.jpg", [] { return progressiveJpegClaiming(14000, 14000); }, "truncated"},
        HugeClaim{"tiff_strip.tif", [] { return tiffWithStrip(30000, 6000, 1u << 30); }, "ends inside"},
        HugeClaim{"tiff_picture.tif", [] { return tiffWithStrip(30000, 6000, 16); }, "ends inside"},
        HugeClaim{"tiff_description.tif", [] { return tiffWithHugeTag(270, 2); }, nullptr},
        HugeClaim{"tiff_unknown_tag.tif", [] { return tiffWithHugeTag(40000, 7); }, nullptr}),
    [](const testing::TestParamInfo<HugeClaim>& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST(HugeClaimFile, TheTextChunkFileIs57Bytes) {
    EXPECT_EQ(pngWithHugeChunk("tEXt").size(), 57u);
}

} // namespace
} // namespace slidora::imaging::test
