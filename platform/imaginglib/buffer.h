#pragma once
// One picture buffer: where its picture comes from (a span of a mapped file), what its header
// says, and the pixels decoded so far. Pixels are decoded at the size the views need, not at
// the full size: a 24-megapixel photo shown in a small window decodes reduced in the DCT
// domain, and is decoded again from its source when a larger view needs more pixels.
//
// Thread-safe: every member may be called from any thread. Decoding runs without the
// buffer's state lock, so queries never wait for a decode; one decode at a time per buffer.

#include "imaging/codecs/image.h"
#include "imaging/codecs/imagedecoder.h"
#include "platform/stub/mappedfile.h"
#include "platform/imaginglib/viewpainter.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace slidora::imaginglib {

/// A snapshot of a buffer's state, as the query operations answer it.
struct BufferInfo {
    int status = IM_STATUS_DEFINED; ///< IM_STATUS_* bits
    int result = 0; ///< IM_OK or the IM_ERROR_* code of the last load
    int width = 0;  ///< of the whole upright picture, not of the decoded pixels
    int height = 0;
    imaging::ImageFormat format = imaging::ImageFormat::Unknown;
    std::string compression;
    std::string fileName;
    int aspectX = 1;
    int aspectY = 1;
};

/// Where a load reads its picture from.
struct PictureLocation {
    std::string path;
    std::int64_t offset = 0;
    bool delimit = false; ///< find the picture's end from its data (else: the rest of the file)
};

class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    /// Maps the file, delimits the picture and reads its header. Pixels are decoded now, at
    /// `sizeHint` (a cover box, see DecodeRequest), when the hint is set or the header does not
    /// tell the size; otherwise they wait for pixelsCovering(). Returns IM_OK or an error
    /// code, which ImGetResult answers too. Replaces whatever the buffer held.
    int load(const PictureLocation& location, const imaging::DecodeRequest& sizeHint);

    /// Decoded pixels of the upright picture whose sides are at least the box's (capped at
    /// the picture's own size; a box side ≤ 0 asks for the full size), decoding from the
    /// source when the pixels at hand are too small. Null when the buffer holds no picture or
    /// decoding failed (the status then has the error bit).
    std::shared_ptr<const imaging::Image> pixelsCovering(int boxWidth, int boxHeight);

    BufferInfo info() const;
    /// The size of the pixels decoded so far (0 × 0 before the first decode).
    imaging::PictureSize decodedSize() const;
    void setAspect(int x, int y);

    /// Scaled pixels made ahead, on the loading thread, for the view the library painted last:
    /// a view that shows this buffer with the same key then only copies them.
    PreparedPicture prepared() const;
    void setPrepared(PreparedPicture prepared);

    /// Drops the pixels and the mapped file (a freed buffer may still be held by a paint).
    void release();

private:
    struct Source {
        std::shared_ptr<const stub::MappedFile> file;
        std::span<const std::uint8_t> bytes;
        std::string name;
    };

    bool pixelsCover(int boxWidth, int boxHeight) const; // needs mMutex
    void decode(const Source& source, std::uint64_t generation, const imaging::DecodeRequest& request);
    void fail(std::uint64_t generation, int status, int result);

    mutable std::mutex mMutex; // guards everything below
    Source mSource;
    std::uint64_t mGeneration = 0; // counts loads, so a decode never stores into a newer load
    BufferInfo mInfo; // what info() answers
    std::shared_ptr<const imaging::Image> mPixels;
    imaging::DecodeRequest mDecodedFor; // the box mPixels were decoded for
    PreparedPicture mPrepared;

    std::mutex mDecodeMutex; // held for a whole load or decode: one at a time per buffer
};

} // namespace slidora::imaginglib
