// frame_trace.cpp - the frame's step trace and its playersLock section guard.
#include "core/frame_trace.h"

#include <atomic>
#include <thread>

namespace {
// Passes step names to one hook, and only from the thread that set it; steps on other threads are
// dropped.
std::atomic<frameTraceHook_t> traceHook{nullptr};
std::atomic<std::thread::id> tracedThread{};
}  // namespace

void setFrameTraceHook(frameTraceHook_t hook) {
    // The thread is stored before the hook, so a caller that sees a new hook also sees its thread.
    tracedThread.store(hook ? std::this_thread::get_id() : std::thread::id());
    traceHook.store(hook);
}

void traceFrameStep(const char* step) {
    const frameTraceHook_t hook = traceHook.load();
    if (hook && tracedThread.load() == std::this_thread::get_id()) hook(step);
}

void tracePlayersLockTurn(bool taken) { traceFrameStep(taken ? "lock" : "unlock"); }

playersSection_t::playersSection_t(criticalSection_t& lock) : held(lock) { held.lock(); }

playersSection_t::~playersSection_t() { held.unlock(); }
