// sync.h - critical sections (recursive locks), events and interlocked counters.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// A re-entrant lock: the thread that holds it may take it again. Usable with
// std::lock_guard and std::unique_lock.
class criticalSection_t {
public:
    void lock() { m.lock(); }
    void unlock() { m.unlock(); }
    bool try_lock() { return m.try_lock(); }

private:
    std::recursive_mutex m;
};

// An event a thread waits on until another sets it. An auto-reset event lets one
// waiter through per set and clears itself; a manual-reset event stays set until reset.
class event_t {
public:
    explicit event_t(bool manualReset = false, bool initiallySet = false)
        : manual(manualReset), signalled(initiallySet) {}
    void set();
    void reset();
    // Waits at most timeoutMs (negative: forever); true when the event was set.
    bool wait(int timeoutMs = -1);

private:
    std::mutex m;
    std::condition_variable cv;
    const bool manual;
    bool signalled;
};

// Interlocked counters: the new value is returned, as the game's counters expect.
inline int interlockedIncrement(std::atomic<int>& v) { return v.fetch_add(1) + 1; }
inline int interlockedDecrement(std::atomic<int>& v) { return v.fetch_sub(1) - 1; }
