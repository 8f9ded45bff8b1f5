#pragma once
// Converts pictures to PIC on worker threads while the caller takes the results strictly in
// order. At most `window` results (done or in progress) lie ahead of the one the caller takes
// next, so memory stays bounded however long the show is: the workers hold one decoded
// picture each and the finished PIC streams wait in the window (see OrderedLookAhead).
//
// The caller's thread owns the queue; take() must be called for 0, 1, 2, ... in turn.
// Destroying the queue stops the workers after their current picture and joins them.

#include "editor/standalone/exportquality.h"
#include "imaging/orderedlookahead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slidora {

struct PicConversion {
    std::vector<std::uint8_t> bytes; ///< the PIC stream; empty on failure
    std::string error;               ///< why the picture could not be converted
    bool ok() const { return error.empty(); }
};

/// Decodes `path` whole and encodes it as PIC. Never throws; thread-safe.
PicConversion convertToPic(const std::string& path, const PicQuality& quality);

class PicConversionQueue {
public:
    /// Starts `workers` threads (at least 1) over `paths`; `window` is at least `workers`.
    PicConversionQueue(std::vector<std::string> paths, PicQuality quality, int workers,
                       int window);

    std::size_t size() const { return mPaths.size(); }
    /// Waits for picture `index` (the next in order) and hands over its result. Pictures
    /// skipped are given up; one already taken, or past the end, is an error.
    PicConversion take(std::size_t index);

    /// The number of threads a build uses by default: one per processor.
    static int defaultWorkers();

private:
    const std::vector<std::string> mPaths;
    const PicQuality mQuality;
    OrderedLookAhead<PicConversion> mPool; ///< last: its workers read the paths and quality
};

} // namespace slidora
