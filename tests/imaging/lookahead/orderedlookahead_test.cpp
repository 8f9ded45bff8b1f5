// The ordered look-ahead pool behind the print run's picture queue and the stand-alone build's
// PIC conversions: results in order whatever order the workers finish in, never more than the
// window started ahead of the caller, and a destructor that waits for the work in hand.

#include "imaging/orderedlookahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace slidora {
namespace {

/// What the workers did, as the test sees it.
class Journal {
public:
    void started(std::size_t index) {
        std::lock_guard lock(mMutex);
        ++mStarted;
        mHighest = std::max(mHighest, index);
        mChanged.notify_all();
    }
    void finished(std::size_t index) {
        std::lock_guard lock(mMutex);
        mFinishOrder.push_back(index);
        mChanged.notify_all();
    }
    /// Waits until `count` items have started; false if that never happens (a guard against
    /// hanging, not a measure of speed).
    bool waitForStarted(std::size_t count) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return mStarted >= count; });
    }
    /// Blocks until item `index` has finished; false after a minute (a hang).
    bool waitForFinished(std::size_t index) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(mFinishOrder.begin(), mFinishOrder.end(), index) !=
                   mFinishOrder.end();
        });
    }
    std::size_t startedCount() {
        std::lock_guard lock(mMutex);
        return mStarted;
    }
    std::size_t highestStarted() {
        std::lock_guard lock(mMutex);
        return mHighest;
    }
    std::vector<std::size_t> finishOrder() {
        std::lock_guard lock(mMutex);
        return mFinishOrder;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mStarted = 0;
    std::size_t mHighest = 0;
    std::vector<std::size_t> mFinishOrder;
};

TEST(OrderedLookAhead, HandsResultsOutInOrderWhenLaterItemsFinishFirst) {
    Journal journal;
    // Item 0 finishes only after items 1 and 2, item 3 only after 4.
    const auto prepare = [&](std::size_t index) {
        journal.started(index);
        if (index == 0) {
            EXPECT_TRUE(journal.waitForFinished(1));
            EXPECT_TRUE(journal.waitForFinished(2));
        }
        if (index == 3) EXPECT_TRUE(journal.waitForFinished(4));
        journal.finished(index);
        return "item " + std::to_string(index);
    };
    OrderedLookAhead<std::string> pool(6, prepare, 3, 3);
    std::vector<std::string> taken;
    while (auto item = pool.takeNext()) taken.push_back(*item);

    EXPECT_EQ(taken, (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3", "item 4",
                                               "item 5"}));
    const auto order = journal.finishOrder();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_NE(order.front(), 0u); // the workers really did finish out of order
}

// Before each take the caller lets the pool run as far ahead as it will; no item may start
// `window` or more places ahead of the items handed over.
TEST(OrderedLookAhead, NeverStartsMoreThanTheWindowAheadOfTheCaller) {
    constexpr std::size_t count = 40;
    constexpr int workers = 2;
    constexpr int window = 3;
    Journal journal;
    std::atomic<std::size_t> handedOver{0}; // counted before each take, so it never lags
    std::atomic<std::size_t> furthestAhead{0};
    const auto prepare = [&](std::size_t index) {
        const std::size_t ahead = index + 1 - handedOver.load();
        std::size_t seen = furthestAhead.load();
        while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
        }
        journal.started(index);
        return int(index);
    };
    OrderedLookAhead<int> pool(count, prepare, workers, window);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(journal.waitForStarted(std::min(count, i + window)))
            << "the pool did not fill its window before item " << i;
        handedOver = i + 1;
        ASSERT_EQ(pool.take(i), std::optional<int>(int(i)));
    }
    EXPECT_EQ(furthestAhead.load(), std::size_t(window));
    EXPECT_EQ(journal.startedCount(), count);
}

// The destructor lets the workers finish the items in hand, starts no more and joins them:
// nothing runs after it returns, and the rest of a long run is never prepared.
TEST(OrderedLookAhead, DestructionWithWorkPendingWaitsForTheItemsInHand) {
    constexpr std::size_t count = 100;
    constexpr int window = 4;
    Journal journal;
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> running{0};
    {
        OrderedLookAhead<std::vector<int>> pool(
            count,
            [&](std::size_t index) {
                ++running;
                journal.started(index);
                // Not forever: a failed assertion below leaves without opening the gate.
                opened.wait_for(std::chrono::seconds(60));
                std::vector<int> result(1000, int(index));
                --running;
                return result;
            },
            2, window);
        EXPECT_TRUE(journal.waitForStarted(2));
        gate.set_value();
    }
    EXPECT_EQ(running.load(), 0);
    EXPECT_LE(journal.startedCount(), std::size_t(window));
    EXPECT_LT(journal.highestStarted(), std::size_t(window));
}

TEST(OrderedLookAhead, AnItemThatThrowsRethrowsWhenTakenAndTheRestFollow) {
    OrderedLookAhead<int> pool(
        3,
        [](std::size_t index) {
            if (index == 1) throw std::runtime_error("picture 1 is broken");
            return int(index);
        },
        2, 2);
    EXPECT_EQ(pool.take(0), std::optional<int>(0));
    try {
        pool.take(1);
        FAIL() << "the exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "picture 1 is broken");
    }
    EXPECT_EQ(pool.take(2), std::optional<int>(2));
    EXPECT_EQ(pool.takeNext(), std::nullopt);
}

// Asking for an item already taken, skipped or past the end gives nothing rather than
// waiting for a result that will never come.
TEST(OrderedLookAhead, ItemsTakenSkippedOrPastTheEndGiveNothing) {
    Journal journal;
    OrderedLookAhead<int> pool(
        8,
        [&](std::size_t index) {
            journal.started(index);
            return int(index) * 10;
        },
        2, 2);
    EXPECT_EQ(pool.take(0), std::optional<int>(0));
    EXPECT_EQ(pool.take(0), std::nullopt);
    EXPECT_EQ(pool.take(5), std::optional<int>(50)); // 1 to 4 are given up
    EXPECT_EQ(pool.take(3), std::nullopt);
    EXPECT_EQ(pool.takeNext(), std::optional<int>(60));
    EXPECT_EQ(pool.take(8), std::nullopt);
    EXPECT_EQ(pool.take(7), std::optional<int>(70));
    EXPECT_EQ(pool.takeNext(), std::nullopt);

    OrderedLookAhead<int> empty(0, [](std::size_t) { return 1; }, 4, 4);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.takeNext(), std::nullopt);
}

} // namespace
} // namespace slidora
