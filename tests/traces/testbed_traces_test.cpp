// testbed_traces_test.cpp - shots, slides and sweeps on bv_testbed with the chains filled from a camera as the frame fills them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/trace_ray.h"
#include "map/world.h"
#include "trace_test_faces.h"

namespace {

constexpr int W = 320, H = 240;

class OnTestbed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl = new glTestContext(W, H);
        if (!gl->ok()) return;
        applyFixedGlState();
        map = new World;
        loadWorldMap(*map, "bv_testbed", 0);
        map->setProjection(W, H);
    }
    static void TearDownTestSuite() {
        delete map;
        map = nullptr;
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        if (!map) GTEST_SKIP() << "no GL context: " << gl->error();
    }

    // How many faces of the brush model whose bounds hold the point are in this frame's chains.
    static int chainedFacesOfModelAt(const vec3_t& p) {
        const bsp_file_t& bsp = *map->bsp;
        for (size_t m = 1; m < bsp.models.size(); ++m) {
            const bspModel_t& model = bsp.models[m];
            bool holds = true;
            for (int i = 0; i < 3; ++i) holds = holds && model.mins[i] <= p[i] && p[i] <= model.maxs[i];
            if (!holds) continue;
            int chained = 0;
            for (int f = model.firstface; f < model.firstface + model.numfaces; ++f)
                chained += map->visibleFaceBits->test(f) ? 1 : 0;
            return chained;
        }
        ADD_FAILURE() << "no brush model at " << p.x << " " << p.y << " " << p.z;
        return 0;
    }

    static inline glTestContext* gl = nullptr;
    static inline World* map = nullptr;
};

struct expectedHit_t {
    float distance;
    vec3_t normal;
    bool sky = false;
};

struct shotRow_t {
    const char* what;
    vec3_t eye, look;  // the camera whose visible faces the chains hold
    vec3_t start, delta;
    std::optional<expectedHit_t> line, solid;  // none: the trace misses
    std::optional<vec3_t> chainedModel;        // a point of a brush model the shot crosses while it is chained
};

const vec3_t PLUS_X(1, 0, 0), MINUS_X(-1, 0, 0), DOWN(0, 0, -1), UP(0, 0, 1);

// Coordinates from data/map/bv_testbed.map: the room spans x 0 to 2048, y 0 to 1024, z 0 to 384; the brush
// entities stand in a row at y 50 to 150 (fence x 1000, glass 1100, grates 1200 and 1300, door 1400,
// crate 1500 to 1580); water over x 1600 to 1900, y 600 to 800, up to z 24; sky under the ceiling over
// x 1800 to 2048, y 800 to 1024, from z 383.
const shotRow_t shots[] = {
    {"the west wall stops both traces", {300, 300, 100}, {0, 300, 100}, {300, 300, 100}, {-400, 0, 0},
     expectedHit_t{300, PLUS_X}, expectedHit_t{300, PLUS_X}, {}},
    {"a shot that meets nothing", {300, 300, 100}, {600, 300, 100}, {300, 300, 100}, {50, 0, 0}, {}, {}, {}},
    {"the fence lets both through", {900, 100, 60}, {1100, 100, 60}, {950, 100, 60}, {100, 0, 0}, {}, {},
     vec3_t(1002, 100, 60)},
    {"the glass stops the shot, not the solid trace", {900, 100, 60}, {1200, 100, 60}, {1050, 100, 60}, {100, 0, 0},
     expectedHit_t{50, MINUS_X}, {}, {}},
    {"the glass stops a long shot past the fence", {900, 100, 60}, {1200, 100, 60}, {900, 100, 60}, {1200, 0, 0},
     expectedHit_t{200, MINUS_X}, expectedHit_t{600, MINUS_X}, vec3_t(1002, 100, 60)},
    {"the solid grate lets both through", {1150, 100, 60}, {1300, 100, 60}, {1150, 100, 60}, {100, 0, 0}, {}, {},
     vec3_t(1202, 100, 60)},
    {"the door lets both through", {1350, 100, 60}, {1500, 100, 60}, {1350, 100, 60}, {100, 0, 0}, {}, {}, {}},
    {"the crate lets the shot through, not the solid trace", {1420, 100, 60}, {1600, 100, 60}, {1450, 100, 60},
     {100, 0, 0}, {}, expectedHit_t{50, MINUS_X}, vec3_t(1540, 100, 40)},
    {"past the grates, door and crate to the east wall", {1150, 100, 60}, {2048, 100, 60}, {1150, 100, 60},
     {1000, 0, 0}, expectedHit_t{898, MINUS_X}, expectedHit_t{350, MINUS_X}, vec3_t(1540, 100, 40)},
    {"the water lets both through", {1500, 500, 150}, {1700, 700, 0}, {1700, 700, 60}, {0, 0, -50}, {}, {}, {}},
    {"through the water to the floor", {1500, 500, 150}, {1700, 700, 0}, {1700, 700, 100}, {0, 0, -150},
     expectedHit_t{100, UP}, expectedHit_t{100, UP}, {}},
    {"the sky is reported; the solid trace passes it", {1700, 700, 100}, {1900, 900, 383}, {1900, 900, 100},
     {0, 0, 400}, expectedHit_t{283, DOWN, true}, {}, {}},
    {"a start behind the wall passes it", {300, 300, 100}, {0, 300, 100}, {-8, 300, 100}, {100, 0, 0}, {}, {}, {}},
};

TEST_F(OnTestbed, ShotsMeetTheFacesTheirRulesLetThemMeet) {
    for (const shotRow_t& row : shots) {
        SCOPED_TRACE(row.what);
        map->collectVisibleFaces(lookAt(row.eye, row.look));
        if (row.chainedModel) EXPECT_GT(chainedFacesOfModelAt(*row.chainedModel), 0);
        const vec3_t end = row.start + row.delta;
        const float length = vec3Length(row.delta);

        const rayHit_t line = map->traceLine(row.start, row.delta);
        EXPECT_EQ(line.hit, row.line ? 1 : 0);
        if (row.line) {
            EXPECT_NEAR(line.distance, row.line->distance, 0.01f);
            expectNear(line.point, row.start + row.delta * (row.line->distance / length), 0.01f);
            expectNear(line.normal, row.line->normal, 1e-4f);
            EXPECT_EQ(line.hitSky, row.line->sky ? 1 : 0);
        } else {
            expectNear(line.point, end, 0);
            EXPECT_FLOAT_EQ(line.distance, length);
            expectNear(line.normal, {0, 0, 0}, 0);
            EXPECT_EQ(line.hitSky, 0);
        }

        const rayHit_t solid = map->traceLineSolid(row.start, row.delta);
        EXPECT_EQ(solid.hit, row.solid ? 1 : 0);
        EXPECT_EQ(solid.hitSky, 0);
        if (row.solid) {
            EXPECT_NEAR(solid.distance, row.solid->distance, 0.01f);
            expectNear(solid.normal, row.solid->normal, 1e-4f);
        } else {
            expectNear(solid.point, row.start, 0);
            EXPECT_EQ(solid.distance, 0);
        }
    }
}

TEST_F(OnTestbed, ShotsSeeOnlyTheChainedFaces) {
    // From a camera that faces away from the west wall, its face is not chained: the shot goes through.
    map->collectVisibleFaces(lookAt({300, 300, 100}, {600, 300, 100}));
    EXPECT_EQ(map->traceLine({300, 300, 100}, {-400, 0, 0}).hit, 0);
    // Gathering the faces around the start point instead finds it.
    map->collectLeafFaces({300, 300, 100});
    EXPECT_EQ(map->traceLine({300, 300, 100}, {-400, 0, 0}).hit, 1);
    // The glass belongs to a blended entity: the shot meets it whatever the chains hold.
    EXPECT_EQ(map->traceLine({1050, 100, 60}, {100, 0, 0}).hit, 1);
}

struct slideRow_t {
    const char* what;
    float radius;
    vec3_t position, velocity;
    float depth;
    vec3_t expected;
    std::optional<vec3_t> hitNormal;  // none: nothing touched
};

const slideRow_t slides[] = {
    {"into the west wall: stops 0.05 short", 10, {40, 300, 100}, {-50, 0, 0}, 0, {10.05f, 300, 100}, PLUS_X},
    {"the last allowed pass still stops", 10, {40, 300, 100}, {-50, 0, 0}, 4, {10.05f, 300, 100}, PLUS_X},
    {"no pass left", 10, {40, 300, 100}, {-50, 0, 0}, 4.5f, {40, 300, 100}, {}},
    {"nothing in the way: 0.05 short of the move", 10, {300, 300, 100}, {1, 0, 0}, 0, {300.95f, 300, 100}, {}},
    {"too slow to move", 10, {300, 300, 100}, {0.04f, 0, 0}, 0, {300, 300, 100}, {}},
    {"the fence stops a sphere", 10, {960, 100, 60}, {50, 0, 0}, 0, {989.95f, 100, 60}, MINUS_X},
    {"the glass stops a sphere", 10, {1060, 100, 60}, {50, 0, 0}, 0, {1089.95f, 100, 60}, MINUS_X},
    {"the collidable grate stops a sphere", 10, {1160, 100, 60}, {50, 0, 0}, 0, {1189.95f, 100, 60}, MINUS_X},
    {"the door does not", 10, {1380, 100, 60}, {50, 0, 0}, 0, {1429.95f, 100, 60}, {}},
    {"the crate does not", 10, {1450, 100, 40}, {100, 0, 0}, 0, {1549.95f, 100, 40}, {}},
    {"the water does not", 10, {1700, 700, 60}, {0, 0, -20}, 0, {1700, 700, 40.05f}, {}},
    {"onto the floor", 5, {100, 300, 20}, {0, 0, -30}, 0, {100, 300, 5.05f}, UP},
};

TEST_F(OnTestbed, SpheresSlideAgainstTheCollidableFacesOfTheirCell) {
    // The slide reads the grid, not the chains: empty chains change nothing.
    map->collectVisibleFaces(lookAt({300, 300, 100}, {600, 300, 100}));
    std::fill(map->textureBuckets.begin(), map->textureBuckets.end(), nullptr);
    for (const slideRow_t& row : slides) {
        SCOPED_TRACE(row.what);
        map->sphereRadius = row.radius;
        map->sphereHit = false;
        map->sphereHitNormal = vec3_t();
        const vec3_t end = map->slideSphere(row.position, row.velocity, row.depth);
        expectNear(end, row.expected, 0.01f);
        EXPECT_EQ(map->sphereHit, row.hitNormal.has_value());
        if (row.hitNormal) expectNear(map->sphereHitNormal, *row.hitNormal, 1e-4f);
    }
}

TEST_F(OnTestbed, ASlideAtAnAngleToAWallGoesOnAlongIt) {
    map->sphereRadius = 10;
    map->sphereHit = false;
    const vec3_t end = map->slideSphere({40, 300, 100}, {-50, 50, 0}, 0);
    EXPECT_TRUE(map->sphereHit);
    EXPECT_GE(end.x, 10.0f);
    EXPECT_LT(end.x, 10.2f);
    // The first pass meets the wall at y 330; the next goes on along it to nearly the whole 50 units.
    EXPECT_GT(end.y, 349.0f);
    EXPECT_LE(end.y, 350.0f);
    EXPECT_FLOAT_EQ(end.z, 100);
}

struct sweepRow_t {
    const char* what;
    vec3_t eye, look;
    vec3_t position, velocity;
    float radius;
    std::optional<expectedHit_t> hit;
};

const sweepRow_t sweeps[] = {
    {"into the west wall", {300, 300, 100}, {0, 300, 100}, {40, 300, 100}, {-50, 0, 0}, 10, expectedHit_t{30, PLUS_X}},
    {"the fence is a face like any other", {900, 100, 60}, {1100, 100, 60}, {950, 100, 60}, {100, 0, 0}, 5,
     expectedHit_t{45, MINUS_X}},
    {"so is the crate", {1420, 100, 60}, {1600, 100, 60}, {1450, 100, 40}, {100, 0, 0}, 5, expectedHit_t{45, MINUS_X}},
    {"nothing in reach", {300, 300, 100}, {600, 300, 100}, {300, 300, 100}, {50, 0, 0}, 5, {}},
};

TEST_F(OnTestbed, SpheresSweepThroughEveryChainedFace) {
    for (const sweepRow_t& row : sweeps) {
        SCOPED_TRACE(row.what);
        map->collectVisibleFaces(lookAt(row.eye, row.look));
        const rayHit_t hit = map->sweepSphere(row.position, row.velocity, row.radius);
        EXPECT_EQ(hit.hit, row.hit ? 1 : 0);
        if (row.hit) {
            EXPECT_NEAR(hit.distance, row.hit->distance, 0.01f);
            expectNear(hit.normal, row.hit->normal, 1e-4f);
        } else {
            EXPECT_EQ(hit.distance, -1);
        }
    }
    // A motion below 0.01 looks at nothing and reports nothing, not even a distance.
    map->collectVisibleFaces(lookAt({300, 300, 100}, {0, 300, 100}));
    const rayHit_t still = map->sweepSphere({10.5f, 300, 100}, {-0.009f, 0, 0}, 10);
    EXPECT_EQ(still.hit, 0);
    EXPECT_EQ(still.distance, 0);
}

}  // namespace
