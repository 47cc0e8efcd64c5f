// wait_until.h - waits for a condition another thread or process makes true, up to a deadline that a
// sanitizer build on a busy machine still meets.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls done() until it holds or the deadline passes, pollMs apart (0: as often as the thread runs);
// true when it held.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000, int pollMs = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        if (pollMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        else
            std::this_thread::yield();
    }
    return done();
}
