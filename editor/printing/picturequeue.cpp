#include "editor/printing/picturequeue.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace slidora {

PictureQueue::PictureQueue(int count, Prepare prepare, int lookAhead)
    : mCount(std::max(0, count)), mPrepare(std::move(prepare)), mLookAhead(std::max(1, lookAhead)) {
    fill();
}

PictureQueue::~PictureQueue() {
    for (auto& pending : mPending)
        if (pending.valid())
            pending.wait();
}

int PictureQueue::defaultLookAhead() {
    // One decode per core, plus one ready so the drawing thread never waits between cells.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(cores) + 1;
}

void PictureQueue::fill() {
    while (mNextToStart < mCount && int(mPending.size()) < mLookAhead) {
        const int index = mNextToStart++;
        const Prepare& prepare = mPrepare;
        auto task = [&prepare, index]() -> PreparedPicture {
            // A decoder's exception must not cross the thread boundary as a crash.
            try {
                return prepare(index);
            } catch (const std::exception& e) {
                return {false, 0, 0, {}, QString::fromLocal8Bit(e.what())};
            } catch (...) {
                return {false, 0, 0, {}, QStringLiteral("the picture could not be read")};
            }
        };
        try {
            mPending.push_back(std::async(std::launch::async, task));
        } catch (const std::system_error&) {
            // No thread to spare: decode on this thread when the picture is taken.
            mPending.push_back(std::async(std::launch::deferred, task));
        }
    }
}

PreparedPicture PictureQueue::takeNext() {
    if (mPending.empty())
        return {};
    PreparedPicture picture = mPending.front().get();
    mPending.pop_front();
    fill();
    return picture;
}

} // namespace slidora
