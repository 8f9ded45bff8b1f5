#include "imaging/codecs/imagedecoder.h"

#include "imaging/codecs/avifcodec.h"
#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/byteorder.h"
#include "imaging/codecs/heifcodec.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/piccodec.h"
#include "imaging/codecs/pngcodec.h"
#include "imaging/codecs/scale.h"
#include "imaging/codecs/tgacodec.h"
#include "imaging/codecs/tiffcodec.h"
#include "imaging/codecs/webpcodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace slidora::imaging {

namespace {

std::string lowerExtension(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(fileName.substr(dot));
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

ImageFormat formatFromExtension(std::string_view fileName) {
    struct Entry {
        const char* ext;
        ImageFormat format;
    };
    static constexpr std::array<Entry, 16> Table = {{{".bmp", ImageFormat::Bmp},
                                                     {".dib", ImageFormat::Bmp},
                                                     {".jpg", ImageFormat::Jpeg},
                                                     {".jpeg", ImageFormat::Jpeg},
                                                     {".jpe", ImageFormat::Jpeg},
                                                     {".jif", ImageFormat::Jpeg},
                                                     {".png", ImageFormat::Png},
                                                     {".tif", ImageFormat::Tiff},
                                                     {".tiff", ImageFormat::Tiff},
                                                     {".tga", ImageFormat::Tga},
                                                     {".pcx", ImageFormat::Pcx},
                                                     {".pic", ImageFormat::Pic},
                                                     {".heic", ImageFormat::Heif},
                                                     {".heif", ImageFormat::Heif},
                                                     {".avif", ImageFormat::Avif},
                                                     {".webp", ImageFormat::Webp}}};
    const std::string ext = lowerExtension(fileName);
    if (ext == ".kqp") return ImageFormat::Kqp;
    for (const Entry& e : Table)
        if (ext == e.ext) return e.format;
    return ImageFormat::Unknown;
}

bool isBmpStart(std::span<const std::uint8_t> d) {
    return d.size() >= 2 && d[0] == 'B' && d[1] == 'M';
}

// A packed DIB has no signature; its header size, plane count and depth must be known values.
bool isDibStart(std::span<const std::uint8_t> d) {
    if (d.size() < 16) return false;
    const std::uint32_t size = le32(d, 0);
    if (size == 12) return le16(d, 8) == 1;
    static constexpr std::array<std::uint32_t, 6> Sizes = {40, 52, 56, 64, 108, 124};
    static constexpr std::array<std::uint32_t, 7> Depths = {1, 2, 4, 8, 16, 24, 32};
    return std::find(Sizes.begin(), Sizes.end(), size) != Sizes.end() && le16(d, 12) == 1 &&
           std::find(Depths.begin(), Depths.end(), le16(d, 14)) != Depths.end();
}

bool isPcxStart(std::span<const std::uint8_t> d) {
    if (d.size() < 128 || d[0] != 0x0A) return false;
    const std::uint8_t version = d[1], encoding = d[2], bits = d[3], planes = d[65];
    const bool knownVersion = version == 0 || (version >= 2 && version <= 5);
    const bool knownBits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    return knownVersion && encoding <= 1 && knownBits && planes >= 1 && planes <= 4 &&
           le16(d, 4) <= le16(d, 8) && le16(d, 6) <= le16(d, 10);
}

// A JPEG stream at the start; the name tells PIC and KQP files (which hold one) apart.
ImageFormat jpegFormatFor(ImageFormat byName) {
    return byName == ImageFormat::Pic || byName == ImageFormat::Kqp ? byName : ImageFormat::Jpeg;
}

ImageFormat formatFromContent(std::span<const std::uint8_t> d, ImageFormat byName) {
    if (isBmpStart(d)) return ImageFormat::Bmp;
    if (isJpegStart(d)) return jpegFormatFor(byName);
    if (isPngStart(d)) return ImageFormat::Png;
    if (isTiffStart(d)) return ImageFormat::Tiff;
    if (isWebpStart(d)) return ImageFormat::Webp;
    // Before the search for an embedded JPEG stream: HEIF files may carry one (a thumbnail).
    switch (isoImageKind(d)) {
    case IsoImageKind::Heif: return ImageFormat::Heif;
    case IsoImageKind::Avif: return ImageFormat::Avif;
    case IsoImageKind::None: break;
    }
    if (isPcxStart(d)) return ImageFormat::Pcx;
    if (isDibStart(d)) return ImageFormat::Bmp;
    if (findEmbeddedJpeg(d) < d.size()) return ImageFormat::Kqp;
    return ImageFormat::Unknown;
}

// Area-filters a decoded picture that is larger than the request needs down to coverSize() of
// its full size. A picture already at that size, or one smaller on a side, is left alone.
DecodedPicture reducedToCover(DecodedPicture picture, const DecodeRequest& request) {
    DecodeResult& result = picture.result;
    if (!result.ok() || !request.reduced()) return picture;
    const PictureSize size = coverSize(picture.fullWidth, picture.fullHeight, request);
    const Image& image = result.image;
    const bool covers = image.width >= size.width && image.height >= size.height;
    if (!covers || (image.width == size.width && image.height == size.height)) return picture;
    Image scaled = scaleArea(image, size.width, size.height, request.filter);
    if (scaled.isNull()) result = DecodeResult::failure("cannot scale the picture");
    else result.image = std::move(scaled);
    return picture;
}

DecodedPicture wholePicture(DecodeResult result, ImageFormat format, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = format;
    picture.fullWidth = result.image.width;
    picture.fullHeight = result.image.height;
    picture.result = std::move(result);
    return reducedToCover(std::move(picture), request);
}

DecodedPicture decodeAs(ImageFormat format, std::span<const std::uint8_t> data,
                        const DecodeRequest& request) {
    switch (format) {
    case ImageFormat::Jpeg: return decodeJpeg(data, request);
    case ImageFormat::Pic: return decodePic(data, request);
    case ImageFormat::Kqp: return decodeKqp(data, request);
    case ImageFormat::Bmp:
        return wholePicture(isBmpStart(data) ? decodeBmp(data) : decodeDib(data), format, request);
    // An interlaced PNG, or a TIFF in one strip or of samples we convert, comes back whole.
    case ImageFormat::Png: return reducedToCover(decodePngReduced(data, request), request);
    case ImageFormat::Tiff: return reducedToCover(decodeTiffReduced(data, request), request);
    case ImageFormat::Tga: return wholePicture(decodeTga(data), format, request);
    case ImageFormat::Pcx: return wholePicture(decodePcx(data), format, request);
    case ImageFormat::Avif: return wholePicture(decodeAvif(data), format, request);
    // A HEIF thumbnail or a WebP animation frame may still be larger than the request needs.
    case ImageFormat::Heif: return reducedToCover(decodeHeif(data, request), request);
    case ImageFormat::Webp: return reducedToCover(decodeWebp(data, request), request);
    case ImageFormat::Unknown: break;
    }
    DecodedPicture unknown;
    unknown.result = DecodeResult::failure("unknown image format");
    return unknown;
}

// AVIF is HEIF with AV1 inside: libheif reads some files libavif's stricter parser refuses.
ImageFormat sameContainerDecoder(ImageFormat detected) {
    return detected == ImageFormat::Avif ? ImageFormat::Heif : ImageFormat::Unknown;
}

DecodedPicture decodeWithFallbacks(std::span<const std::uint8_t> data, std::string_view fileName,
                                   const DecodeRequest& request) {
    const ImageFormat detected = detectFormat(data, fileName);
    DecodedPicture first = decodeAs(detected, data, request);
    if (first.ok()) return first;
    std::vector<ImageFormat> tried{detected};
    const auto untried = [&tried](ImageFormat f) {
        return f != ImageFormat::Unknown && std::find(tried.begin(), tried.end(), f) == tried.end();
    };
    for (ImageFormat next : {sameContainerDecoder(detected), formatFromExtension(fileName), ImageFormat::Tga}) {
        if (!untried(next) || (next == ImageFormat::Tga && !looksLikeTga(data))) continue;
        tried.push_back(next);
        DecodedPicture picture = decodeAs(next, data, request);
        if (picture.ok()) return picture;
    }
    return first;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool readExactly(std::FILE* file, std::uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, file) == count;
}

/// Enough of a file's start to tell its format and to hold any bitmap's headers and colour
/// table (at most 14 + 124 + 16 + 1024 bytes).
constexpr std::size_t HeadBytes = 4096;

/// Pixel rows are read this many bytes at a time (at least one row): small enough to stay
/// in the cache and to come from the heap rather than from fresh pages of the system.
constexpr std::size_t RowChunkBytes = 64 * 1024;

/// Feeds the pixel rows of an uncompressed bitmap from the file into the downscaler, a
/// chunk of rows at a time. False when the file ends early (it changed under us).
bool streamRows(std::FILE* file, const BmpRowFormat& bmp, AreaRowScaler& scaler) {
    const std::size_t stride = bmp.stride();
    const int rowsPerChunk = int(std::max<std::size_t>(1, RowChunkBytes / stride));
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(stride * rowsPerChunk);
    std::vector<std::uint32_t> pixels(std::size_t(bmp.width()));
    if (std::fseek(file, long(bmp.pixelOffset()), SEEK_SET) != 0)
        return false;
    for (int y = 0; y < bmp.height(); y += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, bmp.height() - y);
        // The last row may end without its padding.
        const bool last = y + rows == bmp.height();
        const std::size_t bytes = stride * (rows - 1) + (last ? bmp.rowBytes() : stride);
        if (!readExactly(file, chunk.get(), bytes))
            return false;
        for (int r = 0; r < rows; ++r) {
            bmp.convertRow(chunk.get() + stride * r, pixels.data());
            scaler.addRow(pixels.data());
        }
    }
    return true;
}

/// A reduced decode of an uncompressed bitmap straight from its file: the rows go through
/// the downscaler as they are read, so neither the whole file nor the full picture is ever
/// in memory. The result is what decoding the whole file and scaling it gives. Nothing
/// when the file is no such bitmap, needs no reduction or fails to read: the caller then
/// decodes the whole file, which also reports any error as it always has.
std::optional<DecodedPicture> decodeBmpRows(std::FILE* file, std::uint64_t size,
                                            const std::string& path, const DecodeRequest& request) {
    std::array<std::uint8_t, HeadBytes> bytes;
    const std::span<const std::uint8_t> head(bytes.data(), std::min<std::uint64_t>(size, HeadBytes));
    if (!readExactly(file, bytes.data(), head.size()) ||
        formatFromContent(head, formatFromExtension(path)) != ImageFormat::Bmp)
        return std::nullopt;
    const std::optional<BmpRowFormat> bmp = BmpRowFormat::read(head, size);
    if (!bmp)
        return std::nullopt;
    const PictureSize target = coverSize(bmp->width(), bmp->height(), request);
    if (target.width == bmp->width() && target.height == bmp->height())
        return std::nullopt;
    const auto order =
        bmp->topDown() ? AreaRowScaler::RowOrder::TopDown : AreaRowScaler::RowOrder::BottomUp;
    // Every row these bitmaps hold is opaque (no alpha mask).
    AreaRowScaler scaler(bmp->width(), bmp->height(), target.width, target.height, order, true,
                         request.filter);
    if (!scaler.valid() || !streamRows(file, *bmp, scaler))
        return std::nullopt;
    DecodedPicture picture;
    picture.format = ImageFormat::Bmp;
    picture.fullWidth = bmp->width();
    picture.fullHeight = bmp->height();
    picture.result.image = scaler.take();
    return picture;
}

/// The whole file in storage that is not cleared first: every byte is read over at once.
DecodedPicture decodeWholeFile(std::FILE* file, std::uint64_t size, const std::string& path,
                               const DecodeRequest& request) {
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(size));
    if (std::fseek(file, 0, SEEK_SET) != 0 || !readExactly(file, bytes.get(), std::size_t(size))) {
        DecodedPicture failed;
        failed.result = DecodeResult::failure("cannot read " + path);
        return failed;
    }
    return decodeImageData(std::span<const std::uint8_t>(bytes.get(), std::size_t(size)), path,
                           request);
}

} // namespace

PictureSize coverSize(int width, int height, const DecodeRequest& request) {
    if (!request.reduced() || width <= 0 || height <= 0) return {width, height};
    const std::int64_t w = width, h = height, bw = request.coverWidth, bh = request.coverHeight;
    std::int64_t tw = 0, th = 0;
    if (bw * h >= bh * w) {
        tw = bw;
        th = (h * bw + w - 1) / w;
    } else {
        th = bh;
        tw = (w * bh + h - 1) / h;
    }
    if (tw >= w || th >= h) return {width, height};
    return {int(tw), int(th)};
}

ImageFormat detectFormat(std::span<const std::uint8_t> head, std::string_view fileName) {
    const ImageFormat byName = formatFromExtension(fileName);
    const ImageFormat byContent = formatFromContent(head, byName);
    if (byContent != ImageFormat::Unknown) return byContent;
    if (byName != ImageFormat::Unknown) return byName;
    return looksLikeTga(head) ? ImageFormat::Tga : ImageFormat::Unknown;
}

namespace {

/// What a decoder's exception means to the user: memory ran out, or the named step failed.
DecodeResult failureFromException(const std::exception& error, const std::string& name) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return DecodeResult::failure("out of memory decoding " + name);
    return DecodeResult::failure("cannot decode " + name + ": " + error.what());
}

} // namespace

DecodedPicture decodeImageData(std::span<const std::uint8_t> data, std::string_view fileName,
                               const DecodeRequest& request) {
    try {
        return decodeWithFallbacks(data, fileName, request);
    } catch (const std::exception& error) {
        DecodedPicture failed;
        failed.result = failureFromException(error, std::string(fileName));
        return failed;
    }
}

DecodedPicture decodeImageFile(const std::string& path, const DecodeRequest& request) {
    DecodedPicture failed;
    try {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        const File file(ec ? nullptr : std::fopen(path.c_str(), "rb"));
        if (!file) {
            failed.result = DecodeResult::failure("cannot open " + path);
            return failed;
        }
        if (size > MaxImageFileBytes) {
            failed.result = DecodeResult::failure("file too large: " + path);
            return failed;
        }
        // Large reads go straight into our buffers; the stream's own buffer would only add
        // a copy.
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
        if (request.reduced())
            if (auto picture = decodeBmpRows(file.get(), size, path, request))
                return std::move(*picture);
        return decodeWholeFile(file.get(), size, path, request);
    } catch (const std::exception& error) {
        failed.result = failureFromException(error, path);
        return failed;
    }
}

} // namespace slidora::imaging
