// sync_test.cpp - recursive locks, auto- and manual-reset events, interlocked counters across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sync.h"

// Checks the locks, events and counters by having one thread hold or signal something while others
// try it, and joins those threads before reading the final results. Locks are taken through
// std::lock_guard or try_lock, and an event's wait takes 0 to poll or -1 to block until it is set.
TEST(CriticalSection, SameThreadTakesItAgainOtherThreadsWait) {
    criticalSection_t cs;
    std::lock_guard<criticalSection_t> outer(cs);
    {
        std::lock_guard<criticalSection_t> inner(cs);  // re-entrant
    }
    // Starts true, so the check passes only if the thread really ran and was refused.
    bool otherGotIt = true;
    // A blocking lock here would never return, since outer is held until after the join.
    std::thread t([&] { otherGotIt = cs.try_lock(); });
    t.join();
    EXPECT_FALSE(otherGotIt);
}

namespace {
// Needs no lock of its own: the second thread in that test asks who holds the section but never
// takes it.
std::vector<bool> turns;  // what the observer heard, on the test's thread
void noteTurn(bool taken) { turns.push_back(taken); }
}  // namespace

TEST(CriticalSection, KnowsItsHolderAndReportsOnlyTheFirstTakeAndTheLastRelease) {
    criticalSection_t cs;
    cs.setObserver(&noteTurn);
    turns.clear();
    EXPECT_FALSE(cs.heldByThisThread());
    {
        std::lock_guard<criticalSection_t> outer(cs);
        EXPECT_TRUE(cs.heldByThisThread());
        {
            std::lock_guard<criticalSection_t> inner(cs);
        }
        EXPECT_TRUE(cs.heldByThisThread()) << "still held by the outer take";
        bool otherSeesItHeld = true;
        std::thread t([&] { otherSeesItHeld = cs.heldByThisThread(); });
        t.join();
        EXPECT_FALSE(otherSeesItHeld);
    }
    EXPECT_FALSE(cs.heldByThisThread());
    ASSERT_TRUE(cs.try_lock());
    cs.unlock();
    cs.setObserver(nullptr);
    // The first true and false come from outer, with nothing for inner; the second pair comes from
    // try_lock and unlock.
    EXPECT_EQ(turns, (std::vector<bool>{true, false, true, false}));
}

TEST(CriticalSection, GuardsACounterSharedByThreads) {
    criticalSection_t cs;
    int counter = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                std::lock_guard<criticalSection_t> a(cs);
                // Releasing this nested take must not free the section while a still holds it.
                std::lock_guard<criticalSection_t> b(cs);
                ++counter;
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(Event, AutoResetLetsOneWaiterThroughPerSet) {
    event_t e(false, false);
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));  // cleared by the wait that took it
    std::atomic<int> woke{0};
    std::thread waiter([&] {
        if (e.wait(-1)) ++woke;
    });
    // May run before the waiter reaches its wait; the event stays set until taken, so the wake-up
    // is not lost.
    e.set();
    waiter.join();
    EXPECT_EQ(woke.load(), 1);
}

TEST(Event, ManualResetStaysSetUntilReset) {
    event_t e(true, true);
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));
    e.reset();
    EXPECT_FALSE(e.wait(0));
    std::vector<std::thread> ts;
    std::atomic<int> woke{0};
    for (int i = 0; i < 3; ++i)
        ts.emplace_back([&] {
            if (e.wait(-1)) ++woke;
        });
    // One set must release all three, including a thread that starts waiting late; otherwise a
    // join would hang.
    e.set();
    for (auto& t : ts) t.join();
    EXPECT_EQ(woke.load(), 3);
}

TEST(Interlocked, IncrementAndDecrementReturnTheNewValue) {
    std::atomic<int> n{0};
    EXPECT_EQ(interlockedIncrement(n), 1);
    EXPECT_EQ(interlockedDecrement(n), 0);
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            // Each round adds a net 1, so 4 threads of 10000 rounds end at 40000 if no update is
            // lost.
            for (int i = 0; i < 10000; ++i) {
                interlockedIncrement(n);
                interlockedDecrement(n);
                interlockedIncrement(n);
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(n.load(), 40000);
}
