// frame_limiter.h - the frame limiter, the per-frame clock and frameTime.
#pragma once

#include <cstdint>

// Holds the frame rate at a target by sleeping at the end of each frame. Every stamp is
// the low 32 bits of nowMs, compared as unsigned differences (safe across the wrap).
struct frameLimiter_t {
    int framesThisSecond = 0;
    uint32_t frameStart = 0;   // end of the wait before the frame being finished
    uint32_t lastNow = 0;      // when the current frame's work ended
    uint32_t frameEnd = 0;     // when the last wait ended
    uint32_t secondStart = 0;  // start of the counting second, advanced by whole seconds
    double msPerFrame = 0;     // 1000 / fps; 0 when fps is 0 or less: frames run unlimited

    explicit frameLimiter_t(int fps);
    // At the very end of each frame, one after the other, before the buffer swap.
    void countFrame();
    uint32_t waitForNextFrame();
    // The previous frame's whole period in milliseconds.
    int lastFrameMs() const { return int32_t(frameEnd - frameStart); }
};

// Length of the previous frame in seconds, written once at the start of each frame.
extern float frameTime;
// Seconds between the two latest calls of updateFrameClock.
extern float frameClockDelta;

// Reads the clock, updates frameClockDelta, returns the milliseconds read.
int64_t updateFrameClock();
// frameTime for the frame that starts now.
void updateFrameTime(const frameLimiter_t& limiter);
