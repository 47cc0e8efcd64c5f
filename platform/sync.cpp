// sync.cpp - the event's wait, set and reset over a mutex and a condition variable.
#include "platform/sync.h"

void event_t::set() {
    {
        std::lock_guard<std::mutex> lock(m);
        signalled = true;
    }
    if (manual) cv.notify_all();
    else cv.notify_one();
}

void event_t::reset() {
    std::lock_guard<std::mutex> lock(m);
    signalled = false;
}

bool event_t::wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m);
    auto ready = [this] { return signalled; };
    if (timeoutMs < 0) cv.wait(lock, ready);
    else if (!cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return false;
    if (!manual) signalled = false;
    return true;
}
