// frame_limiter_test.cpp - the frame limiter, frameTime and the frame clock on a fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/frame_limiter.h"
#include "platform/clock.h"

namespace {
class FakeClock : public ::testing::Test {
protected:
    void SetUp() override { setClockSource(&clock); }
    void TearDown() override { setClockSource(nullptr); }
    fakeClock_t clock;
};

struct run_t {
    std::vector<int> periodsMs;  // frameTime of each frame, in ms
    int64_t sleptMs = 0;
};

// Runs frames of a fixed amount of work, the way the frame calls the limiter.
run_t runFrames(fakeClock_t& clock, frameLimiter_t& limiter, int frames, int workMs) {
    run_t r;
    int64_t sleptBefore = clock.slept;
    for (int i = 0; i < frames; ++i) {
        updateFrameTime(limiter);
        r.periodsMs.push_back(int(frameTime * 1000.0f + 0.5f));
        clock.advanceMs(workMs);
        limiter.countFrame();
        limiter.waitForNextFrame();
    }
    r.sleptMs = (clock.slept - sleptBefore) / 1000;
    return r;
}

double meanPeriodAfter(const run_t& r, size_t skip) {
    double sum = 0;
    for (size_t i = skip; i < r.periodsMs.size(); ++i) sum += r.periodsMs[i];
    return sum / double(r.periodsMs.size() - skip);
}
}  // namespace

TEST_F(FakeClock, LimiterHoldsTheRate) {
    const int64_t beforeWrap = (int64_t(1) << 32) - 700;  // the 32-bit stamps wrap during the run
    const struct {
        const char* name;
        int fps;
        int workMs;
        int64_t startMs;
        double period;      // expected mean frame period in ms
        int64_t maxSleptMs; // -1: must sleep
    } cases[] = {
        {"60 fps, 5 ms of work", 60, 5, 1000000, 1000.0 / 60, -1},
        {"144 fps, 2 ms of work", 144, 2, 1000000, 1000.0 / 144, -1},
        // A late frame does not wait; only the first frame of a counting second may wait
        // up to 3 ms, when it starts right on the second.
        {"60 fps, 30 ms of work: no sleep", 60, 30, 1000000, 30, 3 * 8},
        {"60 fps across the 32-bit wrap", 60, 5, beforeWrap, 1000.0 / 60, -1},
        {"fps 0 runs unlimited", 0, 3, 1000000, 3, 0},
        {"negative fps runs unlimited", -30, 3, beforeWrap, 3, 0},
    };
    for (const auto& k : cases) {
        clock.now = k.startMs * 1000;
        frameLimiter_t limiter(k.fps);
        run_t r = runFrames(clock, limiter, 240, k.workMs);
        EXPECT_NEAR(meanPeriodAfter(r, 10), k.period, 0.5) << k.name;
        if (k.maxSleptMs < 0) EXPECT_GT(r.sleptMs, 0) << k.name;
        else EXPECT_LE(r.sleptMs, k.maxSleptMs) << k.name;
        for (size_t i = 2; i < r.periodsMs.size(); ++i)
            ASSERT_LE(r.periodsMs[i], k.workMs + 1000 / (k.fps > 0 ? k.fps : 1000) + 2) << k.name << " frame " << i;
    }
}

TEST_F(FakeClock, FiveMsFrameSleepsToTheSixtiethOfASecond) {
    clock.now = 5000 * 1000;
    frameLimiter_t limiter(60);
    runFrames(clock, limiter, 30, 5);
    int64_t slept = clock.slept;
    runFrames(clock, limiter, 1, 5);
    int sleep = int((clock.slept - slept) / 1000);
    EXPECT_GE(sleep, 11);
    EXPECT_LE(sleep, 12);
}

// A second that starts shortly before the 32-bit stamps wrap ends 1,000 ms after it began: the
// count restarts on the first frame past it, never at once and never not at all.
TEST_F(FakeClock, CountingSecondAcrossTheWrapLastsOneThousandMs) {
    const int64_t startMs = (int64_t(1) << 32) - 300;
    clock.now = startMs * 1000;
    frameLimiter_t limiter(60);
    const uint32_t start = limiter.secondStart;
    int counted = 0;
    int restarts = 0;
    for (int frame = 0; frame < 200; ++frame) {  // a little over three seconds
        clock.advanceMs(5);
        uint32_t before = limiter.secondStart;
        limiter.countFrame();
        uint32_t sinceStart = limiter.lastNow - start;
        ASSERT_EQ(limiter.secondStart - start, 1000 * (sinceStart / 1000)) << "frame " << frame;
        if (limiter.secondStart != before) {
            ++restarts;
            counted = 0;
        }
        ASSERT_EQ(limiter.framesThisSecond, ++counted) << "frame " << frame;
        limiter.waitForNextFrame();
    }
    EXPECT_EQ(restarts, 3);
}

TEST_F(FakeClock, LongPauseRestartsTheCountAtOneOnAWholeSecond) {
    const struct {
        const char* name;
        int64_t startMs;
    } cases[] = {
        {"pause within the 32-bit range", 7000},
        {"pause across the 32-bit wrap", (int64_t(1) << 32) - 1500},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clock.now = k.startMs * 1000;
        frameLimiter_t limiter(60);
        runFrames(clock, limiter, 20, 5);
        uint32_t second = limiter.secondStart;
        clock.advanceMs(3500);
        limiter.countFrame();
        EXPECT_EQ(limiter.framesThisSecond, 1);
        EXPECT_EQ((limiter.secondStart - second) % 1000, 0u);
        EXPECT_LE(limiter.lastNow - limiter.secondStart, 999u);
        EXPECT_GE(limiter.secondStart - second, 3000u);
        // A frame that ran late does not wait.
        int64_t slept = clock.slept;
        limiter.waitForNextFrame();
        EXPECT_EQ(clock.slept, slept);
    }
}

TEST_F(FakeClock, FrameTimeIsZeroThenSpansStartUpThenThePeriod) {
    clock.now = int64_t(1000) * 1000;
    frameLimiter_t limiter(60);  // made with the Engine
    clock.advanceMs(400);        // window creation and init
    updateFrameTime(limiter);
    EXPECT_EQ(frameTime, 0.0f);
    clock.advanceMs(5);
    limiter.countFrame();
    uint32_t end = limiter.waitForNextFrame();
    updateFrameTime(limiter);
    EXPECT_FLOAT_EQ(frameTime, (end - 1000) / 1000.0f);
}

TEST_F(FakeClock, FrameClockDeltaKeepsMillisecondsOnAnOldClock) {
    const int64_t starts[] = {0, int64_t(10) * 24 * 3600 * 1000, (int64_t(1) << 32) - 8};
    for (int64_t start : starts) {
        clock.now = start * 1000;
        updateFrameClock();
        clock.advanceMs(16);
        updateFrameClock();
        EXPECT_NEAR(frameClockDelta, 0.016f, 1e-6) << "clock at " << start << " ms";
    }
}
