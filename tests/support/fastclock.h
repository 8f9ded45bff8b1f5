#pragma once
// A tick clock for tests whose every reading lies far past the one before, so that a
// waitWithMessages ends after one pass of messages.

#include "editor/shell/waitwithmessages.h"

#include <cstdint>

namespace slidora::test {

class FastClock : public TickClock {
public:
    std::int32_t tickCount() override {
        // Unsigned steps: the count wraps as a real tick count does, without overflow.
        mNow += 100000;
        return static_cast<std::int32_t>(mNow);
    }

private:
    std::uint32_t mNow = 0;
};

} // namespace slidora::test
