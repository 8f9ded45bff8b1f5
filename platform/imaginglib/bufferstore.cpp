/*
 * Keeps shared buffers in a map by id, holding the mutex just for the step on the map, so creating
 * a buffer and dropping its pixels happen outside it.
 */
#include "platform/imaginglib/bufferstore.h"

#include <limits>

namespace slidora::imaginglib {

std::int32_t BufferStore::create() {
    auto buffer = std::make_shared<Buffer>();
    const std::lock_guard lock(mMutex);
    // Checked before the increment, which would overflow; the counter then stays at its maximum,
    // so later calls answer 0 too.
    if (mLastId == std::numeric_limits<std::int32_t>::max()) return 0;
    mBuffers.emplace(++mLastId, std::move(buffer));
    return mLastId;
}

std::shared_ptr<Buffer> BufferStore::find(std::int32_t id) const {
    const std::lock_guard lock(mMutex);
    const auto it = mBuffers.find(id);
    return it == mBuffers.end() ? nullptr : it->second;
}

void BufferStore::clear() {
    std::map<std::int32_t, std::shared_ptr<Buffer>> released;
    {
        const std::lock_guard lock(mMutex);
        released.swap(mBuffers);
    } // the pixels go outside the lock
}

bool BufferStore::remove(std::int32_t id) {
    std::shared_ptr<Buffer> buffer;
    {
        const std::lock_guard lock(mMutex);
        const auto it = mBuffers.find(id);
        if (it == mBuffers.end()) return false;
        // Takes over the table's reference, which keeps the buffer alive past the erase.
        buffer = std::move(it->second);
        mBuffers.erase(it);
    }
    buffer->release(); // outside the table lock: a paint may still hold the buffer
    return true;
}

} // namespace slidora::imaginglib
