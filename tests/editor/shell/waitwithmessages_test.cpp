#include "editor/shell/waitwithmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace slidora {
namespace {

/// A clock that only moves when a test moves it.
class FakeClock : public TickClock {
public:
    explicit FakeClock(std::int32_t start = 0) : now(start) {}
    std::int32_t tickCount() override { return now; }
    void advance(std::int32_t ms) {
        now = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) +
                                        static_cast<std::uint32_t>(ms));
    }
    std::int32_t now;
};

/// Posts events one after another, each moving `clock` by `step` ms, until `count` have been
/// handled; records how many had been handled when the wait returned.
class Ticker {
public:
    Ticker(FakeClock& clock, std::int32_t step, int count)
        : mClock(clock), mStep(step), mCount(count) {
        QTimer::singleShot(0, [this] { tick(); });
    }
    ~Ticker() {
        while (mHandled < mCount) QCoreApplication::processEvents(); // drain the posted ticks
    }
    int handledWhenTheWaitEnded() {
        if (mEndedAt < 0) mEndedAt = mHandled;
        return mEndedAt;
    }
    std::function<void(int handled)> onTick;

private:
    void tick() {
        ++mHandled;
        mClock.advance(mStep);
        if (onTick) onTick(mHandled);
        if (mHandled < mCount) QTimer::singleShot(0, [this] { tick(); });
    }
    FakeClock& mClock;
    std::int32_t mStep;
    int mCount;
    int mHandled = 0;
    int mEndedAt = -1;
};

TEST(waitWithMessages, ProcessesMessagesAtLeastOnceEvenForZeroOrNegativeWaits) {
    for (int ms : {0, -20}) {
        FakeClock clock;
        bool ran = false;
        bool stop = true;
        QTimer::singleShot(0, [&] { ran = true; });
        waitWithMessages(ms, stop, clock);
        EXPECT_TRUE(ran) << ms;
        EXPECT_FALSE(stop) << "the wait clears StopRequested at its start";
    }
}

TEST(waitWithMessages, EndsAtOnceWhenAHandlerSetsStopRequested) {
    FakeClock clock;
    bool stop = false;
    // The first event sets the flag; the ticks after it only matter to a wait that ignored
    // it, which they end at the deadline instead of letting it hang.
    Ticker ticker(clock, 10, 1000);
    ticker.onTick = [&](int handled) {
        if (handled == 1) stop = true;
    };
    waitWithMessages(5000, stop, clock);
    EXPECT_TRUE(stop);
    EXPECT_EQ(ticker.handledWhenTheWaitEnded(), 1) << "the wait went on after the flag was set";
}

TEST(waitWithMessages, EndsWhenTheClockReachesTheDeadline) {
    FakeClock clock;
    bool stop = false;
    int handled = 0;
    // Each posted event moves the clock; the wait must return once 1000 ms have passed.
    std::function<void()> tick = [&] {
        ++handled;
        clock.advance(400);
        if (handled < 10) QTimer::singleShot(0, tick);
    };
    QTimer::singleShot(0, tick);
    waitWithMessages(1000, stop, clock);
    EXPECT_GE(clock.now, 1000);
    EXPECT_EQ(handled, 3);
    while (handled < 10) QCoreApplication::processEvents(); // drain the posted ticks
}

TEST(waitWithMessages, MeasuresAcrossTheTickCountWrapping) {
    // 100 ms from just below the largest tick count: the deadline lies past the wrap.
    FakeClock clock(std::numeric_limits<std::int32_t>::max() - 10);
    bool stop = false;
    Ticker ticker(clock, 30, 40);
    ticker.onTick = [&](int handled) {
        if (handled == 40) stop = true; // a wait that never ends is ended here
    };
    waitWithMessages(100, stop, clock);
    // 4 × 30 ms is the first reading at or past 100 ms, and the wait may handle one more
    // event before it looks at the clock again; a wait that compared the ticks without the
    // wrap would end at the first event or never.
    const int handled = ticker.handledWhenTheWaitEnded();
    EXPECT_GE(handled, 4);
    EXPECT_LE(handled, 5);
}

TEST(waitWithMessages, RealClockWaitsAboutTheGivenTime) {
    bool stop = false;
    QElapsedTimer timer;
    timer.start();
    waitWithMessages(30, stop);
    EXPECT_GE(timer.elapsed(), 29);
}

} // namespace
} // namespace slidora
