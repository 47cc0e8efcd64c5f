// decals_test.cpp - marks: placement on a surface, the pool of 40 with the oldest reused, fading on a fake
// clock, the glow variant, and blood splats traced onto bv_testbed's walls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/testbed_fixture.h"
#include "core/engine.h"
#include "effects_fixture.h"
#include "graphics/decals.h"
#include "core/effects.h"

namespace {

// Each test adds marks, moves the fake clock if needed, runs one update and inspects copies of the
// live marks, which come back newest first. SetUp gives each of the three textures its own small
// number, so a mark's texture shows which branch chose it. The random draw is fixed, which pins
// the jitter in size and the choice of glow. Blood splats use a second fixture, because they go
// through the global engine and the traced map instead of a local manager.
class Decals : public EffectClock {
protected:
    void SetUp() override {
        EffectClock::SetUp();
        marks.allocPool();
        marks.shotTexture = 1;
        marks.otherTexture = 2;
        marks.glowTexture = 3;
    }
    std::vector<mark_t> live() {
        std::vector<mark_t> out;
        marks.forEachLive([&](const mark_t& m) { out.push_back(m); });
        return out;
    }
    mMarkManager_t marks;
};

struct placementRow_t {
    const char* what;
    vec3_t normal, point;
    int kind;
    float size;
    GLuint texture;
    float halfMin, halfMax;
};

// With the draw at its middle value, size 3 gives a shot mark a half side of about 3, while blood
// comes out at 15 to 25 and the glow at exactly 2. The expected textures 1, 2 and 3 are the
// numbers given in SetUp.
TEST_F(Decals, AMarkLiesOnItsSurfaceTurnedAboutTheNormal) {
    const placementRow_t rows[] = {
        {"a shot on the west wall", {1, 0, 0}, {0, 300, 100}, MARK_SHOT, 3, 1, 2.5f, 3.5f},
        {"blood on the floor", {0, 0, 1}, {300, 300, 0}, MARK_BLOOD, 3, 2, 15, 25},
        {"an explosion's glow", {0, -1, 0}, {500, 1024, 50}, MARK_GLOW, 3, 3, 2, 2},
    };
    for (const placementRow_t& row : rows) {
        SCOPED_TRACE(row.what);
        marks.clear();
        marks.addMark(row.normal, row.point, row.kind, row.size);
        const auto m = live();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].texture, row.texture);
        EXPECT_FLOAT_EQ(m[0].alpha, 1);
        for (const vec3_t& c : m[0].corners) {
            // The offset from the point to a corner has no component along the unit normal, so the
            // dot product is the corner's distance from the surface.
            EXPECT_NEAR(vec3Dot(c - row.point, row.normal), 0, 1e-4f) << "in the surface's plane";
            // A square's corner lies half a side times the root of 2 from its centre, so dividing
            // by that root gives back the half side.
            const float half = vec3Length(c - row.point) / std::sqrt(2.0f);
            EXPECT_GE(half, row.halfMin - 1e-3f);
            EXPECT_LE(half, row.halfMax + 1e-3f);
        }
        // A square (or, for blood, a kite wider on one side) centred on the point.
        expectNearVec((m[0].corners[0] + m[0].corners[2]) * 0.5f, row.point, row.kind == MARK_BLOOD ? 6 : 1e-3f);
    }
}

// The alpha drops by the frame time once at most 1000 ms are left. At 49500 ms a shot mark has 500
// ms to go, so one update of 0.5 s takes it from 1 to 0.5. A glow's whole life is shorter than
// that second, so it fades from its first update.
TEST_F(Decals, LifeFadeAndRemovalFollowTheKind) {
    struct row_t {
        int kind;
        uint32_t afterMs;
        int live;
        float alpha;
    };
    const row_t rows[] = {
        {MARK_SHOT, 48990, 1, 1.0f},   // 1010 ms left: not fading yet
        {MARK_SHOT, 49500, 1, 0.5f},   // half a second into the last one (one 0.5 s frame)
        {MARK_SHOT, 50010, 0, 0},      // gone after 50 s
        {MARK_BLOOD, 50010, 0, 0},
        {MARK_GLOW, 50, 1, 0.5f},      // 100 ms of life: fading from the start
        {MARK_GLOW, 110, 0, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << row.kind << " after " << row.afterMs);
        marks.clear();
        marks.addMark({1, 0, 0}, {0, 0, 0}, row.kind, 3);
        advance(row.afterMs);
        // Set by hand because update takes its fade step from this global, while the age comes
        // from the clock. The fixture's TearDown puts it back to 0.
        frameTime = 0.5f;
        marks.update();
        const auto m = live();
        ASSERT_EQ(int(m.size()), row.live);
        if (row.live) {
            EXPECT_NEAR(m[0].alpha, row.alpha, 1e-5f);
        }
    }
}

// Each mark's y is its serial number, so its centre tells when it was added. Marks 0 to 4 are
// overwritten by 40 to 44, which leaves index 0 at y = 44 and index 39 at y = 5.
TEST_F(Decals, TheFortyFirstMarkReusesTheOldestAndTheNewestFortyRemain) {
    for (int i = 0; i < 45; ++i) marks.addMark({1, 0, 0}, {0, float(i), 0}, MARK_SHOT, 3);
    const auto m = live();
    ASSERT_EQ(int(m.size()), mMarkManager_t::POOL_SIZE);
    // Newest first: 44 down to 5.
    for (int i = 0; i < mMarkManager_t::POOL_SIZE; ++i) {
        const vec3_t centre = (m[size_t(i)].corners[0] + m[size_t(i)].corners[2]) * 0.5f;
        EXPECT_NEAR(centre.y, float(44 - i), 1e-3f);
    }
}

// A zero normal defines no plane to lay the mark in, so addMark must leave the pool untouched.
// Filling the pool after clear shows that each slot came back.
TEST_F(Decals, AZeroNormalAddsNothingAndClearEmptiesThePool) {
    marks.addMark({0, 0, 0}, {1, 2, 3}, MARK_SHOT, 3);
    EXPECT_EQ(marks.liveCount(), 0);
    for (int i = 0; i < 5; ++i) marks.addMark({0, 0, 1}, {0, 0, 0}, MARK_BLOOD, 3);
    marks.clear();
    EXPECT_EQ(marks.liveCount(), 0);
    for (int i = 0; i < mMarkManager_t::POOL_SIZE; ++i) marks.addMark({0, 0, 1}, {0, 0, 0}, MARK_BLOOD, 3);
    EXPECT_EQ(marks.liveCount(), mMarkManager_t::POOL_SIZE) << "cleared marks are free again";
}

// The two ends and the middle of the draw's range map to 0, 10 and 5. The top draw reaches variant
// 10 itself, so whatever is indexed by it needs eleven entries.
TEST_F(Decals, TheGlowVariantFollowsTheRandomDraw) {
    for (const auto& [draw_, variant] : {std::pair{0, 0}, std::pair{16384, 5}, std::pair{32767, 10}}) {
        draw = draw_;
        marks.clear();
        marks.addMark({1, 0, 0}, {}, MARK_GLOW, 3);
        EXPECT_EQ(live().at(0).glowVariant, variant);
    }
}

// Blood splats need the Engine's game screen and the map's traces: bv_testbed in the global world.
class BloodSplats : public ::testing::Test {
protected:
    // The context and the loaded map are shared by the whole suite, so they are made once here
    // instead of per test.
    static void SetUpTestSuite() {
        gl = new glTestContext;
        // Leaves gl set even when the context failed, because SetUp dereferences it to decide
        // whether the test can run.
        if (!gl->ok()) return;
        applyFixedGlState();
        loadWorldMap(world, "bv_testbed", 0);
    }
    // The map is unloaded while the context it was loaded under still exists.
    static void TearDownTestSuite() {
        world.unloadMap();
        delete gl;
        gl = nullptr;
    }
    // The global engine is set last, when the mark manager already has its pool.
    void SetUp() override {
        REQUIRE_GL(*gl);
        e = std::make_unique<Engine>();
        e->markManager = new mMarkManager_t;
        e->markManager->allocPool();
        engine = e.get();
    }
    void TearDown() override {
        engine = nullptr;
        // TearDown also runs when SetUp left early, and then e is still empty. The manager was
        // made by this fixture with new, so it is deleted here.
        if (e) delete e->markManager, e->markManager = nullptr;
    }
    std::unique_ptr<Engine> e;
    static inline glTestContext* gl = nullptr;
};

// The wall is the plane x = 0. From x = 3 the direction of -5 along x carries the rays to it,
// while from x = 300 they end in the open. The third row repeats the first with only the screen
// state changed, so a count of 0 there comes from the screen alone.
TEST_F(BloodSplats, ThreeRaysBehindTheVictimMarkTheWallsTheyReachInTheGameOnly) {
    struct row_t {
        const char* what;
        int screen;
        vec3_t at, direction;
        int marks;
    };
    const row_t rows[] = {
        {"a victim against the west wall", 51, {3, 900, 100}, {-5, 0, 0}, 3},
        {"a victim in the open", 51, {300, 900, 100}, {-5, 0, 0}, 0},
        {"the same victim outside the game screens", 1100, {3, 900, 100}, {-5, 0, 0}, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        e->markManager->clear();
        e->screenState.store(row.screen);
        // The faces around the victim are gathered before the splats are traced, as the traces
        // need them.
        world.collectLeafFaces(row.at);
        addBloodSplats(row.at, row.direction);
        EXPECT_EQ(e->markManager->liveCount(), row.marks);
        e->markManager->forEachLive([&](const mark_t& m) {
            for (const vec3_t& c : m.corners) EXPECT_NEAR(c.x, 0, 1e-3f) << "on the wall";
        });
    }
}

}  // namespace
