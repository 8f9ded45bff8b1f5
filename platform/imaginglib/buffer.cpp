/*
 * Loads a picture from a position in a file and decodes it as large as callers need. load
 * publishes the source and the header's facts and may decode at once; pixelsCovering decodes again
 * later when the held pixels are too small. mMutex guards the fields and is not held while
 * decoding, whereas mDecodeMutex admits one load or decode at a time and is taken first. load and
 * release raise a generation number, by which decode and fail recognise and drop results for an
 * earlier source.
 */
#include "platform/imaginglib/buffer.h"

#include "platform/imaginglib/imaginglib.h"
#include "platform/imaginglib/pictureextent.h"
#include "platform/imaginglib/pictureheader.h"

#include <algorithm>
#include <utility>

namespace slidora::imaginglib {

namespace {

using imaging::DecodeRequest;
using imaging::ImageFormat;

std::string compressionName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp:
    case ImageFormat::Tga: return "None or RLE";
    case ImageFormat::Pcx: return "RLE";
    case ImageFormat::Jpeg:
    case ImageFormat::Pic:
    case ImageFormat::Kqp: return "DCT";
    case ImageFormat::Png: return "Deflate";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Heif: return "HEVC";
    case ImageFormat::Avif: return "AV1";
    case ImageFormat::Webp: return "VP8";
    case ImageFormat::Unknown: break;
    }
    return {};
}

/// True when pixels decoded for `done` are as large as a decode for `wanted` would give.
bool requestCovers(const DecodeRequest& done, const DecodeRequest& wanted) {
    if (!done.reduced()) return true;
    // Both sides must be large enough: a decode for 800x600 covers 640x480 but not 640x700.
    return wanted.reduced() && done.coverWidth >= wanted.coverWidth &&
           done.coverHeight >= wanted.coverHeight;
}

} // namespace

int Buffer::load(const PictureLocation& location, const DecodeRequest& sizeHint) {
    const std::lock_guard decoding(mDecodeMutex);
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mMutex);
        // Raised in the same locked step that clears the fields, so no reader sees the new
        // generation with old pixels.
        generation = ++mGeneration;
        mSource = {};
        mPixels.reset();
        mPrepared = {};
        mDecodedFor = {};
        mInfo.status = IM_STATUS_DEFINED;
        mInfo.result = IM_OK;
        mInfo.width = mInfo.height = 0;
        mInfo.format = ImageFormat::Unknown;
        mInfo.compression.clear();
        mInfo.fileName = location.path;
    }
    stub::MappedFileOpen opened = stub::MappedFile::open(location.path);
    if (!opened.file) {
        fail(generation, IM_STATUS_DEFINED | IM_STATUS_ERROR, IM_ERROR_CANNOT_READ);
        return IM_ERROR_CANNOT_READ;
    }
    // Kept mapped while the buffer lives: decoding again at another size reads only the pages
    // of this picture, and a large image data file is never read whole.
    const auto file = std::make_shared<const stub::MappedFile>(std::move(*opened.file));
    std::span<const std::uint8_t> bytes = file->bytes();
    // The sign is tested before the cast, and an offset equal to the file size is refused because
    // no byte lies there.
    if (location.offset < 0 || static_cast<std::uint64_t>(location.offset) >= bytes.size()) {
        fail(generation, IM_STATUS_DEFINED | IM_STATUS_ERROR, IM_ERROR_BAD_OFFSET);
        return IM_ERROR_BAD_OFFSET;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(location.offset));
    if (location.delimit) {
        if (!startsLikePicture(bytes)) {
            fail(generation, IM_STATUS_DEFINED | IM_STATUS_ERROR, IM_ERROR_CANNOT_DECODE);
            return IM_ERROR_CANNOT_DECODE;
        }
        // Other data may follow the picture, so the span is cut to its own extent before the
        // header is read or anything is decoded.
        bytes = bytes.first(findPictureExtent(bytes));
    }
    // The source holds the mapping together with the span into it, so a decode working on a copy
    // keeps its bytes valid even if release() clears mSource.
    const Source source{file, bytes, location.path};
    const PictureHeader header = readPictureHeader(bytes);
    {
        const std::lock_guard lock(mMutex);
        mSource = source;
        if (header.sizeKnown) {
            mInfo.width = header.width;
            mInfo.height = header.height;
            mInfo.compression = header.compression;
            mInfo.format = imaging::detectFormat(bytes, location.path);
            mInfo.status |= IM_STATUS_OPENED;
        }
    }
    // With a readable header and no reduced size asked for, decoding waits for pixelsCovering. An
    // unreadable header forces a decode now, as that is the remaining way to learn the size.
    // decode takes mMutex itself, so it is called with that lock free.
    if (!header.sizeKnown || sizeHint.reduced()) decode(source, generation, sizeHint);
    const std::lock_guard lock(mMutex);
    return mInfo.result;
}

std::shared_ptr<const imaging::Image> Buffer::pixelsCovering(int boxWidth, int boxHeight) {
    // True when decoding would not help: no source, an earlier failure, or pixels that are large
    // enough. In the first two cases the returned pointer can be null.
    const auto ready = [&]() -> bool { // needs mMutex
        return mSource.file == nullptr || (mInfo.status & IM_STATUS_ERROR) != 0 ||
               pixelsCover(boxWidth, boxHeight);
    };
    {
        const std::lock_guard lock(mMutex);
        if (ready()) return mPixels;
    }
    const std::lock_guard decoding(mDecodeMutex);
    Source source;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mMutex);
        // Checked again because the wait for mDecodeMutex may have lasted through a whole decode
        // or load.
        if (ready()) return mPixels; // another paint decoded it meanwhile
        source = mSource;
        generation = mGeneration;
    }
    decode(source, generation, DecodeRequest{boxWidth, boxHeight});
    const std::lock_guard lock(mMutex);
    return mPixels;
}

bool Buffer::pixelsCover(int boxWidth, int boxHeight) const {
    if (!mPixels) return false;
    const DecodeRequest wanted{boxWidth, boxHeight};
    if (requestCovers(mDecodedFor, wanted)) return true;
    // The request alone may say too little, so the real pixel size decides. A 400x300 picture held
    // at full size covers a 1920x1080 box, since std::min lowers the need to 400x300.
    if (!wanted.reduced()) return mPixels->width >= mInfo.width && mPixels->height >= mInfo.height;
    return mPixels->width >= std::min(mInfo.width, boxWidth) &&
           mPixels->height >= std::min(mInfo.height, boxHeight);
}

void Buffer::decode(const Source& source, std::uint64_t generation, const DecodeRequest& request) {
    imaging::DecodedPicture picture = imaging::decodeImageData(source.bytes, source.name, request);
    const std::lock_guard lock(mMutex);
    if (generation != mGeneration) return; // loaded anew or released meanwhile
    // Pixels from an earlier decode stay in place. The error bit makes pixelsCovering stop trying
    // until the next load.
    if (!picture.ok()) {
        mInfo.status |= IM_STATUS_ERROR;
        mInfo.result = IM_ERROR_CANNOT_DECODE;
        return;
    }
    const imaging::Image& image = picture.result.image;
    // Reports the picture's full size, not that of a reduced decode, and falls back to the decoded
    // size when none is given. `image` refers to the object moved from below, so its size must be
    // read first.
    mInfo.width = picture.fullWidth > 0 ? picture.fullWidth : image.width;
    mInfo.height = picture.fullHeight > 0 ? picture.fullHeight : image.height;
    mInfo.format = picture.format;
    if (mInfo.compression.empty()) mInfo.compression = compressionName(mInfo.format);
    // A new shared image replaces the pointer, so pixels already handed out stay valid for their
    // holder.
    mPixels = std::make_shared<const imaging::Image>(std::move(picture.result.image));
    mDecodedFor = request;
    // Assigned rather than added, which also clears an earlier error bit.
    mInfo.status = IM_STATUS_DEFINED | IM_STATUS_OPENED | IM_STATUS_DECODED;
    mInfo.result = IM_OK;
}

void Buffer::fail(std::uint64_t generation, int status, int result) {
    const std::lock_guard lock(mMutex);
    if (generation != mGeneration) return;
    mInfo.status = status;
    mInfo.result = result;
}

BufferInfo Buffer::info() const {
    const std::lock_guard lock(mMutex);
    return mInfo;
}

imaging::PictureSize Buffer::decodedSize() const {
    const std::lock_guard lock(mMutex);
    return mPixels ? imaging::PictureSize{mPixels->width, mPixels->height} : imaging::PictureSize{};
}

void Buffer::setAspect(int x, int y) {
    const std::lock_guard lock(mMutex);
    mInfo.aspectX = x;
    mInfo.aspectY = y;
}

void Buffer::release() {
    const std::lock_guard lock(mMutex);
    // mDecodeMutex is not taken, so this does not wait for a running decode; the raised number
    // makes that decode drop its result. mInfo is kept, so info() still gives the last size and
    // status.
    ++mGeneration;
    mSource = {};
    mPixels.reset();
    mPrepared = {};
}

PreparedPicture Buffer::prepared() const {
    const std::lock_guard lock(mMutex);
    return mPrepared;
}

void Buffer::setPrepared(PreparedPicture prepared) {
    const std::lock_guard lock(mMutex);
    mPrepared = std::move(prepared);
}

} // namespace slidora::imaginglib
