#include "editor/shell/waitwithmessages.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace slidora {

namespace {

std::int32_t elapsedSince(TickClock& clock, std::int32_t t0) {
    // Signed 32-bit difference, so a wrapping tick count still measures correctly.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(clock.tickCount()) -
                                     static_cast<std::uint32_t>(t0));
}

} // namespace

void waitWithMessages(int ms, bool& stopRequested, TickClock& clock) {
    const std::int32_t t0 = clock.tickCount();
    stopRequested = false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const std::int32_t elapsed = elapsedSince(clock, t0);
        if (stopRequested || elapsed >= ms) return;
        // Sleep in the event loop until the deadline or the next event, whichever is first.
        wake.start(std::max(1, ms - elapsed));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake.stop();
    }
}

} // namespace slidora
