#include "editor/standalone/picconversionqueue.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace slidora {

PicConversion convertToPic(const std::string& path, const PicQuality& quality) {
    PicConversion result;
    try {
        // A pipe or device under a picture's name would block the reader for good.
        std::error_code ec;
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
        result.bytes.clear();
        result.error = e.what();
    }
    return result;
}

PicConversionQueue::PicConversionQueue(std::vector<std::string> paths, PicQuality quality,
                                       int workers, int window)
    : mPaths(std::move(paths)), mQuality(quality),
      mWindow(static_cast<std::size_t>(std::max({1, workers, window}))),
      mResults(mPaths.size()) {
    const int threads = std::clamp<int>(workers, 1, std::max<int>(1, int(mPaths.size())));
    if (mPaths.empty()) return;
    mThreads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { work(); });
}

PicConversionQueue::~PicConversionQueue() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWorkAllowed.notify_all();
    for (std::thread& t : mThreads) t.join();
}

int PicConversionQueue::defaultWorkers() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void PicConversionQueue::work() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mMutex);
            mWorkAllowed.wait(lock, [this] {
                return mStopping || mNextToStart >= mPaths.size() ||
                       mNextToStart < mNextToTake + mWindow;
            });
            if (mStopping || mNextToStart >= mPaths.size()) return;
            index = mNextToStart++;
        }
        PicConversion result = convertToPic(mPaths[index], mQuality);
        {
            std::lock_guard lock(mMutex);
            mResults[index] = std::move(result);
        }
        mResultReady.notify_all();
    }
}

PicConversion PicConversionQueue::take(std::size_t index) {
    std::unique_lock lock(mMutex);
    if (index >= mResults.size()) return {{}, "no such picture"};
    if (index > mNextToTake) { // pictures skipped by the caller must not hold the window shut
        mNextToTake = index;
        mWorkAllowed.notify_all();
    }
    mResultReady.wait(lock, [&] { return mResults[index].has_value(); });
    PicConversion result = std::move(*mResults[index]);
    mResults[index].reset();
    mNextToTake = std::max(mNextToTake, index + 1);
    lock.unlock();
    mWorkAllowed.notify_all();
    return result;
}

} // namespace slidora
