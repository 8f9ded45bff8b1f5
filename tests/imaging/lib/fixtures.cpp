/*
 * Draws pictures with known colours, packs them into files and measures how far a decoded picture
 * strays from what was drawn. A typical path runs from makeQuadrants through encodeTestJpeg and
 * withExifOrientation into the decoder, and back through cornerColours to be compared with
 * uprightCorners. Pixels are 32-bit values with alpha on top, then red, green and blue, and the
 * shifts throughout rely on that. The functions share no state, so tests may call them in any
 * order.
 */
#include "lib/fixtures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

namespace slidora::imaging::test {

Image makeQuadrants(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer halves give the odd column or row to the right or bottom: width 7 splits
            // into 3 and 4, and a 1 x 1 picture is entirely white.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.row(y)[x] = bottom ? (right ? White : Blue) : (right ? Green : Red);
        }
    return image;
}

Image makePhotoLike(int width, int height) {
    Image image(width, height);
    // A new generator with a fixed seed on each call makes the same size give the same picture
    // again.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> noise(-12, 12);
    const auto clampByte = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.row(y)[x] = argb(clampByte(x * 255 / width + noise(random)),
                                   clampByte(y * 255 / height + noise(random)),
                                   clampByte(128 + (x - y) / 2 + noise(random)));
    return image;
}

std::vector<std::uint32_t> uprightCorners(int tag) {
    // Written out by hand from the EXIF/TIFF definition of each value (row 0 and column 0 of
    // the stored picture lie on this side of the upright one).
    switch (tag) {
    case 2: return {Green, Red, White, Blue};
    case 3: return {White, Blue, Green, Red};
    case 4: return {Blue, White, Red, Green};
    case 5: return {Red, Blue, Green, White};
    // For tag 6 the stored top row is the upright right side and the stored left column is the
    // top. Stored red therefore lands top right and green bottom right, which leaves blue top left
    // and white bottom left.
    case 6: return {Blue, Red, White, Green};
    case 7: return {White, Green, Blue, Red};
    case 8: return {Green, White, Red, Blue};
    default: return {Red, Green, Blue, White};
    }
}

std::vector<std::uint32_t> cornerColours(const Image& image) {
    // Sampling in the middle of each quadrant keeps clear of the borders, where lossy coding
    // blends colours. A width of 64 gives columns 16 and 48.
    const int l = image.width / 4, r = image.width * 3 / 4, t = image.height / 4,
              b = image.height * 3 / 4;
    return {image.row(t)[l], image.row(t)[r], image.row(b)[l], image.row(b)[r]};
}

bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance) {
    // Alpha is compared too, unlike in meanDifference. The casts to int come before the
    // subtraction, as an unsigned difference would wrap below zero.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

double meanDifference(const Image& a, const Image& b) {
    // The huge value makes any "less than" check fail on a size mismatch, and it keeps the loop
    // from indexing past the smaller picture.
    if (a.width != b.width || a.height != b.height) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
    return sum / (3.0 * double(a.pixels.size()));
}

Bytes encodeTestJpeg(const Image& image, bool grey, bool progressive) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space and overwrite earlier settings, so this call
    // has to come after in_color_space and before quality and progression.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(image.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint32_t* in = image.row(int(cinfo.next_scanline));
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = in[x];
            // Grey is the plain mean of the channels, so pure red, green and blue all become 85
            // and only white stands out.
            if (grey) row[x] = JSAMPLE(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
            else {
                row[x * 3] = JSAMPLE(p >> 16);
                row[x * 3 + 1] = JSAMPLE(p >> 8);
                row[x * 3 + 2] = JSAMPLE(p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size, so the bytes can be
    // copied only after this.
    jpeg_finish_compress(&cinfo);
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocated this buffer for jpeg_mem_dest and leaves it to the caller; destroying the
    // compressor does not release it.
    std::free(buffer);
    return bytes;
}

// Needs a JPEG that starts with its two-byte SOI marker. The payload comes to 44 bytes: 6 for the
// Exif mark, 8 for the TIFF header, 2 for the entry count, 24 for two entries and 4 for the next
// offset.
Bytes withExifOrientation(const Bytes& jpeg, int orientation, bool bigEndian) {
    // "Exif\0\0", TIFF header, IFD0 with one SHORT entry (tag 0x0112), next-IFD offset 0.
    const auto u16 = [bigEndian](Bytes& out, unsigned v) {
        if (bigEndian) out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto u32 = [&u16, bigEndian](Bytes& out, unsigned v) {
        u16(out, bigEndian ? v >> 16 : v & 0xFFFF);
        u16(out, bigEndian ? v & 0xFFFF : v >> 16);
    };
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                            : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(payload, 42);
    // Offsets count from the TIFF header, not from the Exif mark, so the directory at offset 8 is
    // byte 14 of the payload.
    u32(payload, 8);
    u16(payload, 2);                   // two entries: an unrelated one first
    u16(payload, 0x010F), u16(payload, 2), u32(payload, 4), payload.insert(payload.end(), {'C', 'a', 'm', 0});
    // A SHORT sits at the front of the four-byte value field. Writing it with u32 would put it in
    // the wrong half for big-endian files.
    u16(payload, 0x0112), u16(payload, 3), u32(payload, 1), u16(payload, unsigned(orientation)), u16(payload, 0);
    u32(payload, 0);
    // The segment length counts its own two bytes but not the marker: 44 + 2 = 46.
    const std::size_t length = payload.size() + 2;
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A file that cannot be opened gives an empty result, not an error.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool haveTool(const std::string& tool) {
    return runCommand("command -v " + tool + " >/dev/null 2>&1");
}

// Captures standard output alone, and fills the output text even when the command exits with an
// error. It stays untouched only if the pipe cannot be opened.
bool runCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::array<char, 4096> chunk{};
    std::string text;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) text.append(chunk.data(), n);
    // The pipe is read to its end first, so a command with much output is not cut off by closing
    // early.
    const int status = pclose(pipe);
    if (output) *output = text;
    return status == 0;
}

} // namespace slidora::imaging::test
