#pragma once
// Prepares items 0 … count − 1 on worker threads ahead of a caller that takes them strictly in
// order: the pictures of a show being opened, the print run's decoded pictures and the
// stand-alone build's PIC streams. At most `window` items are being prepared or wait to be
// taken at any time, so memory stays flat however long the run is, and results come out in
// order whatever order the workers finish in.
//
// Threads: construct, take and destroy on one thread (the caller's). `prepare` runs on the
// worker threads and must touch no state it does not lock itself. Destroying the pool lets each
// worker finish the item in hand, starts no other, and joins the workers. When no thread can be
// started at all, take() prepares the item on the caller's thread instead.
// An exception thrown by `prepare` is rethrown by take() for that item, as std::future does.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace slidora {

template <typename Result>
class OrderedLookAhead {
public:
    using Prepare = std::function<Result(std::size_t index)>;

    /// Starts `workers` threads (at least 1, at most `count`); `window` is at least `workers`.
    OrderedLookAhead(std::size_t count, Prepare prepare, int workers, int window)
        : mCount(count), mPrepare(std::move(prepare)),
          mWindow(std::size_t(std::max({1, workers, window}))) {
        const std::size_t threads = std::min(std::size_t(std::max(1, workers)), mCount);
        mThreads.reserve(threads);
        try {
            for (std::size_t i = 0; i < threads; ++i) mThreads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to spare: the workers already running do the job alone, and with
            // none take() prepares on the caller's thread.
        }
    }

    ~OrderedLookAhead() {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWorkAllowed.notify_all();
        for (std::thread& thread : mThreads) thread.join();
    }

    OrderedLookAhead(const OrderedLookAhead&) = delete;
    OrderedLookAhead& operator=(const OrderedLookAhead&) = delete;

    std::size_t size() const { return mCount; }

    /// Waits for item `index` and hands it over. Taking beyond the next item gives up the
    /// items skipped: they are not started any more and their results are dropped, so they do
    /// not hold the window shut. Past the end, or an item already taken or skipped: nothing.
    std::optional<Result> take(std::size_t index) {
        std::unique_lock lock(mMutex);
        if (index >= mCount || index < mNextToTake) return std::nullopt;
        if (mThreads.empty()) {
            mNextToTake = index + 1;
            lock.unlock();
            return mPrepare(index);
        }
        if (index > mNextToTake) skipTo(index);
        mResultReady.wait(lock, [&] { return mFinished.count(index) != 0; });
        Outcome outcome = std::move(mFinished.at(index));
        mFinished.erase(index);
        mNextToTake = index + 1;
        lock.unlock();
        mWorkAllowed.notify_all();
        if (outcome.error) std::rethrow_exception(outcome.error);
        return std::move(outcome.result);
    }

    /// The item after the last one taken; nothing past the end.
    std::optional<Result> takeNext() {
        std::size_t next = 0;
        {
            std::lock_guard lock(mMutex);
            next = mNextToTake;
        }
        return take(next);
    }

private:
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr error;
    };

    void work() {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mMutex);
                mWorkAllowed.wait(lock, [this] {
                    return mStopping || mNextToStart >= mCount ||
                           mNextToStart < mNextToTake + mWindow;
                });
                if (mStopping || mNextToStart >= mCount) return;
                index = mNextToStart++;
            }
            Outcome outcome;
            try {
                outcome.result.emplace(mPrepare(index));
            } catch (...) {
                outcome.error = std::current_exception();
            }
            {
                std::lock_guard lock(mMutex);
                if (index >= mNextToTake) mFinished.emplace(index, std::move(outcome));
            }
            mResultReady.notify_all();
        }
    }

    /// Called with the mutex held.
    void skipTo(std::size_t index) {
        mNextToTake = index;
        mNextToStart = std::max(mNextToStart, index);
        mFinished.erase(mFinished.begin(), mFinished.lower_bound(index));
        mWorkAllowed.notify_all();
    }

    const std::size_t mCount;
    const Prepare mPrepare;
    const std::size_t mWindow;
    std::mutex mMutex;
    std::condition_variable mWorkAllowed; ///< the window moved, or stop
    std::condition_variable mResultReady;
    std::map<std::size_t, Outcome> mFinished; ///< at most `mWindow` results not yet taken
    std::size_t mNextToStart = 0;
    std::size_t mNextToTake = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads; ///< last, so the workers start on a complete pool
};

} // namespace slidora
