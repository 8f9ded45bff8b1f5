/*
 * Makes pictures with known pixels, encodes them in memory through the usual codec libraries and
 * joins or stores the results, so that tests know colours and offsets in advance. The encoders
 * take the image's 32-bit words as tightly packed rows of four bytes per pixel. Encoding and
 * writing problems are thrown as std::runtime_error, which keeps a broken fixture apart from a
 * failed expectation.
 */
#include "fixtures.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace slidora::imaginglib::test {

using imaging::Image;

Image solidPicture(int width, int height, std::uint32_t colour) {
    return Image(width, height, colour);
}

// An odd width gives the extra column to the right half: at width 5, columns 0 and 1 are left.
Image halvesPicture(int width, int height, std::uint32_t left, std::uint32_t right) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.row(y)[x] = x < width / 2 ? left : right;
    return image;
}

// Even columns are black and odd ones white, so decoding at a reduced size blends them to grey and
// can be told from full size.
Image stripedPicture(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.row(y)[x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    return image;
}

// The pixels are 0xAARRGGBB words: B, G, R, A bytes in memory on little-endian machines.
Bytes encodeJpeg(const Image& image, int quality, JpegKind kind) {
    tjhandle handle = tjInitCompress();
    // A null pointer makes TurboJPEG allocate the output itself, which is why it goes back through
    // tjFree().
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int flags = kind == JpegKind::Progressive ? TJFLAG_PROGRESSIVE : 0;
    // 4:4:4 keeps the colour channels at full resolution, so colour edges are not smeared.
    const int failed = tjCompress2(handle, reinterpret_cast<const unsigned char*>(image.pixels.data()),
                                   image.width, image.width * 4, image.height, TJPF_BGRA, &out,
                                   &size, TJSAMP_444, quality, flags);
    Bytes bytes;
    if (failed == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    // Thrown only after both clean-up calls, so a failed encoding leaks nothing.
    if (bytes.empty()) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

Bytes encodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first pass only works out the size; the second writes and sets the size to the bytes
    // really used, to which the buffer is then cut.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG sizing failed");
    Bytes bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    bytes.resize(size);
    return bytes;
}

Bytes encodeWebp(const Image& image) {
    std::uint8_t* out = nullptr;
    const std::size_t size =
        WebPEncodeLosslessBGRA(reinterpret_cast<const std::uint8_t*>(image.pixels.data()),
                               image.width, image.height, image.width * 4, &out);
    // On failure the size is 0 and the pointer null, which gives an empty vector and leads to the
    // throw below.
    Bytes bytes(out, out + size);
    WebPFree(out);
    if (bytes.empty()) throw std::runtime_error("WebP encoding failed");
    return bytes;
}

Bytes concatenate(const std::vector<Bytes>& parts, std::vector<std::int32_t>* offsets) {
    Bytes all;
    for (const Bytes& part : parts) {
        // Taken before the part is appended: parts of 10 and 4 bytes give 0 and 10. Entries
        // already in the vector stay.
        if (offsets) offsets->push_back(static_cast<std::int32_t>(all.size()));
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Covers alpha too. The channels become signed before subtraction, so 0x10 against 0x12 gives -2
// and not a huge unsigned number.
bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

} // namespace slidora::imaginglib::test
