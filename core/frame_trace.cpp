// frame_trace.cpp - the frame's step trace and its playersLock section guard.
#include "core/frame_trace.h"

namespace {
frameTraceHook_t traceHook = nullptr;
}

void setFrameTraceHook(frameTraceHook_t hook) { traceHook = hook; }

void traceFrameStep(const char* step) {
    if (traceHook) traceHook(step);
}

playersSection_t::playersSection_t(criticalSection_t& lock) : held(lock) {
    held.lock();
    traceFrameStep("lock");
}

playersSection_t::~playersSection_t() {
    traceFrameStep("unlock");
    held.unlock();
}
