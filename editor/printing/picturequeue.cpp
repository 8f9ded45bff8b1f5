#include "editor/printing/picturequeue.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace slidora {

namespace {

/// A decoder's exception must not cross the thread boundary as a crash: it becomes the
/// picture's error.
OrderedLookAhead<PreparedPicture>::Prepare catchingErrors(PictureQueue::Prepare prepare) {
    return [prepare = std::move(prepare)](std::size_t index) -> PreparedPicture {
        try {
            return prepare(int(index));
        } catch (const std::exception& e) {
            return {false, 0, 0, {}, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            return {false, 0, 0, {}, QStringLiteral("the picture could not be read")};
        }
    };
}

} // namespace

PictureQueue::PictureQueue(int count, Prepare prepare, int lookAhead)
    // As many decodes run at once as may be ahead: the caller's look-ahead is the thread count.
    : mPool(std::size_t(std::max(0, count)), catchingErrors(std::move(prepare)),
            std::max(1, lookAhead), std::max(1, lookAhead)) {}

int PictureQueue::defaultLookAhead() {
    // One decode per core, plus one ready so the drawing thread never waits between cells.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(cores) + 1;
}

PreparedPicture PictureQueue::takeNext() {
    return mPool.takeNext().value_or(PreparedPicture{});
}

} // namespace slidora
