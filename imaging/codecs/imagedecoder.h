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

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Tiff, Tga, Pcx, Pic, Kqp };

/// What the caller needs. Zero sizes ask for the full picture; otherwise the decoder may
/// return a smaller picture, but never one smaller than coverWidth × coverHeight allows
/// (both sides at least as large as the picture scaled to cover that box), and never
/// larger than the full picture.
struct DecodeRequest {
    int coverWidth = 0;
    int coverHeight = 0;
};

/// A decoded picture with the size the whole picture has (after orientation), which can be
/// larger than `image` after a reduced decode.
struct DecodedPicture {
    DecodeResult result;
    int fullWidth = 0;
    int fullHeight = 0;
    ImageFormat format = ImageFormat::Unknown;
    bool ok() const { return result.ok(); }
};

ImageFormat detectFormat(std::span<const std::uint8_t> head, std::string_view fileName);
DecodedPicture decodeImageData(std::span<const std::uint8_t> data, std::string_view fileName,
                               const DecodeRequest& request = {});
DecodedPicture decodeImageFile(const std::string& path, const DecodeRequest& request = {});

} // namespace slidora::imaging
