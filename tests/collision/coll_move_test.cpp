// coll_move_test.cpp - sweeps and slides of a box's centre through hulls: floors, walls, steps, ceilings,
// other players, the push out and the inside test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "hull_scene.h"
#include "map/world.h"
#include "minkowski_reference.h"

namespace {

// Holds what one slideMove call hands back, so that a test can check the flags and the end point
// together.
struct slideResult {
    bool collided, onGround, hitCeiling, stepped;
    vec3d_t target;
};

// The target goes into slideMove as the wanted end and comes back as the point reached, so it is
// copied into the result first and the caller's own target stays unchanged for comparison. The
// start is the last argument, after the sample step.
slideResult slide(const hullList_t& hulls, const vec3d_t& start, const vec3d_t& target)
{
    slideResult r{};
    r.target = target;
    r.collided = slideMove(hulls, r.onGround, r.hitCeiling, r.stepped, r.target, sweepSampleStep, start);
    return r;
}

// Compares each component on its own, so the tolerance bounds the error per axis and not the
// distance between the points.
void expectNear(const vec3d_t& got, const vec3d_t& want, double tolerance = 1e-6)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The floor's top is at z = 0. A standing box reaches 30 units below its centre, so its centre
// touches the floor at z = 30 and rests at 30.1, the 0.1 being the gap kept at a contact.
hullScene floorScene()
{
    hullScene s;
    s.addBrush({-500, -500, -100}, {500, 500, 0});
    return s;
}

TEST(SlideMove, FreeAndZeroMovesHitNothing)
{
    const hullScene s = floorScene();
    // The start is 1 unit above the contact height of 30. The first target rises away from the
    // floor and the second equals the start, a move of length zero. The target must come back
    // exactly, with no rounding, hence EXPECT_EQ.
    for (const vec3d_t& target : {vec3d_t{40, 10, 35}, vec3d_t{0, 0, 31}}) {
        const slideResult r = slide(s.list(BOX_STANDING), {0, 0, 31}, target);
        EXPECT_FALSE(r.collided);
        EXPECT_FALSE(r.onGround || r.hitCeiling || r.stepped);
        EXPECT_EQ(r.target, target);
    }
}

TEST(SlideMove, FloorKeepsTheHorizontalMoveAtTheContactHeight)
{
    const hullScene s = floorScene();
    // The centre falls from 31 to 29 and meets the floor's hull at 30, halfway along, where x is
    // 25. The slide then carries on to the full x = 50 instead of ending there.
    const slideResult r = slide(s.list(BOX_STANDING), {0, 0, 31}, {50, 0, 29});
    EXPECT_TRUE(r.collided);
    EXPECT_TRUE(r.onGround);
    EXPECT_FALSE(r.hitCeiling || r.stepped);
    expectNear(r.target, {50, 0, 30.1});
}

TEST(SlideMove, WallAtFortyFiveDegreesSlidesAlongIt)
{
    hullScene s;
    s.addBrush({100, -500, -500}, {200, 500, 500});
    // The wall's face at x = 100 grows by the box's half width of 17 to x = 83, so the centre
    // stops at 82.9. The y part runs along the wall and is kept whole.
    const slideResult r = slide(s.list(BOX_STANDING), {0, 0, 0}, {100, 100, 0});
    EXPECT_TRUE(r.collided);
    EXPECT_FALSE(r.onGround || r.hitCeiling || r.stepped);
    expectNear(r.target, {82.9, 100, 0});
}

TEST(SlideMove, StepsUpToTwentyUnitsAreClimbable)
{
    struct Case {
        const char* name;
        double height;
        bool lowCeiling;
        bool stepped;
    };
    const Case cases[] = {
        {"15-unit step", 15, false, true},
        {"20-unit step", 20, false, true},
        {"25-unit step", 25, false, false},
        {"15-unit step under a low ceiling", 15, true, false},
    };
    for (const Case& c : cases) {
        hullScene s = floorScene();
        s.addBrush({100, -500, 0}, {300, 500, c.height});
        // The ceiling leaves 55 units above the step, less than the 60 a standing box needs, so
        // even a step of climbable height must not be taken.
        if (c.lowCeiling)
            s.addBrush({100, -500, c.height + 55}, {300, 500, c.height + 100});
        // The move would cross the step's grown side at x = 83. Climbing does not carry the box
        // forward in the same call, so x ends at 82.9 with or without a step.
        const slideResult r = slide(s.list(BOX_STANDING), {60, 0, 30.1}, {90, 0, 30.1});
        EXPECT_TRUE(r.collided) << c.name;
        EXPECT_EQ(r.stepped, c.stepped) << c.name;
        EXPECT_NEAR(r.target.x, 82.9, 1e-6) << c.name;  // the wall rule holds either way
    }
}

// A big quad through centre in the plane with unit normal n (which has no y component), facing n.
polygon_t tiltedQuad(const vec3d_t& centre, const vec3d_t& n)
{
    // The dot product with n is n.z * n.x - n.x * n.z = 0, and the length is 1 because n is a unit
    // vector without a y part. For n = (-0.8, 0, -0.6) this gives (-0.6, 0, 0.8).
    const vec3d_t along{n.z, 0, -n.x};  // in the plane, perpendicular to y
    polygon_t p;
    for (auto [a, b] : {std::pair{-300.0, -300.0}, {300.0, -300.0}, {300.0, 300.0}, {-300.0, 300.0}})
        p.push_back(vec3dAdd(centre, vec3dAdd(vec3dScale(along, a), vec3d_t{0, b, 0})));
    return facing(p, n);
}

TEST(SlideMove, CeilingsAreFacesFacingMoreThanSixtyDegreesDown)
{
    struct Case {
        double nz;
        bool ceiling;
    };
    // The cases stand on both sides of the limit: a normal with z = -0.6 leans about 53 degrees
    // from straight down and counts as a ceiling, one with z = -0.4 leans about 66 degrees and
    // does not. The face still blocks in both cases.
    for (const Case& c : {Case{-0.6, true}, Case{-0.4, false}, Case{-1.0, true}}) {
        hullScene s;
        // The x part follows from unit length: for nz = -0.6 it is -sqrt(1 - 0.36) = -0.8. The
        // minus sign makes the underside lead towards negative x, which the last check relies on.
        const vec3d_t n{-std::sqrt(1 - c.nz * c.nz), 0, c.nz};
        s.add(tiltedQuad({0, 0, 100}, n));
        const slideResult r = slide(s.list(BOX_STANDING), {0, 0, 0}, {0, 0, 100});
        EXPECT_TRUE(r.collided) << c.nz;
        EXPECT_EQ(r.hitCeiling, c.ceiling) << c.nz;
        EXPECT_FALSE(r.onGround || r.stepped) << c.nz;
        EXPECT_EQ(hullContaining(s.list(BOX_STANDING), r.target), nullptr) << c.nz;
        // A flat ceiling has no sideways part to slide along, so the case with nz = -1 is left out
        // here.
        if (c.nz > -1) {
            EXPECT_LT(r.target.x, -1) << "slides along the underside";
        }
    }
}

TEST(SlideMove, ThirdHitEndsAtItsContactPoint)
{
    // An acute corner: every slide along one wall runs into the other.
    hullScene s;
    s.addBrush({100, -500, -500}, {200, 500, 500});
    // The vector is already of unit length (0.36 + 0.64 = 1), and the direction along the wall is
    // perpendicular to it: 0.6 * 0.8 - 0.8 * 0.6 = 0.
    const vec3d_t nb = vec3dNormalized({0.6, -0.8, 0});
    const vec3d_t along{0.8, 0.6, 0};
    polygon_t wall;
    for (auto [a, z] : {std::pair{-400.0, -500.0}, {400.0, -500.0}, {400.0, 500.0}, {-400.0, 500.0}})
        wall.push_back(vec3dAdd({100, 150, 0}, vec3dAdd(vec3dScale(along, a), vec3d_t{0, 0, z})));
    s.add(facing(wall, nb));
    const hullList_t hulls = s.list(BOX_STANDING);
    // The start lies 60 units in front of the slanted wall's plane, beyond the 23.8 the box
    // reaches towards it. A start inside a hull would make the rest of the test meaningless, so it
    // stops here.
    ASSERT_EQ(hullContaining(hulls, {0, 0, 0}), nullptr);
    const slideResult r = slide(hulls, {0, 0, 0}, {200, 200, 0});
    EXPECT_TRUE(r.collided);
    EXPECT_EQ(hullContaining(hulls, r.target), nullptr);
    // The third sweep's contact lies 0.1 in front of one of the two grown walls.
    const double toA = 83 - r.target.x;
    // The distance to the wall's plane less the box's reach along nb, 0.6 * 17 + 0.8 * 17 = 23.8.
    // The height adds nothing because nb has no z part.
    const double toB = vec3dDot(nb, vec3dSub(r.target, {100, 150, 0})) - (0.6 * 17 + 0.8 * 17);
    // The last contact may be with either wall, so the nearer one must be at the 0.1 gap.
    EXPECT_NEAR(std::min(toA, toB), 0.1, 1e-6) << toA << " " << toB;
    // Without the third pass's stop the slide would have gone further into the corner.
    double f;
    vec3d_t n;
    // The rest of the way to the wanted target is still blocked, so the slide ended at a contact
    // and not because the move was used up.
    EXPECT_TRUE(sweepBoxes(hulls, r.target, vec3dSub({200, 200, 0}, r.target), f, n, sweepSampleStep));
}

TEST(SlideMove, OtherPlayersBlockAtThirtyFourPointOne)
{
    // The World builds the four player-shape lists when it is constructed.
    const playerShapeLists_t& shapes = world.playerShapes;
    // Each list must hold 14 hulls before one is used, as the count after appending is checked
    // against the same number.
    for (const auto& list : shapes)
        ASSERT_EQ(list.size(), 14u);
    const playerBox_t other[] = {{{100, 0, 0}, 0}};
    moveScratch_t scratch;
    appendPlayerHulls(scratch, shapes, BOX_STANDING, other);
    ASSERT_EQ(scratch.hulls.size(), 14u);
    // Two half widths of 17 make 34, plus the gap of 0.1, so the centre stops at x = 65.9. A
    // target of 80 lies beyond that and is blocked; the target of 60 below falls short of it and
    // is free.
    const slideResult blocked = slide(scratch.hulls, {0, 0, 0}, {80, 0, 0});
    EXPECT_TRUE(blocked.collided);
    EXPECT_NEAR(blocked.target.x, 100 - 34.1, 1e-4);
    const slideResult free = slide(scratch.hulls, {0, 0, 0}, {60, 0, 0});
    EXPECT_FALSE(free.collided);
    // A crouching player is lower: a standing mover 50 units above the ground passes over the prism's top.
    scratch.hulls.clear();
    const playerBox_t crouched[] = {{{100, 0, 0}, 1}};
    appendPlayerHulls(scratch, shapes, BOX_STANDING, crouched);
    // Standing and crouching half heights add up to 30 + 19 = 49, so a centre 50 above the other's
    // passes over and one at 48 runs into it.
    EXPECT_FALSE(slide(scratch.hulls, {0, 0, 50}, {200, 0, 50}).collided);
    EXPECT_TRUE(slide(scratch.hulls, {0, 0, 48}, {200, 0, 48}).collided);
}

TEST(PushOutOfHulls, StandingMovesOncePerCallCrouchingUpToTenTimes)
{
    // Two overlapping floors: pushing out of the first leaves the point in the second.
    hullScene s;
    s.add(facing({{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}}, {0, 0, 1}));
    s.add(facing({{-200, -200, 10}, {200, -200, 10}, {200, 200, 10}, {-200, 200, 10}}, {0, 0, 1}));
    const vec3d_t buried{5, 5, -10};
    // The floor at z = 0 was added first and is pushed out of first, to 30.1. That is still under
    // the second floor's hull, which reaches 10 + 30 = 40. With the floors added the other way
    // round, one push to 40.1 would clear both and the test would show nothing.
    const vec3d_t once = pushOutOfHulls(s.list(BOX_STANDING), BOX_STANDING, buried);
    expectNear(once, {5, 5, 30.1});
    EXPECT_NE(hullContaining(s.list(BOX_STANDING), once), nullptr);
    // The crouching half height is 19, so the first push ends at 19.1, below the second hull's top
    // at 29, and another push brings the centre to 29.1.
    const vec3d_t out = pushOutOfHulls(s.list(BOX_CROUCHING), BOX_CROUCHING, buried);
    expectNear(out, {5, 5, 29.1});
    EXPECT_EQ(hullContaining(s.list(BOX_CROUCHING), out), nullptr);
}

TEST(PushOutOfHulls, LeavesASlopeInOnePush)
{
    hullScene s;
    s.add(facing({{0, 0, 0}, {0, 100, 0}, {100, 100, 100}, {100, 0, 100}}, {-1, 0, 1}));
    for (int box : {BOX_STANDING, BOX_CROUCHING}) {
        const hullList_t hulls = s.list(box);
        // The slope is the plane z = x, so at x = 50 this point lies 5 units below the surface.
        const vec3d_t buried{50, 50, 45};
        ASSERT_NE(hullContaining(hulls, buried), nullptr);
        const vec3d_t out = pushOutOfHulls(hulls, box, buried);
        EXPECT_EQ(hullContaining(hulls, out), nullptr) << box;
        // The box's reach along a 45-degree normal is its half width and half height, each times
        // sqrt(0.5): standing 0.7071 * (17 + 30), about 33.2, and crouching 0.7071 * (17 + 19),
        // about 25.5. The plane passes through the origin, so the dot product below is the
        // distance from it.
        const double reach = std::sqrt(0.5) * (17 + collBoxSizes[box].z / 2);
        EXPECT_NEAR(vec3dDot(s.owned[box][0]->sourceNormal, vec3dSub(out, {0, 0, 0})), reach + 0.1, 1e-9);
    }
}

// The sweep as the samples define it: a hull's faces are tested when the start, the end or a point every
// step along the move lies within its bounds.
bool sampledSweep(const hullList_t& hulls, const vec3d_t& start, const vec3d_t& move, double& fraction, vec3d_t& normal)
{
    fraction = 1;
    const double length = vec3dLength(move);
    // Returns before the division by the length. The fraction is 1 by then, and the normal stays
    // unset, as it does after any miss.
    if (length == 0)
        return false;
    const vec3d_t unit = vec3dDiv(move, length);
    // Whole steps that fit in the move: a length of 2.5 steps gives k = 2. The end is tested
    // separately because the last sample can fall short of it.
    const long long k = static_cast<long long>(length / sweepSampleStep);
    bool hit = false;
    for (const collBox_t* hull : hulls) {
        bool near = hull->boundsContain(start) || hull->boundsContain(vec3dAdd(start, move));
        for (long long i = 1; i <= k && !near; ++i)
            near = hull->boundsContain(vec3dAdd(start, vec3dScale(unit, sweepSampleStep * double(i))));
        double f;
        vec3d_t n;
        // The comparison is strict, so of two hulls hit at the same fraction the earlier in the
        // list gives the normal. Starting at 1 also means that a crossing at exactly the end is no
        // hit.
        if (near && hull->segmentCrosses(start, move, f, n) && f < fraction) {
            fraction = f;
            normal = n;
            hit = true;
        }
    }
    return hit;
}

TEST(SweepBoxes, LongMovesFindWhatTheSamplesFind)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> unit(0, 1);
    hullScene s;
    for (int b = 0; b < 20; ++b) {
        const vec3d_t lo{std::floor(unit(rng) * 3000) - 1500, std::floor(unit(rng) * 3000) - 1500,
                         std::floor(unit(rng) * 600) - 300};
        s.addBrush(lo, vec3dAdd(lo, {4 + std::floor(unit(rng) * 200), 4 + std::floor(unit(rng) * 200),
                                     4 + std::floor(unit(rng) * 100)}));
    }
    int hits = 0;
    for (int box : {BOX_STANDING, BOX_SMALL}) {
        const hullList_t hulls = s.list(box);
        for (int k = 0; k < 3000; ++k) {
            const vec3d_t start{unit(rng) * 3400 - 1700, unit(rng) * 3400 - 1700, unit(rng) * 800 - 400};
            // Every third move is level, since its z range is multiplied by 0; the others climb or
            // fall by up to 400 units.
            const vec3d_t move{unit(rng) * 3400 - 1700, unit(rng) * 3400 - 1700, (unit(rng) - 0.5) * (k % 3 ? 800 : 0)};
            double f1, f2;
            vec3d_t n1, n2;
            const bool a = sweepBoxes(hulls, start, move, f1, n1, sweepSampleStep);
            const bool b = sampledSweep(hulls, start, move, f2, n2);
            ASSERT_EQ(a, b) << k;
            // After a miss n2 is never written, so fractions and normals are compared just for
            // hits. They must match exactly, which also requires both sweeps to pick the same
            // hull.
            if (a) {
                ++hits;
                EXPECT_EQ(f1, f2);
                EXPECT_EQ(n1, n2);
            }
        }
    }
    // Keeps the test from passing on misses alone: at least 151 of the 6000 moves have to hit
    // something.
    EXPECT_GT(hits, 150);
}

// Random scenes of brushes and slopes; random slides from points at least 0.1 clear of every hull, then
// the push out, as the local player's frame runs them.
TEST(SlideMove, SlidesFromClearPointsEndOutsideEveryHull)
{
    std::mt19937 rng(31337);
    std::uniform_real_distribution<double> unit(0, 1);
    int slides = 0;
    for (int round = 0; round < 60; ++round) {
        hullScene s;
        for (int b = 0; b < 6; ++b) {
            const vec3d_t lo{std::floor(unit(rng) * 400) - 200, std::floor(unit(rng) * 400) - 200,
                             std::floor(unit(rng) * 200) - 100};
            s.addBrush(lo, vec3dAdd(lo, {8 + std::floor(unit(rng) * 150), 8 + std::floor(unit(rng) * 150),
                                         8 + std::floor(unit(rng) * 80)}));
        }
        for (int p = 0; p < 3; ++p)
            s.add(collref::randomPolygonInPlane(rng, {unit(rng) * 400 - 200, unit(rng) * 400 - 200, unit(rng) * 200 - 100},
                                                collref::randomNormal(rng)));
        for (int box : {BOX_STANDING, BOX_CROUCHING}) {
            const hullList_t hulls = s.list(box);
            for (int k = 0; k < 80; ++k) {
                const vec3d_t start{unit(rng) * 500 - 250, unit(rng) * 500 - 250, unit(rng) * 300 - 150};
                bool clear = true;
                // Clearance is measured from the source polygons by the reference code, not by the
                // hulls under test, so an error in the hulls cannot hide a bad start.
                for (const polygon_t& poly : s.polygons)
                    clear = clear && collref::signedDistance(poly, collBoxSizes[box], start) >= 0.1;
                if (!clear)
                    continue;
                // Odd rounds move at most 15 units along each axis and even ones at most 75, so
                // both short and long slides are tried.
                const double reach = k % 2 ? 30 : 150;
                const vec3d_t target = vec3dAdd(start, {(unit(rng) - 0.5) * reach, (unit(rng) - 0.5) * reach,
                                                        (unit(rng) - 0.5) * reach});
                slideResult r = slide(hulls, start, target);
                const vec3d_t end = pushOutOfHulls(hulls, box, r.target);
                ++slides;
                ASSERT_EQ(hullContaining(hulls, end), nullptr)
                    << "round " << round << " box " << box << " from " << start.x << " " << start.y << " "
                    << start.z << " to " << target.x << " " << target.y << " " << target.z;
            }
        }
    }
    // Of the 60 * 2 * 80 = 9600 starts drawn, those too close to a hull are skipped; more than
    // 3000 must remain for the result to mean anything.
    EXPECT_GT(slides, 3000);
}

}  // namespace
