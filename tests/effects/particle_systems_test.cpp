// particle_systems_test.cpp - what each particle system emits, how its particles move, fade and retire on a
// fake clock, the manager's list, and the clock stamps near the 32-bit wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects_fixture.h"
#include "graphics/effect_time.h"
#include "graphics/particles.h"

namespace {

using ParticleSystems = EffectClock;

// Starts each particle system on a fake clock, steps it and checks copies of its live particles.
// Two kinds of time are at work: lifetimes are stamps compared with the clock, while motion,
// growth and fading use the step passed to update. Tests therefore advance the clock and call
// update separately, and may move one without the other. Systems given to a manager are deleted by
// it, those made directly belong to the test. The draw fixes each random fraction at about 0.5, or
// at 0 where exact numbers are needed.
std::vector<particle_t> liveOf(const pSystem_t& s) {
    std::vector<particle_t> out;
    s.forEachLive([&](const particle_t& p) { out.push_back(p); });
    return out;
}

// An alpha below 0 or a factor below -1 marks a value that differs between the particles of a
// system, and the test skips that check.
struct emissionRow_t {
    const char* what;
    std::function<pSystem_t*()> make;
    vec3_t direction;
    int live;
    float alpha;
    int factor;
};

TEST_F(ParticleSystems, EachKindEmitsItsParticlesWhenStarted) {
    const emissionRow_t rows[] = {
        {"blood burst: 16 of its 50", [] { return new pSystemSimple_t; }, {}, 16, 1, 1},
        {"impact spark", [] { return new pSystemBurst_t; }, {}, 1, 1, 0},
        {"blood hit", [] { return new pSystemBloodImpact_t; }, {}, 1, 1, 0},
        {"debris without direction: 10 fragments", [] { return new pSystemBoom_t; }, {}, 10, 1, 1},
        {"debris along a direction: 10 pairs", [] { return new pSystemBoom_t; }, {0, 0, 1}, 20, -1, 1},
        {"explosion fire: the emitter and 10 flames", [] { return new pSystemTorch_t; }, {}, 11, 1, -2},
        {"smoke puff", [] { return new pSystemSmoke_t; }, {}, 1, 0.3f, 0},
        {"rising smoke", [] { return new pSystemHeSmoke_t; }, {}, 1, 0.7f, -1},
    };
    for (const emissionRow_t& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<pSystem_t> s(row.make());
        s->start({100, 200, 300}, row.direction);
        const auto live = liveOf(*s);
        ASSERT_EQ(int(live.size()), row.live);
        for (const particle_t& p : live) {
            // Each emitted particle needs a real death stamp that still lies ahead, otherwise it
            // would stay for good or vanish in the first step.
            EXPECT_NE(p.deathTime, STAMP_NEVER);
            EXPECT_TRUE(stampRemaining(p.deathTime, now()) > 0);
            if (row.alpha >= 0) {
                EXPECT_FLOAT_EQ(p.alpha, row.alpha);
            }
            if (row.factor >= -1) {
                EXPECT_EQ(p.gravityFactor, row.factor);
            }
            EXPECT_LT(vec3Length(p.position - vec3_t(100, 200, 300)), 40.0f);
        }
    }
}

TEST_F(ParticleSystems, DebrisAlongADirectionPairsSlowSmokeWithFastSparks) {
    pSystemBoom_t s;
    s.start({0, 0, 0}, {1, 0, 0});
    int smoke = 0, sparks = 0;
    for (const particle_t& p : liveOf(s)) {
        // The exact comparison works because no update has run, so the alpha is still the constant
        // it was given.
        if (p.alpha == 0.1f) {
            ++smoke;
            // The random turn must keep the speed at 20. The sparks fly at four times that or
            // more.
            EXPECT_NEAR(vec3Length(p.velocity), 20, 1e-3);  // turned, not stretched
        } else {
            ++sparks;
            EXPECT_FLOAT_EQ(p.alpha, 0.9f);
            EXPECT_EQ(stampRemaining(p.deathTime, now()), 200);
            EXPECT_GT(vec3Length(p.velocity), 20 * 4 - 1e-3);
        }
    }
    EXPECT_EQ(smoke, 10);
    EXPECT_EQ(sparks, 10);
}

// Gravity is applied after the move. In 0.1 s the position goes by 2 * 0.1 * -150 = -30, from -10
// to -40 on each axis, and only then does the z velocity change by -100 * 0.1 to -160. With the
// order reversed, z would end at -42.
TEST_F(ParticleSystems, StepMovesByTwiceTheVelocityAndAppliesGravityByFactor) {
    draw = 0;  // fragments fly at (-150, -150, -150) from origin - 10 on each axis
    pSystemBoom_t s;
    s.start({0, 0, 0}, {});
    ASSERT_TRUE(s.update(0.1f, {0, 0, -100}));
    for (const particle_t& p : liveOf(s)) {
        expectNearVec(p.previousPosition, {-10, -10, -10}, 1e-4f);
        expectNearVec(p.position, {-40, -40, -40}, 1e-3f);
        expectNearVec(p.velocity, {-150, -150, -160}, 1e-3f);
    }
}

TEST_F(ParticleSystems, SmokePuffGrowsAndFeelsATenthOfTheGravity) {
    draw = 0;
    pSystemSmoke_t s;
    s.start({0, 0, 0}, {});
    const particle_t before = liveOf(s).front();
    // A step of a whole second while the clock stands still: the puff grows by 1 but does not age,
    // so it is still there to be looked at.
    s.update(1.0f, {0, 0, -100});
    const particle_t after = liveOf(s).front();
    EXPECT_FLOAT_EQ(after.size, before.size + 1);
    // Its factor is 0: the tenth of the gravity is a tenth of nothing.
    expectNearVec(after.velocity, before.velocity, 1e-5f);
}

// With 400 ms left, a step of 0.1 s takes the alpha from 0.7 to 0.6. With exactly 1000 ms left it
// is not touched, so the limit itself does not fade yet.
TEST_F(ParticleSystems, AlphaFadesDuringTheLastSecondOnly) {
    struct row_t {
        uint32_t waitMs;
        float alphaAfter;
    };
    // Rising smoke with r = 0 lives 1000 ms from its start with alpha 0.7.
    draw = 0;
    const row_t rows[] = {{0, 0.7f}, {600, 0.6f}};  // 1000 ms left: kept; 400 ms left: fades
    for (const row_t& row : rows) {
        pSystemHeSmoke_t s;
        s.start({0, 0, 0}, {});
        // The clock runs on from row to row, which does no harm because each row starts a new
        // system at the current time.
        advance(row.waitMs);
        s.update(0.1f, {});
        EXPECT_NEAR(liveOf(s).front().alpha, row.alphaAfter, 1e-5f) << row.waitMs;
    }
}

// The lifetimes come from the formulas at r = 0.5, for example 300 + 1700 * 0.5 = 1150 ms for the
// puff.
TEST_F(ParticleSystems, EachKindLivesItsLifetimeThenLeavesTheManager) {
    struct row_t {
        const char* what;
        std::function<pSystem_t*()> make;
        vec3_t direction;
        uint32_t lifeMs;  // the longest life with every fraction at about 0.5
    };
    const row_t rows[] = {
        {"blood burst: 500 + 1000 r", [] { return new pSystemSimple_t; }, {}, 1000},
        {"impact spark: 50 + 50 r", [] { return new pSystemBurst_t; }, {}, 75},
        {"blood hit: 200", [] { return new pSystemBloodImpact_t; }, {}, 200},
        {"fragments: 500 + 500 r", [] { return new pSystemBoom_t; }, {}, 750},
        {"debris smoke: 1500 for the first", [] { return new pSystemBoom_t; }, {1, 0, 0}, 1500},
        {"fire: 300 + 300 r", [] { return new pSystemTorch_t; }, {}, 450},
        {"smoke puff: 300 + 1700 r", [] { return new pSystemSmoke_t; }, {}, 1150},
        {"rising smoke: 1000 + 3500 r", [] { return new pSystemHeSmoke_t; }, {}, 2750},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        pParticleManager_t manager(vec3_t(0, 0, -100));
        manager.add(row.make(), {0, 0, 0}, row.direction);
        // Stops 2 ms short and then goes 2 ms past the end, which leaves room for a fraction that
        // is not exactly 0.5.
        advance(row.lifeMs - 2);
        manager.update(0.01f);
        EXPECT_GT(manager.particleCount(), 0) << "alive just before its end";
        advance(4);
        manager.update(0.01f);
        EXPECT_EQ(manager.particleCount(), 0);
        // Retiring the particles and deleting the empty system take two updates, so the system
        // count is checked only after the second.
        manager.update(0.01f);
        EXPECT_EQ(manager.systemCount(), 0u);
    }
}

TEST_F(ParticleSystems, ASystemWhoseParticlesExpiredIsDeletedByTheNextUpdate) {
    pParticleManager_t manager;
    manager.add(new pSystemBurst_t, {0, 0, 0}, {});
    advance(200);  // the spark's 50 to 100 ms are over
    manager.update(0.01f);
    EXPECT_EQ(manager.systemCount(), 1u) << "still reported alive by the step that retired its particles";
    EXPECT_EQ(manager.particleCount(), 0);
    manager.update(0.01f);
    EXPECT_EQ(manager.systemCount(), 0u);
}

TEST_F(ParticleSystems, AddingASystemEndsTheTorchsEmitterButNotItsFlames) {
    pParticleManager_t manager;
    // The pointer is kept only to look inside. The manager deletes the torch, so it may be used
    // only while the system is still in its list.
    auto* torch = new pSystemTorch_t;
    manager.add(torch, {0, 0, 0}, {});
    ASSERT_NE(torch->emitter, nullptr);
    manager.add(new pSystemSmoke_t, {0, 0, 0}, {});
    // Flames live at least 300 ms, so 1 ms cannot retire them, and the drop from 11 particles to
    // 10 is the emitter alone.
    advance(1);
    manager.update(0.001f);
    EXPECT_EQ(torch->emitter, nullptr);
    EXPECT_EQ(torch->liveCount(), 10);
}

TEST_F(ParticleSystems, ManagerTexturesByKindAndIgnoresANullSystem) {
    pParticleManager_t manager;
    for (int t = 0; t < PSYSTEM_TYPE_COUNT; ++t) manager.texture[t] = GLuint(100 + t);
    manager.add(nullptr, {}, {});
    EXPECT_EQ(manager.systemCount(), 0u);
    auto* s = new pSystemHeSmoke_t;
    manager.add(s, {}, {});
    EXPECT_EQ(s->texture, 107u);
}

// The x of each origin is its serial number. With 20 systems over the cap, 0 to 19 are dropped and
// the smallest x left is 20.
TEST_F(ParticleSystems, AManagerKeepsAtMostItsCapOfSystemsDroppingTheOldest) {
    pParticleManager_t manager;
    for (size_t i = 0; i < pParticleManager_t::MAX_SYSTEMS + 20; ++i) manager.add(new pSystemSmoke_t, {float(i), 0, 0}, {});
    EXPECT_EQ(manager.systemCount(), pParticleManager_t::MAX_SYSTEMS);
    float oldestKept = 1e9f;
    manager.forEachSystem([&](pSystem_t& s) { oldestKept = std::min(oldestKept, s.origin.x); });
    EXPECT_EQ(oldestKept, 20.0f);
}

TEST(Deflection, KeepsTheLengthAndStaysFiniteForAZeroOrVerticalVector) {
    struct row_t {
        vec3_t v;
    };
    // A vertical vector has no horizontal part to take a heading from and a zero one has no
    // direction at all, so dividing by either length would give NaN.
    const row_t rows[] = {{{3, 4, 0}}, {{0, 0, 5}}, {{0, 0, -2}}, {{0, 0, 0}}};
    for (const row_t& row : rows) {
        vec3_t v = row.v;
        vec3Deflect(v, 0.3f, -0.4f);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_NEAR(vec3Length(v), vec3Length(row.v), 1e-4f);
    }
    vec3_t same{1, 2, 3};
    vec3Deflect(same, 0, 0);
    expectNearVec(same, {1, 2, 3}, 1e-5f);
}

// A paused frame has a step of 0, so nothing in the update may divide by it.
TEST_F(ParticleSystems, ZeroFrameTimeLeavesEverythingFinite) {
    pParticleManager_t manager(vec3_t(0, 0, -392));
    manager.add(new pSystemBoom_t, {0, 0, 0}, {1, 0, 0});
    manager.add(new pSystemTorch_t, {0, 0, 0}, {});
    manager.update(0);
    manager.forEachSystem([](pSystem_t& s) {
        s.forEachLive([](const particle_t& p) {
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.velocity.z) && std::isfinite(p.alpha));
        });
    });
}

// Stamps are compared as signed differences once the sentinels are tested.
TEST_F(ParticleSystems, LifetimesNearTheClockWrapAreMeasuredAcrossIt) {
    struct row_t {
        const char* what;
        uint32_t start;
        uint32_t waitMs;
        bool alive;
    };
    // A spark started 20 ms before the wrap dies at stamp 30. Ten ms later a plain unsigned
    // comparison would see 30 below the current time and retire it at once. The signed difference
    // gives the true 40 ms left. The last two rows do the same where the sign bit flips, at
    // 0x80000000.
    const row_t rows[] = {
        {"a spark started 20 ms before the wrap, whose death lies past it, lives", 0xFFFFFFEC, 10, true},
        {"and lives on past the wrap", 0xFFFFFFEC, 30, true},
        {"and dies 100 ms later", 0xFFFFFFEC, 150, false},
        {"a spark started at the top of the signed range", 0x7FFFFFF0, 30, true},
        {"and dies after its life", 0x7FFFFFF0, 150, false},
    };
    draw = 0;  // 50 ms of life
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        setAt(row.start);
        pSystemBurst_t s;
        s.start({}, {});
        advance(row.waitMs);
        s.update(0.01f, {});
        EXPECT_EQ(s.liveCount(), row.alive ? 1 : 0);
    }
}

// 0 and 1 are reserved, so a sum that wraps onto either is moved up to 2, at most 2 ms late.
TEST(EffectStamps, StampsStepOverTheSentinelsAndCompareAcrossTheWrap) {
    EXPECT_EQ(stampAfter(0xFFFFFFFF, 1), 2u) << "0 would read as never";
    EXPECT_EQ(stampAfter(0xFFFFFFFF, 2), 2u) << "1 would read as at once";
    EXPECT_EQ(stampAfter(0xFFFFFFFF, 3), 2u);
    EXPECT_EQ(stampAfter(10, 5), 15u);
    EXPECT_FALSE(stampPassed(0x00000010, 0xFFFFFFF0)) << "32 ms ahead across the wrap";
    EXPECT_TRUE(stampPassed(0xFFFFFFF0, 0x00000010));
    EXPECT_EQ(stampRemaining(0x00000010, 0xFFFFFFF0), 32);
    // A signed difference can tell ahead from behind only below 2^31 ms. 999999999 is under half
    // of that, so the fuse still reads as ahead although the sum wraps.
    EXPECT_FALSE(stampPassed(0xF0000000u + 999999999u, 0xF0000000u)) << "the missile's far fuse stays ahead";
}

}  // namespace
