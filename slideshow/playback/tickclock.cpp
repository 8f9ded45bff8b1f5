/*
 * Counts milliseconds since the one shared clock was first asked for, so ticks start near zero and
 * changes of the wall clock do not move them.
 */
#include "slideshow/playback/tickclock.h"

#include <chrono>

namespace slidora {

namespace {

class SystemTickClock : public TickClock {
public:
    std::int32_t tickCount() override {
        const auto elapsed = std::chrono::steady_clock::now() - mStart;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        // Goes through unsigned so that the count wraps modulo 2^32: after 2147483647 ms, nearly
        // 25 days, comes -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
    }

private:
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

} // namespace

TickClock& systemTickClock() {
    static SystemTickClock clock;
    return clock;
}

} // namespace slidora
