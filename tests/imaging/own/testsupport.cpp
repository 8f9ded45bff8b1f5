/*
 * Draws test pictures from formulas, passes them through an external converter and compares the
 * results pixel by pixel. A picture going out is written as Netpbm into the caller's temporary
 * folder, converted by a shell command and read back as bytes; the opposite direction writes
 * encoded bytes and reads raw RGBA. Both directions use fixed file names, so calls sharing a
 * folder overwrite each other's files and must not overlap. A failed conversion comes back as an
 * empty result, which callers have to check.
 */
#include "testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace slidora::imaging::test {

namespace fs = std::filesystem;

namespace {

// Maps 0 to range - 1 onto 0 to 255, so ramp(1, 3) is 127. A range of 1 would divide by zero and
// gives 0 instead.
std::uint8_t ramp(int v, int range) {
    return std::uint8_t(range > 1 ? v * 255 / (range - 1) : 0);
}

// For k up to 39 red reaches 234 and green falls to 60, so neither wraps and every index has its
// own colour.
std::uint32_t paletteColour(int k) {
    return argb(std::uint8_t(k * 6), std::uint8_t(255 - k * 5), std::uint8_t((k * 97) % 256));
}

std::uint32_t patternPixel(Pattern pattern, int x, int y, int w, int h) {
    switch (pattern) {
    case Pattern::TrueColour:
        return argb(ramp(x, w), ramp(y, h), std::uint8_t((x * 37 + y * 11) % 256));
    case Pattern::Alpha:
        // Alpha runs from 16 in the top left corner to 255 in the bottom right. The divisor w + h
        // - 2 requires a picture larger than 1 × 1.
        return argb(ramp(x, w), ramp(y, h), std::uint8_t((x * 37 + y * 11) % 256),
                    std::uint8_t(16 + (x + y) * 239 / (w + h - 2)));
    case Pattern::Colours40:
        return paletteColour((x + 3 * y * y) % 40);
    case Pattern::Colours16:
        return paletteColour((x * x + y) % 16);
    case Pattern::Mono:
        // A black block in the top left, a third wide and half high, breaks the symmetry of the
        // diagonal lines.
        return (x < w / 3 && y < h / 2) || (x + y) % 5 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    case Pattern::Grey: {
        // The sum is capped before narrowing: 250 + 30 would otherwise wrap to 24.
        const auto v = std::uint8_t(std::min(255, ramp(x, w) + y * 3));
        return argb(v, v, v);
    }
    }
    // Every enumerator returns above; this serves a value outside the enum.
    return 0;
}

std::string hex(std::uint32_t value) {
    // Ten characters, "0x" and eight digits, plus the terminating zero.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Keeps a path with spaces as one shell argument; the path itself must not contain a single quote.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// PPM for opaque pictures (so ImageMagick sees no alpha channel), PAM with alpha otherwise.
void writeNetpbm(const fs::path& path, const Image& image) {
    bool alpha = false;
    // One pixel that is not fully opaque is enough to choose the format with alpha for the whole
    // picture.
    for (std::uint32_t px : image.pixels)
        alpha |= (px >> 24) != 0xFF;
    std::ostringstream out;
    if (alpha)
        out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    else
        out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    for (std::uint32_t px : image.pixels) {
        // The casts keep the low eight bits, so the bytes go out as red, green, blue, and then
        // alpha.
        out.put(char(px >> 16)).put(char(px >> 8)).put(char(px));
        if (alpha)
            out.put(char(px >> 24));
    }
    const std::string text = out.str();
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace

Image makePattern(Pattern pattern, int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.row(y)[x] = patternPixel(pattern, x, y, width, height);
    return image;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream closes on return, so the data is flushed before a converter command reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool haveConvert() {
    return std::string(SLIDORA_CONVERT_PROGRAM).size() > 0;
}

std::vector<std::uint8_t> convertPicture(const TempDir& dir, const Image& image,
                                         const std::string& options, const std::string& format) {
    const fs::path source = dir.path("source.pam"), target = dir.path("target.out");
    writeNetpbm(source, image);
    // The options are inserted unquoted so that one string can hold several arguments. The format
    // prefix is needed because the extension .out does not tell the converter what to write.
    if (!run(std::string(SLIDORA_CONVERT_PROGRAM) + " " + quoted(source) + " " + options + " " +
             format + ":" + quoted(target)))
        return {};
    return readBytes(target);
}

Image readWithConvert(const TempDir& dir, const std::vector<std::uint8_t>& bytes,
                      const std::string& format, int width, int height) {
    const fs::path input = dir.path("check.in"), output = dir.path("check.rgba");
    writeBytes(input, bytes);
    if (!run(std::string(SLIDORA_CONVERT_PROGRAM) + " " + format + ":" + quoted(input) +
             " -depth 8 RGBA:" + quoted(output)))
        return {};
    const std::vector<std::uint8_t> rgba = readBytes(output);
    // Raw RGBA has no header, so the byte count is the only check on the size: 4 × 2 pixels must
    // give 32 bytes.
    if (rgba.size() != std::size_t(width) * height * 4)
        return {};
    Image image(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = argb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    return image;
}

::testing::AssertionResult samePicture(const Image& expected, const Image& actual, int tolerance) {
    // Sizes must match first, because the loops below index both pictures with the expected
    // dimensions.
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const std::uint32_t e = expected.row(y)[x], a = actual.row(y)[x];
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = int((e >> shift) & 0xFF) - int((a >> shift) & 0xFF);
                // The difference is signed and tested both ways. With tolerance 2, 100 against 102
                // passes and 100 against 103 fails.
                if (diff > tolerance || -diff > tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                         << hex(a) << ", expected " << hex(e);
            }
        }
    return ::testing::AssertionSuccess();
}

} // namespace slidora::imaging::test
