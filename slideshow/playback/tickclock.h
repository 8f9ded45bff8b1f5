#pragma once
// The millisecond tick source of playback and waits; injectable so that they are tested
// without real sleeping.

#include <cstdint>

namespace slidora {

class TickClock {
public:
    virtual ~TickClock() = default;
    /// A 32-bit tick count that may wrap; callers compare signed differences.
    virtual std::int32_t tickCount() = 0;
};

/// The monotonic system clock.
TickClock& systemTickClock();

} // namespace slidora
