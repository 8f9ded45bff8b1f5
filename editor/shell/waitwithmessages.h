#pragma once
// A wait that keeps the user interface alive: window messages are processed while it runs,
// so menu commands, hand-offs and drops can run inside it. It blocks in the event loop (no
// busy polling) and wakes at the deadline or on the next event.

#include <cstdint>

namespace slidora {

/// Millisecond tick source; injectable so waits are tested without real sleeping.
class TickClock {
public:
    virtual ~TickClock() = default;
    /// A 32-bit tick count that may wrap; waits compare signed differences.
    virtual std::int32_t tickCount() = 0;
};

/// The monotonic system clock.
TickClock& systemTickClock();

/// Waits about `ms` milliseconds while processing window messages (at least once, also for
/// ms <= 0). Clears `stopRequested` at the start and ends early when a handler sets it.
void WaitWithMessages(int ms, bool& stopRequested, TickClock& clock = systemTickClock());

} // namespace slidora
