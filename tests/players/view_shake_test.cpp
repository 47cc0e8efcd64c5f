// view_shake_test.cpp - the camera shake after a blast and the first-person weapon's walking sway.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/view_model.h"

// Checks the shake as a function of its timer, which updateCameraShake reads first and then
// advances by frameTime. From 1 to 7 the offset is sin(50t) * exp(-(t - 1)) / 5, in radians; from
// 7 on it is 0 and the timer stands still. frameTime is global, so it is saved and put back.
TEST(CameraShake, StartsExpiredThenDampsOverSixSecondsAfterABlast) {
    auto e = std::make_unique<Engine>();
    const float savedFrame = frameTime;
    frameTime = 0.5f;
    // Twenty frames of half a second make ten seconds, longer than a whole shake, so a timer that
    // began too early would show.
    for (int i = 0; i < 20; ++i) {
        e->updateCameraShake();
        EXPECT_EQ(e->shakeOffset, 0) << "no shake before any blast, frame " << i;
    }
    struct row_t {
        float t, offset;
    } rows[] = {
        {1.0f, std::sin(50.0f) / 5},
        {1.5f, std::sin(75.0f) * std::exp(-0.5f) / 5},
        {6.5f, std::sin(325.0f) * std::exp(-5.5f) / 5},
        {7.0f, 0},
        {7.5f, 0},
    };
    for (const row_t& r : rows) {
        e->shakeOffset = 9;
        e->shakeTime = r.t;
        e->updateCameraShake();
        EXPECT_NEAR(e->shakeOffset, r.offset, 1e-6) << "t = " << r.t;
        EXPECT_FLOAT_EQ(e->shakeTime, r.t < 7 ? r.t + 0.5f : r.t) << "the timer stops at 7";
    }
    EXPECT_NEAR(std::sin(50.0f) / 5, -0.0525f, 1e-3);
    frameTime = savedFrame;
}

TEST(ViewModelSway, SwingsInAFlatUFiveTimesFasterRunning) {
    struct row_t {
        double angle;
        float seconds;
        bool running;
        double next;
    } steps[] = {{0, 1, false, 50}, {0, 0.2f, true, 50}, {350, 0.4f, false, 10}, {90, 0, true, 90}};
    // The angle grows by 50 degrees a second walking and 250 running, and wraps at 360: 350 + 0.4
    // * 50 = 370 becomes 10.
    for (const auto& s : steps) EXPECT_NEAR(advanceViewModelSway(s.angle, s.seconds, s.running), s.next, 1e-5);
    struct offset_t {
        double angle;
        float x, z;
    } offsets[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, -1}, {45, 0.7071068f, -0.7071068f}};
    // The expected values follow x = cos(angle) and z = -|sin(angle)|, so 90 and 270 degrees both
    // give the lowest point.
    for (const auto& o : offsets) {
        float x = 9, z = 9;
        viewModelSwayOffset(o.angle, x, z);
        EXPECT_NEAR(x, o.x, 1e-6) << o.angle;
        EXPECT_NEAR(z, o.z, 1e-6) << o.angle << ": never above the rest height";
    }
}
