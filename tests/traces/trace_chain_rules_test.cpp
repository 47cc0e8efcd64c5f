// trace_chain_rules_test.cpp - which chained faces the traces and the sweep look at, by texture name and collidable flag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "map/trace_ray.h"
#include "map/world.h"
#include "trace_test_faces.h"

namespace {

// A World without a map whose chains hold hand-made faces; needs no GL context.
class ChainedFaces : public ::testing::Test {
protected:
    // A wall facing -x at x0, chained under a texture of the given name.
    mapFace_t& chainWall(const std::string& textureName, float x0, bool collidable = true) {
        // Each call adds one texture and one bucket, so the face's texture number is the index of
        // both. A test that clears one list has to clear the other with it.
        auto texture = std::make_unique<mapTexture_t>();
        texture->name = textureName;
        world.textures.push_back(std::move(texture));
        world.textureBuckets.push_back(nullptr);
        const int index = int(world.textures.size()) - 1;
        world.faces.push_back(makeWallFacingMinusX(x0, 50, index));
        mapFace_t& face = *world.faces.back();
        face.collidable = collidable;
        // The bucket was added empty just above, so next becomes null here and the chain ends
        // after this one face.
        face.next = world.textureBuckets[size_t(index)];
        world.textureBuckets[size_t(index)] = &face;
        return face;
    }

    World world;
    // The motion runs from the origin along +x through the centre of each wall, so a hit's
    // distance is simply the wall's x0, and the sweep's is x0 less the radius.
    const vec3_t start{0, 0, 0}, delta{200, 0, 0};
};

// The whole name is compared, not just its first character: "{" alone equals the brace and still
// blocks, while "{fence" is longer, sorts after it and is seen through. "zinc" sorts just before
// the brace, and in "+0~lava" the leading + decides, not the ~ further on.
TEST_F(ChainedFaces, TextureNamesOrderedAfterTheBraceAreSeenThroughAndTheSkyIsReported) {
    struct row_t {
        const char* name;
        bool line, lineSky, solid;
    } rows[] = {
        {"brick", true, false, true},   {"!water", true, false, true}, {"+0~lava", true, false, true},
        {"zinc", true, false, true},    {"{", true, false, true},      {"{fence", false, false, false},
        {"|bars", false, false, false}, {"~glow", false, false, false}, {"sky", true, true, false},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        // The three lists are emptied together: the buckets point at faces owned by the first
        // list, and the next wall must again get index 0.
        world.faces.clear();
        world.textures.clear();
        world.textureBuckets.clear();
        chainWall(r.name, 100);
        const rayHit_t line = world.traceLine(start, delta);
        EXPECT_EQ(line.hit, r.line ? 1 : 0);
        EXPECT_EQ(line.hitSky, r.lineSky ? 1 : 0);
        EXPECT_EQ(world.traceLineSolid(start, delta).hit, r.solid ? 1 : 0);
        EXPECT_EQ(world.sweepSphere(start, delta, 5).hit, 1);  // the sweep looks at every chained face
    }
}

TEST_F(ChainedFaces, OnlyTheShotSkipsFacesThatDoNotCollide) {
    // The crate is nearer but not collidable. The shot goes on to the brick at 150, the solid
    // trace stops at 100, and the sweep stops its centre at 100 - 5 = 95.
    chainWall("crate", 100, false);
    chainWall("brick", 150);
    EXPECT_FLOAT_EQ(world.traceLine(start, delta).distance, 150);
    EXPECT_FLOAT_EQ(world.traceLineSolid(start, delta).distance, 100);
    EXPECT_FLOAT_EQ(world.sweepSphere(start, delta, 5).distance, 95);
}

TEST_F(ChainedFaces, TheNearestFaceWinsAndACoplanarTieGoesToTheEarlierBucket) {
    chainWall("sky", 120);
    chainWall("brick", 120);
    rayHit_t hit = world.traceLine(start, delta);
    EXPECT_EQ(hit.hitSky, 1);
    EXPECT_FLOAT_EQ(hit.distance, 120);

    // The metal wall sits in the last bucket and still wins with 110 against 120, so bucket order
    // decides only between equal distances. The sky flag has to follow the new winner.
    chainWall("metal", 110);
    hit = world.traceLine(start, delta);
    EXPECT_EQ(hit.hitSky, 0);
    EXPECT_FLOAT_EQ(hit.distance, 110);
    expectNear(hit.point, {110, 0, 0}, 1e-4f);
    expectNear(hit.normal, {-1, 0, 0}, 0);
}

TEST_F(ChainedFaces, ChainsFollowTheirLinksAndFacesOfOneChainShareItsName) {
    // A second face linked behind the first in the same chain takes the chain's texture rule.
    mapFace_t& far = chainWall("{fence", 100);
    // This wall belongs to the test and is not in world.faces. It becomes the head of the chain,
    // with the fence behind it.
    const auto nearWall = makeWallFacingMinusX(60, 50, far.texture);
    nearWall->next = &far;
    world.textureBuckets[size_t(far.texture)] = nearWall.get();
    EXPECT_EQ(world.traceLine(start, delta).hit, 0);
    EXPECT_FLOAT_EQ(world.sweepSphere(start, delta, 5).distance, 55);
    // The fixture's world outlives nearWall, so the bucket must let go of it before the test
    // returns.
    world.textureBuckets[size_t(far.texture)] = nullptr;
}

TEST_F(ChainedFaces, EmptyAndDegenerateMotionsStayFinite) {
    chainWall("brick", 100);
    // The second motion is not zero, but its square, 1e-60, is below the smallest float. A length
    // computed in floats becomes 0, and dividing by it would give infinities or NaN.
    for (const vec3_t& d : {vec3_t(0, 0, 0), vec3_t(1e-30f, 0, 0)}) {
        const rayHit_t line = world.traceLine(start, d);
        EXPECT_EQ(line.hit, 0);
        EXPECT_TRUE(std::isfinite(line.point.x) && std::isfinite(line.distance));
        const rayHit_t solid = world.traceLineSolid(start, d);
        EXPECT_EQ(solid.hit, 0);
        EXPECT_TRUE(std::isfinite(solid.point.x));
        const rayHit_t sweep = world.sweepSphere(start, d, 5);
        EXPECT_EQ(sweep.hit, 0);
        EXPECT_TRUE(std::isfinite(sweep.distance));
        world.sphereRadius = 5;
        const vec3_t slid = world.slideSphere(start, d, 0);
        expectNear(slid, start, 0);
    }
    // A face that names a texture the list does not hold is never traced.
    world.faces.back()->texture = 99;
    EXPECT_EQ(world.traceLine(start, delta).hit, 0);
    // The face still hangs in bucket 0, so its own texture number is what rules it out, below the
    // range as well as above it.
    world.faces.back()->texture = -1;
    EXPECT_EQ(world.traceLineSolid(start, delta).hit, 0);
}

TEST_F(ChainedFaces, WithoutAMapTheSlideMovesFreely) {
    world.sphereRadius = 5;
    world.sphereHit = false;
    // Even with nothing to hit, the slide ends 0.05 short of the move: 200 - 0.05 = 199.95. The
    // tolerance is far smaller than that gap, so a full move of 200 would fail.
    expectNear(world.slideSphere(start, delta, 0), {199.95f, 0, 0}, 1e-3f);
    EXPECT_FALSE(world.sphereHit);
}

}  // namespace
