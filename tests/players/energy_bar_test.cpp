// energy_bar_test.cpp - the stamina meter on a fake clock: sprint takes behind their gate, the gate after
// a stall, jump takes, regeneration and its catch-up after a long stay in the menus or across the wrap.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/energy_bar.h"
#include "platform/clock.h"

namespace {

class EnergyBar : public ::testing::Test {
protected:
    void SetUp() override {
        clock.now = 5'000'000;  // 5 s
        setClockSource(&clock);
    }
    void TearDown() override { setClockSource(nullptr); }
    fakeClock_t clock;
};

}  // namespace

TEST_F(EnergyBar, SprintTakesAtMostOncePerHundredMilliseconds) {
    energyBar_t bar;
    // One second of frames at 100 per second, sprinting every frame.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(bar.consume(2.5));
        clock.advanceMs(10);
    }
    EXPECT_DOUBLE_EQ(bar.energy, 75) << "ten takes of 2.5";
    bar.regenerate();
    EXPECT_NEAR(bar.energy, 75 + 15 - 0.15, 1e-9) << "regeneration gives 15 a second (the last step not yet due)";
}

TEST_F(EnergyBar, SprintWithTooLittleEnergyFailsAndTakesNothing) {
    struct row_t {
        double energy, amount;
        bool taken;
        double left;
    } rows[] = {{2.5, 2.5, false, 2.5}, {2.6, 2.5, true, 0.1}, {0, 2.5, false, 0}, {100, 2.5, true, 97.5}};
    for (const row_t& r : rows) {
        energyBar_t bar;
        bar.energy = r.energy;
        EXPECT_EQ(bar.consume(r.amount), r.taken) << r.energy;
        EXPECT_NEAR(bar.energy, r.left, 1e-12) << r.energy;
    }
}

TEST_F(EnergyBar, AfterAStallTheSprintGateIsPutAheadInsteadOfAllowingTheMissedTakes) {
    energyBar_t bar;
    EXPECT_TRUE(bar.consume(2.5));
    clock.advanceMs(2000);  // a frame stall of two seconds
    EXPECT_TRUE(bar.consume(2.5));
    EXPECT_DOUBLE_EQ(bar.energy, 95);
    // The gate is now 100 ms ahead: the frames of the next 100 ms take nothing.
    for (int i = 0; i < 9; ++i) {
        clock.advanceMs(10);
        EXPECT_TRUE(bar.consume(2.5));
    }
    EXPECT_DOUBLE_EQ(bar.energy, 95);
    clock.advanceMs(10);
    bar.consume(2.5);
    EXPECT_DOUBLE_EQ(bar.energy, 92.5);
    // A lag under 500 ms keeps the gate's own pace: two takes in a row.
    clock.advanceMs(300);
    bar.consume(2.5);
    bar.consume(2.5);
    EXPECT_DOUBLE_EQ(bar.energy, 87.5);
}

TEST_F(EnergyBar, JumpTakesAPercentOfWhatIsLeft) {
    struct row_t {
        double energy, percent, taken;
    } rows[] = {{80, 10, 8}, {100, 10, 10}, {50, 150, 50}, {50, -5, 0}, {0, 10, 0}};
    for (const row_t& r : rows) {
        energyBar_t bar;
        bar.energy = r.energy;
        EXPECT_DOUBLE_EQ(bar.takePercent(r.percent), r.taken) << r.energy << " " << r.percent;
        EXPECT_DOUBLE_EQ(bar.energy, r.energy - r.taken);
    }
}

TEST_F(EnergyBar, RegenerationCreditsALongAbsenceAtOnceAndStaysRightAcrossTheWrap) {
    struct row_t {
        const char* what;
        int64_t startMs;  // clock when the meter is made
        int64_t awayMs;
        double energy, want;
    } rows[] = {
        {"10 ms is not yet a step", 5000, 10, 50, 50},
        {"11 ms is one step", 5000, 11, 50, 50.15},
        {"a second", 5000, 1000, 50, 50 + 99 * 0.15},
        {"an hour in the menus, capped", 5000, 3'600'000, 0, 100},
        {"across the 32-bit wrap", int64_t(UINT32_MAX) - 500, 1001, 10, 10 + 100 * 0.15},
    };
    for (const row_t& r : rows) {
        clock.now = r.startMs * 1000;
        energyBar_t bar;
        bar.energy = r.energy;
        clock.advanceMs(r.awayMs);
        bar.regenerate();
        EXPECT_NEAR(bar.energy, r.want, 1e-9) << r.what;
        // The stamp has caught up: the next frame adds at most one step.
        clock.advanceMs(10);
        const double before = bar.energy;
        bar.regenerate();
        EXPECT_LE(bar.energy - before, 0.15 + 1e-9) << r.what;
    }
}
