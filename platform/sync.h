// sync.h - critical sections (recursive locks), events and interlocked counters.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A re-entrant lock: the thread that holds it may take it again. Usable with
// std::lock_guard and std::unique_lock. It knows which thread holds it, and an observer, when
// one is set, hears every first take (true, once held) and every last release (false, still
// held) on the thread that takes it; takes again by the holder are not reported.
class criticalSection_t {
public:
    using observer_t = void (*)(bool taken);
    void lock() {
        m.lock();
        noteTaken();
    }
    void unlock() {
        noteReleasing();
        m.unlock();
    }
    bool try_lock() {
        if (!m.try_lock()) return false;
        noteTaken();
        return true;
    }
    bool heldByThisThread() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    void setObserver(observer_t o) { observer.store(o); }

private:
    void noteTaken() {
        if (depth++ != 0) return;
        owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        if (observer_t o = observer.load()) o(true);
    }
    void noteReleasing() {
        if (--depth != 0) return;
        if (observer_t o = observer.load()) o(false);
        owner.store(std::thread::id(), std::memory_order_relaxed);
    }
    std::recursive_mutex m;
    int depth = 0;  // takes by the holder; touched only while held
    std::atomic<std::thread::id> owner{};
    std::atomic<observer_t> observer{nullptr};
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
