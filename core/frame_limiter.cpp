// frame_limiter.cpp - sleeping to the target rate, counted over whole seconds; the frame clocks.
#include "core/frame_limiter.h"

#include "platform/clock.h"

float frameTime = 0.0f;
float frameClockDelta = 0.0f;

namespace {
uint32_t lastFrameClockMs = 0;
bool frameClockStarted = false;
uint32_t nowStamp() { return static_cast<uint32_t>(nowMs()); }
}  // namespace

frameLimiter_t::frameLimiter_t(int fps) {
    uint32_t now = nowStamp();
    frameStart = lastNow = frameEnd = secondStart = now;
    msPerFrame = fps > 0 ? 1000.0 / double(fps) : 0.0;
}

void frameLimiter_t::countFrame() {
    frameStart = frameEnd;
    lastNow = nowStamp();
    uint32_t elapsed = lastNow - secondStart;
    if (elapsed >= 1000) {
        secondStart += 1000 * (elapsed / 1000);
        framesThisSecond = 0;
    }
    ++framesThisSecond;
}

uint32_t frameLimiter_t::waitForNextFrame() {
    if (msPerFrame > 0) {
        int ahead = int(framesThisSecond * msPerFrame - double(uint32_t(lastNow - secondStart)));
        int wait = int(ahead + msPerFrame) + int32_t(frameStart - lastNow);
        if (wait > 0) sleepMs(wait);
    }
    frameEnd = nowStamp();
    return frameEnd;
}

int64_t updateFrameClock() {
    // The difference is taken on the millisecond stamps, not on their values in float
    // seconds, which lose whole milliseconds once the clock is a few hours old.
    int64_t ms = nowMs();
    uint32_t stamp = uint32_t(ms);
    frameClockDelta = frameClockStarted ? float(uint32_t(stamp - lastFrameClockMs)) / 1000.0f : float(stamp) / 1000.0f;
    lastFrameClockMs = stamp;
    frameClockStarted = true;
    return ms;
}

void updateFrameTime(const frameLimiter_t& limiter) { frameTime = float(limiter.lastFrameMs() / 1000.0); }
