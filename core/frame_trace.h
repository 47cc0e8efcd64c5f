// frame_trace.h - the frame's step trace (a test hook) and the guard of its playersLock sections.
#pragma once

#include "platform/sync.h"

// While a hook is set, the frame names each step it runs (and Engine::init names "splash" just
// before it swaps the splash picture to the screen), and each playersSection_t says "lock" when
// it takes playersLock and "unlock" when it lets it go. Main thread only; set it before the
// frames run.
using frameTraceHook_t = void (*)(const char* step);
void setFrameTraceHook(frameTraceHook_t hook);
void traceFrameStep(const char* step);

// One section of the frame under playersLock: taken by the constructor, released by the
// destructor, both noted in the trace.
class playersSection_t {
public:
    explicit playersSection_t(criticalSection_t& lock);
    ~playersSection_t();
    playersSection_t(const playersSection_t&) = delete;
    playersSection_t& operator=(const playersSection_t&) = delete;

private:
    criticalSection_t& held;
};
