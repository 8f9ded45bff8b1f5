#pragma once
// The one entry point for decoding pictures: detects the format by content first and by the
// file name's extension second, honours the EXIF orientation, and decodes reduced when the
// caller only needs a small picture. Thread-safe: no shared state, callable from workers.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace slidora::imaging {

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Tiff, Tga, Pcx, Pic, Kqp, Heif, Avif, Webp };

/// What the caller needs. Zero sizes ask for the full picture; otherwise the decoder may
/// return a smaller picture, but never one smaller than coverWidth × coverHeight allows
/// (both sides at least as large as the picture scaled to cover that box), and never
/// larger than the full picture.
///
/// Precisely, for an upright full picture W × H and a box with both sides > 0, the result
/// w × h keeps the aspect (up to rounding up) with w ≥ min(W, coverWidth) and
/// h ≥ min(H, coverHeight): fitting it into the box, or filling the box with it, never
/// enlarges. A box with a side ≤ 0 asks for the full picture. JPEG streams are reduced in the
/// DCT domain (by eighths, so the result may be up to about twice the box); uncompressed
/// bitmap files, non-interlaced PNG files and TIFF files stored in several strips or tile rows
/// are decoded row by row into an area filter that yields coverSize() directly; still WebP
/// pictures are scaled to coverSize() by libwebp as they decode; a HEIF file's
/// thumbnail stands in for its picture when it covers coverSize(); the other formats, and a
/// HEIF thumbnail larger than needed, are decoded whole and area-filtered down to coverSize().
struct DecodeRequest {
    int coverWidth = 0;
    int coverHeight = 0;
    /// How our own reductions average (libjpeg, libwebp and libheif reduce their own way).
    ShrinkFilter filter = ShrinkFilter::Area;
    bool reduced() const { return coverWidth > 0 && coverHeight > 0; }
};

/// Files larger than this are refused unread by decodeImageFile.
constexpr std::uint64_t MaxImageFileBytes = std::uint64_t(1) << 30;

struct PictureSize {
    int width = 0;
    int height = 0;
};

/// The smallest size keeping the aspect of width × height (sides rounded up) that covers the
/// request's box, capped at the full size; the full size when the request is not reduced.
PictureSize coverSize(int width, int height, const DecodeRequest& request);

/// A decoded picture with the size the whole picture has (after orientation), which can be
/// larger than `image` after a reduced decode.
struct DecodedPicture {
    DecodeResult result;
    int fullWidth = 0;
    int fullHeight = 0;
    ImageFormat format = ImageFormat::Unknown;
    bool ok() const { return result.ok(); }
};

/// The format of a file: by content first (BMP "BM" or a packed DIB header; JPEG FF D8 FF,
/// reported as Pic or Kqp when the name says so; the PNG signature; TIFF byte order and 42;
/// "RIFF" with form type "WEBP"; an ISO-BMFF `ftyp` box whose brands name HEIF or AVIF;
/// PCX 0x0A with a sane header; a JPEG stream inside the data: Kqp), by the name's extension
/// second (TGA has no signature), and last a self-consistent TGA header. `head` should hold
/// the whole file, or as much of its start as is at hand.
ImageFormat detectFormat(std::span<const std::uint8_t> head, std::string_view fileName);

/// Decodes by detectFormat(); when that format fails, libheif for an AVIF file, the extension's
/// format and then TGA (when its header is consistent) are tried, so a misnamed or odd file
/// still decodes. On failure the first error is reported. Never throws.
DecodedPicture decodeImageData(std::span<const std::uint8_t> data, std::string_view fileName,
                               const DecodeRequest& request = {});

/// Reads the file (refusing files over MaxImageFileBytes) and calls decodeImageData with
/// its path as the name. Never throws.
DecodedPicture decodeImageFile(const std::string& path, const DecodeRequest& request = {});

} // namespace slidora::imaging
