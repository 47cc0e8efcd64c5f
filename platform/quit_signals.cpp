// quit_signals.cpp - async-signal-safe handlers that only store into a lock-free atomic.
#include "platform/quit_signals.h"

#include <atomic>
#include <csignal>

namespace {
// SIGINT and SIGTERM store into one atomic flag, which the program polls and may clear. Relaxed
// order is enough because the flag publishes no other data.
std::atomic<bool> quitFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onQuitSignal(int) { quitFlag.store(true, std::memory_order_relaxed); }
}  // namespace

void installQuitSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Restartable system calls interrupted by these signals resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool quitSignalled() { return quitFlag.load(std::memory_order_relaxed); }
void clearQuitSignal() { quitFlag.store(false, std::memory_order_relaxed); }
