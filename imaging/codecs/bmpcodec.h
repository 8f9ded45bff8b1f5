#pragma once
// Windows and OS/2 bitmaps (BMP files and packed DIBs): our own decoder and a 24-bit encoder.
// No toolkit, no shared state: every function is safe to call from any thread.
//
// Read: BITMAPCOREHEADER (OS/2 1.x), OS/2 2.x, BITMAPINFOHEADER and its V2-V5 extensions;
// 1, 2, 4 and 8-bit palettes, 16-bit (5-5-5 or bit fields), 24-bit, 32-bit (fixed or bit
// fields), RLE8 and RLE4 with delta, end-of-line and end-of-bitmap codes; bottom-up and
// top-down rows. Embedded JPEG/PNG and OS/2 Huffman/RLE24 compressions are refused.
//
// Bad input: the decoders never read out of bounds and allocate the picture only after the
// size passed dimensionsAllowed() and, for uncompressed pixels, after the data was found to
// hold every row. A truncated header, palette or pixel area is a decode error; nothing is
// half-decoded. The last row may lack its padding bytes (some writers stop at the pixels).
// An RLE stream may end without end-of-bitmap once it has reached the last row.
//
// Alpha: 32-bit and 16-bit pixels carry alpha only when an alpha mask says so (bit fields,
// or a V3+ header); if every alpha value then is zero the writer did not use the channel and
// the picture is opaque. Pixels that an RLE stream skips (delta, early end of line or of the
// bitmap) are transparent black.

#include "imaging/codecs/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace slidora::imaging {

/// A BMP file: BITMAPFILEHEADER ("BM") followed by a DIB.
DecodeResult decodeBmp(std::span<const std::uint8_t> data);

/// A packed DIB (bitmap header, colour table, pixels, no file header). Data starting with
/// "BM" and a plausible file header is read as a BMP file, since .dib files usually have one.
DecodeResult decodeDib(std::span<const std::uint8_t> data);

namespace detail {
struct DibPixelFormat;
}

/// Where the pixel rows of an uncompressed, opaque bitmap lie in its file and how to turn one
/// into ARGB, learnt from the headers alone: a caller can then read and convert the rows a
/// few at a time (a reduced decode of a large file needs neither the whole file nor the
/// full picture in memory). Covers BI_RGB at every depth and BI_BITFIELDS without an alpha
/// mask, whose pixels never depend on the rest of the picture; RLE and alpha are left to
/// decodeBmp()/decodeDib(). Immutable once made, so it may be shared by threads.
class BmpRowFormat {
public:
    /// Reads the headers of a BMP file ("BM") or a packed DIB (anything else) of `fileSize`
    /// bytes, of which `head` holds the first ones (4 KiB always suffice, or the whole file).
    /// Nothing when the file is not such a bitmap, when decoding it whole would fail (bad
    /// headers, size bombs, a file shorter than its pixel area) or when `head` is too short
    /// to tell: decode the whole file then, which also reports the error. Rows converted
    /// through the result are what decodeBmp()/decodeDib() give for the whole file.
    static std::optional<BmpRowFormat> read(std::span<const std::uint8_t> head,
                                            std::uint64_t fileSize);

    ~BmpRowFormat();
    BmpRowFormat(BmpRowFormat&&) noexcept;
    BmpRowFormat& operator=(BmpRowFormat&&) noexcept;

    int width() const;
    int height() const;
    /// Rows are stored top row first (a negative height in the header); else bottom row first.
    bool topDown() const;
    /// Offset of the first stored row from the start of the file.
    std::uint64_t pixelOffset() const;
    /// Bytes from one stored row to the next (rows are padded to 4 bytes).
    std::size_t stride() const;
    /// Bytes one row's pixels take; the last stored row may end there, without its padding.
    std::size_t rowBytes() const;
    /// Converts one stored row (rowBytes() bytes) into width() ARGB pixels.
    void convertRow(const std::uint8_t* stored, std::uint32_t* pixels) const;

private:
    explicit BmpRowFormat(std::unique_ptr<const detail::DibPixelFormat> format);
    std::unique_ptr<const detail::DibPixelFormat> mFormat;
};

/// Packed DIB of the picture: BITMAPINFOHEADER, no colour table, 24-bit bottom-up rows padded
/// to 4 bytes. Alpha is dropped (colour channels kept as they are). Empty for a null image.
std::vector<std::uint8_t> encodePackedDib(const Image& image);

/// The same DIB behind a 14-byte BITMAPFILEHEADER: a complete .bmp file.
std::vector<std::uint8_t> encodeBmpFile(const Image& image);

} // namespace slidora::imaging
