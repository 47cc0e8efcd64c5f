// frame_trace.h - the frame's step trace (a test hook) and the guard of its playersLock sections.
#pragma once

#include "platform/sync.h"

// While a hook is set, the frame names each step it runs (and Engine::init names "splash" just
// before it swaps the splash picture to the screen), and playersLock says "lock" when the thread
// takes it and "unlock" when it lets it go, whoever takes it: a section, a std::lock_guard or a
// call the frame makes. Only the thread that set the hook is traced; set it before the frames run.
using frameTraceHook_t = void (*)(const char* step);
void setFrameTraceHook(frameTraceHook_t hook);
void traceFrameStep(const char* step);
// The observer of playersLock that puts its takes and releases into the trace (set by the Engine).
void tracePlayersLockTurn(bool taken);

// One section of the frame under playersLock: taken by the constructor, released by the destructor.
class playersSection_t {
public:
    explicit playersSection_t(criticalSection_t& lock);
    ~playersSection_t();
    playersSection_t(const playersSection_t&) = delete;
    playersSection_t& operator=(const playersSection_t&) = delete;

private:
    criticalSection_t& held;
};
