#pragma once
// The table of buffers by id. Ids are handed out counting up from 1 and never reused in a
// process run, so a stale id can only name a freed buffer, never someone else's.
// Thread-safe: one mutex guards the table and is never held while a buffer decodes.

#include "platform/imaginglib/buffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace slidora::imaginglib {

class BufferStore {
public:
    /// A new buffer's id, or 0 when ids ran out.
    std::int32_t create();

    /// The buffer, or null for an id that was never handed out or was freed. The caller may
    /// keep using it after it is freed: freeing only drops the table's reference.
    std::shared_ptr<Buffer> find(std::int32_t id) const;

    /// Releases the buffer's pixels and forgets the id; false when the id is unknown.
    bool remove(std::int32_t id);

    /// Releases every buffer; ids handed out stay used up.
    void clear();

private:
    mutable std::mutex mMutex;
    std::map<std::int32_t, std::shared_ptr<Buffer>> mBuffers;
    std::int32_t mLastId = 0;
};

} // namespace slidora::imaginglib
