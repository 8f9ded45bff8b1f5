/*
 * Turns picture files into PIC streams, one result per path, with failures carried as text instead
 * of exceptions. The queue gives each index to the pool, whose workers run convertToPic(), and
 * take() hands the finished results to the caller.
 */
#include "editor/standalone/picconversionqueue.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

namespace slidora {

PicConversion convertToPic(const std::string& path, const PicQuality& quality) {
    PicConversion result;
    try {
        // A pipe or device under a picture's name would block the reader for good.
        std::error_code ec;
        // The error code keeps a missing path from throwing; it ends here as "not a file" too.
        if (!std::filesystem::is_regular_file(path, ec)) {
            result.error = "not a file";
            return result;
        }
        imaging::DecodedPicture picture = imaging::decodeImageFile(path);
        if (!picture.ok()) {
            result.error = picture.result.error.empty() ? "cannot be decoded"
                                                        : picture.result.error;
            return result;
        }
        result.bytes = imaging::encodePic(picture.result.image, quality.luminance,
                                          quality.chrominance, quality.subSampling);
        if (result.bytes.empty()) result.error = "cannot be encoded as PIC";
    } catch (const std::exception& e) { // out of memory for a huge picture, say
        // A failed result must carry no bytes, whatever had been stored before the exception.
        result.bytes.clear();
        result.error = e.what();
    }
    return result;
}

// The pool's size comes from mPaths, because the parameter has already been moved from.
PicConversionQueue::PicConversionQueue(std::vector<std::string> paths, PicQuality quality,
                                       int workers, int window)
    : mPaths(std::move(paths)), mQuality(quality),
      mPool(
          mPaths.size(),
          [this](std::size_t index) { return convertToPic(mPaths[index], mQuality); },
          workers, window) {}

int PicConversionQueue::defaultWorkers() {
    // hardware_concurrency() may return 0 when the number is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

PicConversion PicConversionQueue::take(std::size_t index) {
    // convertToPic never throws, so neither does the pool's take.
    std::optional<PicConversion> result = mPool.take(index);
    if (!result) return {{}, "no such picture"};
    // The dereferenced optional is an lvalue; without the move the whole stream would be copied.
    return std::move(*result);
}

} // namespace slidora
