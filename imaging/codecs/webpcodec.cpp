/*
 * Decodes a WebP file held in memory into an upright ARGB picture or an error text. decodeWebp()
 * checks the signature and the size before anything else, then reads the orientation, and only
 * after that decodes pixels. Still pictures go through decodeStill(), where libwebp writes into
 * the Image itself and scales on the way; animations go through decodeFirstFrame(), which copies
 * one composed canvas. A single WebPDecoderConfig carries the header facts from the size check to
 * the still decoder. Both branches yield pixels in the stored axes, so turning them upright comes
 * last.
 */
#include "imaging/codecs/webpcodec.h"

#include "imaging/codecs/orientation.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace slidora::imaging {

namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDelete>;
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete>;

// Holds a chunk the demuxer found; releasing a never-filled iterator is harmless.
struct ChunkIterator {
    WebPChunkIterator chunk{};
    ~ChunkIterator() { WebPDemuxReleaseChunkIterator(&chunk); }
};

// The byte order of 0xAARRGGBB in memory, so libwebp writes straight into Image rows.
constexpr WEBP_CSP_MODE NativeArgb =
    std::endian::native == std::endian::little ? MODE_BGRA : MODE_ARGB;

std::string messageOf(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "WebP: out of memory";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "WebP: the file is truncated";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "WebP: unsupported feature";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "WebP: damaged picture data";
    default:
        return "WebP: cannot decode";
    }
}

// The orientation tag of the EXIF chunk. WebP stores the TIFF structure bare, though some
// writers keep JPEG's "Exif\0\0" in front; the reader wants it in front.
Orientation orientationOf(std::span<const std::uint8_t> data) {
    // WebPData only points at the caller's bytes, so `data` must outlive the demuxer and the chunk
    // found through it.
    const WebPData whole{data.data(), data.size()};
    const Demuxer demux(WebPDemux(&whole));
    // A file the demuxer cannot parse, like one without the EXIF flag, counts as upright here;
    // whether its pixels decode is settled later.
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG))
        return Orientation::TopLeft;
    // Declared after `demux`, so the iterator is released before the demuxer it came from is
    // deleted.
    ChunkIterator exif;
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &exif.chunk))
        return Orientation::TopLeft;
    static constexpr std::uint8_t ExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    const std::span<const std::uint8_t> payload(exif.chunk.chunk.bytes, exif.chunk.chunk.size);
    if (payload.size() >= sizeof ExifId && std::memcmp(payload.data(), ExifId, sizeof ExifId) == 0)
        return exifOrientation(payload);
    // A bare payload of 100 bytes becomes 106 bytes here, with the identifier in front.
    std::vector<std::uint8_t> prefixed(std::begin(ExifId), std::end(ExifId));
    prefixed.insert(prefixed.end(), payload.begin(), payload.end());
    return exifOrientation(prefixed);
}

// A still picture, decoded by libwebp straight into the Image at `stored` size (the full size
// or smaller, in the stored axes).
DecodeResult decodeStill(std::span<const std::uint8_t> data, WebPDecoderConfig& config,
                         PictureSize stored) {
    DecodeResult result;
    result.image = Image(stored.width, stored.height);
    // The scaler stays off when the sizes agree: 800 × 600 stored and 800 × 600 asked is a plain
    // decode, 400 × 300 asked turns it on.
    if (stored.width != config.input.width || stored.height != config.input.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = stored.width;
        config.options.scaled_height = stored.height;
    }
    config.output.colorspace = NativeArgb;
    // The pixels belong to result.image, so it must keep its size and storage until WebPDecode()
    // returns.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(result.image.pixels.data());
    // Stride and size are in bytes, four per pixel: a 100 × 50 picture has a stride of 400 and a
    // size of 20000.
    config.output.u.RGBA.stride = stored.width * 4;
    config.output.u.RGBA.size = result.image.pixels.size() * 4;
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    // Runs before the status check so that success and failure both release what libwebp holds;
    // external memory is left alone, so the image survives.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return DecodeResult::failure(messageOf(status));
    return result;
}

// The first frame of an animation, composed on its canvas as a viewer shows it.
DecodeResult decodeFirstFrame(std::span<const std::uint8_t> data) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return DecodeResult::failure("WebP: library mismatch");
    // The animation decoder accepts only RGBA and BGRA orders, not MODE_ARGB, so NativeArgb cannot
    // be used here and the pixels are repacked below.
    options.color_mode = MODE_RGBA;
    const WebPData whole{data.data(), data.size()};
    const AnimDecoder decoder(WebPAnimDecoderNew(&whole, &options));
    WebPAnimInfo info{};
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return DecodeResult::failure("WebP: damaged animation");
    // GetNext() points this at a canvas the decoder owns, so the pixels are copied out before
    // `decoder` is destroyed.
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp))
        return DecodeResult::failure("WebP: damaged animation frame");
    DecodeResult result;
    result.image = Image(int(info.canvas_width), int(info.canvas_height));
    for (std::uint32_t& pixel : result.image.pixels) {
        pixel = argb(rgba[0], rgba[1], rgba[2], rgba[3]);
        rgba += 4;
    }
    return result;
}

} // namespace

bool isWebpStart(std::span<const std::uint8_t> data) {
    // The header is 12 bytes: "RIFF", a four-byte length that is not checked here, and "WEBP" at
    // offset 8.
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
           std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

DecodedPicture decodeWebp(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = ImageFormat::Webp;
    WebPDecoderConfig config;
    if (!isWebpStart(data) || !WebPInitDecoderConfig(&config)) {
        picture.result = DecodeResult::failure("not a WebP file");
        return picture;
    }
    const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
    if (status != VP8_STATUS_OK) {
        picture.result = DecodeResult::failure(messageOf(status));
        return picture;
    }
    const int width = config.input.width, height = config.input.height;
    if (!dimensionsAllowed(width, height)) {
        picture.result = DecodeResult::failure("WebP dimensions too large");
        return picture;
    }
    const Orientation orientation = orientationOf(data);
    const bool swap = orientationSwapsAxes(orientation);
    picture.fullWidth = swap ? height : width;
    picture.fullHeight = swap ? width : height;
    if (config.input.has_animation) {
        picture.result = decodeFirstFrame(data);
    } else {
        // coverSize() works on upright axes but libwebp scales in stored ones. For a swapped
        // picture, an upright 300 × 400 is therefore decoded as 400 × 300 and turned afterwards.
        const PictureSize upright = coverSize(picture.fullWidth, picture.fullHeight, request);
        const PictureSize stored = swap ? PictureSize{upright.height, upright.width} : upright;
        picture.result = decodeStill(data, config, stored);
    }
    if (picture.result.ok())
        picture.result.image = applyOrientation(std::move(picture.result.image), orientation);
    return picture;
}

} // namespace slidora::imaging
