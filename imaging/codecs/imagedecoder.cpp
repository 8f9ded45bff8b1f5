#include "imaging/codecs/imagedecoder.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/piccodec.h"
#include "imaging/codecs/pngcodec.h"
#include "imaging/codecs/scale.h"
#include "imaging/codecs/tgacodec.h"
#include "imaging/codecs/tiffcodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace slidora::imaging {

namespace {

std::uint32_t le16(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8;
}

std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
    return le16(d, at) | le16(d, at + 2) << 16;
}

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
    static constexpr std::array<Entry, 12> Table = {{{".bmp", ImageFormat::Bmp},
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
                                                     {".pic", ImageFormat::Pic}}};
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
    if (isPcxStart(d)) return ImageFormat::Pcx;
    if (isDibStart(d)) return ImageFormat::Bmp;
    if (findEmbeddedJpeg(d) < d.size()) return ImageFormat::Kqp;
    return ImageFormat::Unknown;
}

DecodedPicture wholePicture(DecodeResult result, ImageFormat format, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = format;
    picture.fullWidth = result.image.width;
    picture.fullHeight = result.image.height;
    if (result.ok() && request.reduced()) {
        const PictureSize size = coverSize(result.image.width, result.image.height, request);
        if (size.width != result.image.width || size.height != result.image.height) {
            Image scaled = scaleArea(result.image, size.width, size.height);
            if (scaled.isNull()) result = DecodeResult::failure("cannot scale the picture");
            else result.image = std::move(scaled);
        }
    }
    picture.result = std::move(result);
    return picture;
}

DecodedPicture decodeAs(ImageFormat format, std::span<const std::uint8_t> data,
                        const DecodeRequest& request) {
    switch (format) {
    case ImageFormat::Jpeg: return decodeJpeg(data, request);
    case ImageFormat::Pic: return decodePic(data, request);
    case ImageFormat::Kqp: return decodeKqp(data, request);
    case ImageFormat::Bmp:
        return wholePicture(isBmpStart(data) ? decodeBmp(data) : decodeDib(data), format, request);
    case ImageFormat::Png: return wholePicture(decodePng(data), format, request);
    case ImageFormat::Tiff: return wholePicture(decodeTiff(data), format, request);
    case ImageFormat::Tga: return wholePicture(decodeTga(data), format, request);
    case ImageFormat::Pcx: return wholePicture(decodePcx(data), format, request);
    case ImageFormat::Unknown: break;
    }
    DecodedPicture unknown;
    unknown.result = DecodeResult::failure("unknown image format");
    return unknown;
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
    for (ImageFormat next : {formatFromExtension(fileName), ImageFormat::Tga}) {
        if (!untried(next) || (next == ImageFormat::Tga && !looksLikeTga(data))) continue;
        tried.push_back(next);
        DecodedPicture picture = decodeAs(next, data, request);
        if (picture.ok()) return picture;
    }
    return first;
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

DecodedPicture decodeImageData(std::span<const std::uint8_t> data, std::string_view fileName,
                               const DecodeRequest& request) {
    try {
        return decodeWithFallbacks(data, fileName, request);
    } catch (const std::exception&) {
        DecodedPicture failed;
        failed.result = DecodeResult::failure("out of memory");
        return failed;
    }
}

DecodedPicture decodeImageFile(const std::string& path, const DecodeRequest& request) {
    DecodedPicture failed;
    try {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        if (ec || !in) {
            failed.result = DecodeResult::failure("cannot open " + path);
            return failed;
        }
        if (size > MaxImageFileBytes) {
            failed.result = DecodeResult::failure("file too large: " + path);
            return failed;
        }
        std::vector<std::uint8_t> bytes(size);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
        if (std::size_t(in.gcount()) != size) {
            failed.result = DecodeResult::failure("cannot read " + path);
            return failed;
        }
        return decodeImageData(bytes, path, request);
    } catch (const std::exception&) {
        failed.result = DecodeResult::failure("out of memory");
        return failed;
    }
}

} // namespace slidora::imaging
