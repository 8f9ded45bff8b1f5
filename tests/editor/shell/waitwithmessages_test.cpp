#include "editor/shell/waitwithmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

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

TEST(WaitWithMessages, ProcessesMessagesAtLeastOnceEvenForZeroOrNegativeWaits) {
    for (int ms : {0, -20}) {
        FakeClock clock;
        bool ran = false;
        bool stop = true;
        QTimer::singleShot(0, [&] { ran = true; });
        WaitWithMessages(ms, stop, clock);
        EXPECT_TRUE(ran) << ms;
        EXPECT_FALSE(stop) << "the wait clears StopRequested at its start";
    }
}

TEST(WaitWithMessages, EndsAtOnceWhenAHandlerSetsStopRequested) {
    FakeClock clock;
    bool stop = false;
    QTimer::singleShot(0, [&] { stop = true; });
    WaitWithMessages(5000, stop, clock);
    EXPECT_TRUE(stop);
    EXPECT_EQ(clock.now, 0) << "no time had to pass";
}

TEST(WaitWithMessages, EndsWhenTheClockReachesTheDeadline) {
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
    WaitWithMessages(1000, stop, clock);
    EXPECT_GE(clock.now, 1000);
    EXPECT_EQ(handled, 3);
    while (handled < 10) QCoreApplication::processEvents(); // drain the posted ticks
}

TEST(WaitWithMessages, MeasuresAcrossTheTickCountWrapping) {
    FakeClock clock(std::numeric_limits<std::int32_t>::max() - 10);
    bool stop = false;
    QTimer::singleShot(0, [&] { clock.advance(200); });
    WaitWithMessages(100, stop, clock);
    EXPECT_LT(clock.now, 0) << "the clock wrapped";
}

TEST(WaitWithMessages, RealClockWaitsAboutTheGivenTime) {
    bool stop = false;
    QElapsedTimer timer;
    timer.start();
    WaitWithMessages(30, stop);
    EXPECT_GE(timer.elapsed(), 29);
}

} // namespace
} // namespace slidora
