// hud_test.cpp - the head-up display against the draw recorder: pulses, bars, damage wedges, icons and
// labels, and the breathing slot's rule.
#include <cmath>
#include <string>

#include "core/engine_hud.h"
#include "graphics/hud.h"
#include "recorder_fixture.h"

namespace {

constexpr float PI = 3.14159265f;

// Gives each test a new display, built after the base fixture is set up, and two ways to find a
// recorded call by where or what it drew.
class hudDrawing : public recorderTest {
protected:
    void SetUp() override {
        recorderTest::SetUp();
        hud = std::make_unique<hud_t>();
    }
    std::unique_ptr<hud_t> hud;

    // The recorded quad whose lower-left corner is (x, y).
    const drawCall_t* quadAt(float x, float y) const {
        for (const drawCall_t& c : rec.calls)
            if (c.kind == drawCall_t::quad && c.x[0] == x && c.y[0] == y) return &c;
        return nullptr;
    }
    const drawCall_t* textOf(const std::string& s) const {
        for (const drawCall_t& c : rec.calls)
            if (c.kind == drawCall_t::text && c.str == s) return &c;
        return nullptr;
    }
};

}  // namespace

TEST(hudPulse, anIconWobblesForSevenSecondsAfterItsPulseRestarts) {
    EXPECT_FLOAT_EQ(hudWobble(0), 0);
    // sin(-1) is about -0.841 and exp(0.9) about 2.460, so the wobble is near -2.07. It starts at
    // 0 and swings negative first.
    EXPECT_NEAR(hudWobble(0.1f), std::sin(-1.0f) * std::exp(0.9f), 1e-5);
    EXPECT_NE(hudWobble(6.9f), 0);
    // The end is a cut-off: at 6.9 s there is still a value, from 7 s on there is exactly none.
    EXPECT_FLOAT_EQ(hudWobble(7), 0);
    EXPECT_FLOAT_EQ(hudWobble(29), 0);
}

TEST_F(hudDrawing, picturesKeepTheirOwnSizesAndTheStripIsPadded) {
    EXPECT_EQ(hud->vie.width, 48);
    EXPECT_EQ(hud->ammo.width, 32);
    EXPECT_EQ(hud->strip.width, 450);  // padded to 512 for the upload; the sizes are the picture's
    // The array counts from 0, so this is the icon of grade 10.
    EXPECT_EQ(hud->grades[9].height, 64);
}

TEST_F(hudDrawing, pulsesGrowUpToThirtyAndIndicatorsLeaveTenSecondsAfterEach) {
    // The limit is tested before adding. 29.5 is still under 30 and grows to 30.5, and from then
    // on the pulse stays put.
    hud->gradePulse = 29.5f;
    hud->update(1);
    EXPECT_FLOAT_EQ(hud->playersPulse, 1);
    EXPECT_FLOAT_EQ(hud->gradePulse, 30.5f);
    hud->update(1);
    EXPECT_FLOAT_EQ(hud->gradePulse, 30.5f) << "stopped past 30";

    hud->damagePulse = 12;
    hud->addDamageIndicator(0.5f);
    // A new hit restarts the health icon's pulse, whatever it had reached.
    EXPECT_FLOAT_EQ(hud->damagePulse, 0);
    hud->update(1);
    // The first indicator began at 0 and this one a second later, so they run out at 10 and 11 s.
    hud->addDamageIndicator(1.5f);
    float t = 1;
    std::vector<std::pair<float, size_t>> left;  // (time since the first, indicators left)
    while (t < 12) {
        // Steps of 0.25 are exact in binary, so the times compared below carry no rounding error.
        hud->update(0.25f);
        t += 0.25f;
        left.push_back({t, hud->damageIndicators.size()});
    }
    for (const auto& [time, count] : left) {
        // An indicator with exactly no time left is still there: both are present at 10 s, and the
        // first is gone at 10.25 s.
        const size_t expected = time <= 10 ? 2 : time <= 11 ? 1 : 0;
        EXPECT_EQ(count, expected) << "at " << time << " s";
    }
}

TEST_F(hudDrawing, anExpiredIndicatorBehindALiveOneWaitsItsTurnAndABurstIsCapped) {
    // The entries are angle, then seconds remaining. After one second the second entry has
    // expired, but removal works from the front and the first still has four seconds, so both
    // stay.
    hud->damageIndicators.push_back({0, 5});
    hud->damageIndicators.push_back({0, 0.5f});
    hud->update(1);
    EXPECT_EQ(hud->damageIndicators.size(), 2u);
    for (int i = 0; i < 100; ++i) hud->addDamageIndicator(float(i));
    // At the cap the oldest make room. Of the angles 0 to 99 the last MAX_INDICATORS remain, so
    // the front one is 100 - MAX_INDICATORS.
    ASSERT_EQ(hud->damageIndicators.size(), hud_t::MAX_INDICATORS);
    EXPECT_FLOAT_EQ(hud->damageIndicators.back().angle, 99);
    EXPECT_FLOAT_EQ(hud->damageIndicators.front().angle, float(100 - hud_t::MAX_INDICATORS));
}

TEST_F(hudDrawing, healthAndEnergyBarsAndTheirLabels) {
    struct row_t {
        int health, energy;
        // Both bars start at x = 180 and are 150 long when full. Health 40 ends at 180 + 150 * 0.4
        // = 240, energy 10 at 195. Health -20 counts as 0, in the bar and in the label.
        float healthEnd, energyEnd;
        const char* label;
    } rows[] = {{100, 100, 330, 330, "vie: 100"}, {40, 10, 240, 195, "vie: 40"}, {-20, 0, 180, 180, "vie: 0"}};
    for (const row_t& r : rows) {
        rec.calls.clear();
        hud->draw(12, 30, r.health, r.energy, 3, "AK-47", 0);
        const drawCall_t* health = quadAt(180, 36);
        const drawCall_t* energy = quadAt(180, 56);
        ASSERT_TRUE(health && energy) << r.label;
        EXPECT_FLOAT_EQ(health->x[1], r.healthEnd) << r.label;
        EXPECT_FLOAT_EQ(health->y[2], 46) << r.label;
        EXPECT_EQ(health->colour[0], 1) << r.label;
        EXPECT_EQ(health->colour[2], 0) << r.label;
        EXPECT_FLOAT_EQ(energy->x[1], r.energyEnd) << r.label;
        EXPECT_EQ(energy->colour[2], 1) << r.label;
        const drawCall_t* label = textOf(r.label);
        ASSERT_TRUE(label) << r.label;
        EXPECT_EQ(label->x[0], 190);
        EXPECT_EQ(label->y[0], 37);
        // Blending is off by the time the label is drawn.
        EXPECT_FALSE(label->blend);
    }
    ASSERT_TRUE(textOf("energie"));
    const drawCall_t* count = textOf("3");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->x[0], 16);
    EXPECT_EQ(count->y[0], 51);
    // The strip: 450 of the padded 512 columns.
    const drawCall_t* strip = quadAt(0, 16);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->x[2], 450);
    EXPECT_EQ(strip->y[2], 80);
    // 450 / 512, which a float holds exactly. Sampling up to 1 would draw the padding columns as
    // well.
    EXPECT_FLOAT_EQ(strip->uv[2], 0.87890625f);
}

TEST_F(hudDrawing, aDamageWedgePointsFromTheShooterAgainstTheLookAngle) {
    struct row_t {
        const char* what;
        float angle, look;
        // The direction is (-sin, cos) of the shot's angle less the look angle. A shot at PI / 2
        // points left when looking along 0, and straight up once the look angle is PI / 2 too.
        float dx, dy;  // the wedge's middle direction from the health icon
    } rows[] = {
        {"ahead", 0, 0, 0, 1},
        {"from the left", PI / 2, 0, -1, 0},
        {"behind", PI, 0, 0, -1},
        {"from the right", -PI / 2, 0, 1, 0},
        {"looking along the shot", PI / 2, PI / 2, 0, 1},
    };
    for (const row_t& r : rows) {
        rec.calls.clear();
        hud->damageIndicators.clear();
        hud->addDamageIndicator(r.angle);
        // Half of the ten seconds remain, which gives the opacity of 0.5 expected below.
        hud->damageIndicators.back().remaining = 5;
        hud->draw(0, 0, 100, 100, 1, "", r.look);
        const auto wedges = rec.triangles();
        ASSERT_EQ(wedges.size(), 1u) << r.what;
        const drawCall_t& w = wedges[0];
        EXPECT_FLOAT_EQ(w.x[0], 155) << r.what;
        EXPECT_FLOAT_EQ(w.y[0], 48) << r.what;
        // The wedge's tip is the health icon's centre, (155, 48). The middle of its outer edge,
        // taken from there, gives the direction.
        const float mx = (w.x[1] + w.x[2]) / 2 - 155, my = (w.y[1] + w.y[2]) / 2 - 48;
        const float len = std::hypot(mx, my);
        // The outer corners lie 28 from the tip, each PI / 8 off the middle, so the wedge opens 45
        // degrees and its outer edge is 28 * cos(PI / 8), about 25.9, away.
        EXPECT_NEAR(len, 28 * std::cos(PI / 8), 1e-3) << r.what;
        EXPECT_NEAR(mx / len, r.dx, 1e-4) << r.what;
        EXPECT_NEAR(my / len, r.dy, 1e-4) << r.what;
        EXPECT_NEAR(std::hypot(w.x[1] - 155, w.y[1] - 48), 28, 1e-3) << r.what;
        EXPECT_FLOAT_EQ(w.colour[3], 0.5f) << r.what;
        EXPECT_EQ(w.colour[2], 0) << r.what;
    }
}

TEST_F(hudDrawing, iconsWobbleWithTheirPulsesAndTheHealthIconFlashesRed) {
    // 30 is past the seven seconds of wobble, so all three icons are at rest.
    hud->damagePulse = hud->playersPulse = hud->gradePulse = 30;
    hud->draw(0, 0, 100, 100, 1, "", 0);
    // A still 48 x 48 icon with divisor 3 spans 16 pixels each way; the 64 x 64 grade with 5, 12.8.
    const drawCall_t* health = quadAt(155 - 16, 48 - 16);
    const drawCall_t* players = quadAt(35 - 16, 48 - 16);
    const drawCall_t* grade = quadAt(95 - 12.8f, 48 - 12.8f);
    ASSERT_TRUE(health && players && grade);
    EXPECT_EQ(health->colour[1], 1);
    EXPECT_EQ(health->uv[4], 1);

    rec.calls.clear();
    hud->damagePulse = 0.1f;
    hud->draw(0, 0, 100, 100, 1, "", 0);
    const float w = hudWobble(0.1f);
    ASSERT_LT(w, 0);
    // Half the wobble is added to the divisor. With -2.07 it falls from 3 to about 1.97, so the
    // icon reaches about 24.4 pixels each way instead of 16.
    const float half = 48 / (3 + w / 2);
    health = quadAt(155 - half, 48 - half);
    ASSERT_TRUE(health);
    EXPECT_FLOAT_EQ(health->colour[0], 1);
    // Green and blue fall to about -1.07 while red stays at 1. The recorder keeps the numbers as
    // passed, without the clamping OpenGL does.
    EXPECT_FLOAT_EQ(health->colour[1], 1 + w);
    EXPECT_FLOAT_EQ(health->colour[2], 1 + w);
}

TEST_F(hudDrawing, theAmmunitionIconFollowsTheWeaponName) {
    struct row_t {
        const char* weapon;
        // A pointer to the member lets the test compare addresses, so two icons of equal size or
        // content cannot be mistaken for each other.
        const picture_t hud_t::*icon;
    } rows[] = {{"plasma", &hud_t::missile}, {"c4", &hud_t::lazer1},   {"grenade", &hud_t::ammog},
                {"fumigene", &hud_t::smoke2}, {"AK-47", &hud_t::ammo}, {"Grenade", &hud_t::ammo},
                {"", &hud_t::ammo}};
    // Names match by exact case: "grenade" has its own icon, while "Grenade" gets the ordinary
    // one, like any name outside the list.
    for (const row_t& r : rows) EXPECT_EQ(&hud->ammoIconFor(r.weapon), &(hud.get()->*r.icon)) << r.weapon;
    EXPECT_EQ(&hud->ammoIconFor(nullptr), &hud->ammo);
}

TEST_F(hudDrawing, aGradeIdOutsideTheTenIconsKeepsTheOneShown) {
    // The rows depend on their order. The first sets 3, and the next three ids are refused and
    // leave that 3; 10 and 1 are the ends of the valid range.
    const int rows[][2] = {{3, 3}, {0, 3}, {11, 3}, {-5, 3}, {10, 10}, {1, 1}};
    hud->gradeIcon = 7;
    for (const auto& r : rows) {
        hud->setGradeIcon(r[0]);
        EXPECT_EQ(hud->gradeIcon, r[1]) << r[0];
    }
}

TEST(hudBreathing, theBreathingSlotFollowsTheEnergyAndTheVolume) {
    struct row_t {
        double energy, volume;
        double expected;
        // Restart depends on the energy alone, below 50. At volume 0 the slot is silent but still
        // restarts.
        bool restart;
    } rows[] = {{50, 100, 0, false}, {0, 100, 100, true}, {25, 100, 50, true},  {25, 50, 25, true},
                {100, 100, 0, false}, {49, 100, 2, true}, {0, 150, 100, true}, {10, 0, 0, true}};
    for (const row_t& r : rows) {
        // The volume is twice the energy missing below 50, scaled by the setting: energy 25 at 50%
        // gives (50 - 25) * 2 * 0.5 = 25. The result stays between 0 and 100, even for a setting
        // of 150.
        const breathing_t b = breathingFor(r.energy, r.volume);
        EXPECT_DOUBLE_EQ(b.volume, r.expected) << r.energy << " at " << r.volume;
        EXPECT_EQ(b.restart, r.restart) << r.energy;
    }
}
