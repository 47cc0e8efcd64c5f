// effects_fixture.h - a fake clock and a fixed random draw for the effect tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/frame_limiter.h"
#include "core/math3d.h"
#include "core/random.h"
#include "platform/clock.h"

class EffectClock : public ::testing::Test {
protected:
    void SetUp() override {
        setClockSource(&clock);
        setAt(100000);
        setGameRandSource([this] { return draw; });
    }
    void TearDown() override {
        setClockSource(nullptr);
        setGameRandSource({});
        frameTime = 0;
    }
    // mediaTime() reads ms from now on.
    void setAt(uint32_t ms) { clock.now = int64_t(ms) * 1000; }
    void advance(uint32_t ms) { clock.advanceMs(ms); }
    uint32_t now() const { return uint32_t(clock.now / 1000); }

    fakeClock_t clock;
    int draw = 16384;  // every random fraction is about 0.5
};

inline void expectNearVec(const vec3_t& a, const vec3_t& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
