// coll_box_test.cpp - expanded hulls: their shape, the inside and segment tests, moved copies and the push out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "map/coll_box.h"
#include "minkowski_reference.h"

namespace {

// The tests build hulls with makeCollBox and check them against numbers worked out by hand, or
// against the signed distance from collref for random polygons. A hull is the polygon grown by
// half the box on each side, so this box adds 17 in x and y and 30 in z. Each face stores its
// points followed by its normal as the last entry, which is why the point loops stop one short.
// The inside test, the segment test, the moved copy and the push out all start from such a hull.
const vec3d_t standing{34, 34, 60};

polygon_t floorSquare()
{
    return {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};  // clockwise from above: normal +z
}

TEST(MakeCollBox, HorizontalSquareGetsCapsSideFacesAndOneQuadPerEdge)
{
    const auto hull = makeCollBox(floorSquare(), standing);
    // Ten faces are two caps, four vertical box sides and one quad for each of the four edges. The
    // caps come first, at index 0 and 1, and the checks below rely on that order.
    ASSERT_EQ(hull->hullFaces.size(), 10u);
    const hullFace_t& top = hull->hullFaces[0];
    const hullFace_t& bottom = hull->hullFaces[1];
    ASSERT_EQ(top.size(), 9u);  // eight points and the normal
    ASSERT_EQ(bottom.size(), 9u);
    EXPECT_EQ(top.back(), (vec3d_t{0, 0, 1}));
    EXPECT_EQ(bottom.back(), (vec3d_t{0, 0, -1}));
    for (size_t i = 0; i + 1 < top.size(); ++i) {
        EXPECT_EQ(top[i].z, 30);
        EXPECT_EQ(bottom[i].z, -30);
        for (const vec3d_t& p : {top[i], bottom[i]}) {
            // The square spans 0 to 10, so the grown outline runs from 0 - 17 = -17 to 10 + 17 =
            // 27, and each cap point must lie on it.
            EXPECT_TRUE(p.x == -17 || p.x == 27 || p.y == -17 || p.y == 27) << p.x << " " << p.y;
            EXPECT_TRUE(p.x >= -17 && p.x <= 27 && p.y >= -17 && p.y <= 27);
        }
    }
    // No top or bottom box face: every other face is vertical.
    for (size_t f = 2; f < hull->hullFaces.size(); ++f)
        EXPECT_EQ(hull->hullFaces[f].back().z, 0) << "face " << f;
    // The bounds reach 60 beyond the hull on every side: -17 - 60 = -77, 27 + 60 = 87 and 30 + 60
    // = 90.
    EXPECT_EQ(hull->boundsMin, (vec3d_t{-77, -77, -90}));
    EXPECT_EQ(hull->boundsMax, (vec3d_t{87, 87, 90}));
    EXPECT_EQ(hull->refVertex, (vec3d_t{0, 0, 0}));
    EXPECT_EQ(hull->sourceNormal, (vec3d_t{0, 0, 1}));
}

TEST(MakeCollBox, RepeatedVertexGivesTheSameHull)
{
    const polygon_t slanted = {{0, 0, 0}, {0, 40, 10}, {30, 45, 20}, {35, 5, 12}};
    for (const polygon_t& base : {floorSquare(), slanted}) {
        polygon_t doubled = base;
        // Both kinds of repeat are made: the second vertex twice in a row, and the first vertex
        // again at the end as a closing point.
        doubled.insert(doubled.begin() + 2, doubled[1]);
        doubled.push_back(doubled[0]);
        const auto a = makeCollBox(base, standing);
        const auto b = makeCollBox(doubled, standing);
        // The comparison is exact, so the faces, their points and their order must all match, not
        // just the shape.
        EXPECT_EQ(a->hullFaces, b->hullFaces);
        EXPECT_EQ(a->boundsMin, b->boundsMin);
        EXPECT_EQ(a->boundsMax, b->boundsMax);
    }
}

TEST(MakeCollBox, FewerThanThreeDistinctPointsGiveAnEmptyHull)
{
    // The last case has three entries but only two distinct points, so counting entries is not
    // enough.
    const std::vector<polygon_t> cases = {{}, {{1, 2, 3}}, {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}};
    for (const polygon_t& poly : cases) {
        const auto hull = makeCollBox(poly, standing);
        EXPECT_TRUE(hull->hullFaces.empty());
        EXPECT_FALSE(hull->boundsContain({1, 2, 3}));
        EXPECT_FALSE(hull->contains({1, 2, 3}));
        double fraction;
        vec3d_t normal;
        // fraction and normal are left unset here; they may be read only after segmentCrosses
        // returns true.
        EXPECT_FALSE(hull->segmentCrosses({0, 0, 100}, {0, 0, -200}, fraction, normal));
    }
}

TEST(CollBoxContains, PointsWithinATenthOfAFaceCountAsOutside)
{
    const auto hull = makeCollBox(floorSquare(), standing);
    struct Case {
        vec3d_t p;
        bool inside;
    };
    // The cap is at z = 30: 29.95 is only 0.05 deep and counts as outside, while 29 is 1 deep and
    // counts as inside. The side at x = 27 works the same way with 26.95 and 26.
    const Case cases[] = {
        {{5, 5, 29.95}, false}, {{5, 5, 29}, true},    {{5, 5, -29.95}, false}, {{5, 5, -29}, true},
        {{26.95, 5, 0}, false}, {{26, 5, 0}, true},    {{5, -16.95, 0}, false}, {{5, -16, 0}, true},
        {{5, 5, 31}, false},    {{40, 5, 0}, false},   {{5, 5, 0}, true},       {{-16, -16, 29}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hull->contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(CollBoxContains, AgreesWithTheMinkowskiSumAwayFromTheTolerance)
{
    // The fixed seed repeats the same polygons and points on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(0, 1);
    const vec3d_t boxes[] = {{34, 34, 60}, {34, 34, 38}, {10, 10, 10}, {20, 50, 30}};
    int tested = 0;
    for (int round = 0; round < 600; ++round) {
        const vec3d_t centre{unit(rng) * 2000 - 1000, unit(rng) * 2000 - 1000, unit(rng) * 500 - 250};
        // One round in three uses an axial rectangle. The box changes with round % 4, so every
        // polygon kind meets every box size within 12 rounds.
        const polygon_t poly = round % 3 == 0 ? collref::randomAxialRectangle(rng, centre)
                                              : collref::randomPolygonInPlane(rng, centre, collref::randomNormal(rng));
        const vec3d_t box = boxes[round % 4];
        const auto hull = makeCollBox(poly, box);
        // The samples extend 5 past the bounds on both sides. With bounds of 0 to 10, lo is -5 and
        // extent is 15, and the extra 5 below makes the range -5 to 15.
        const vec3d_t lo = vec3dSub(hull->boundsMin, {5, 5, 5}), extent = vec3dSub(hull->boundsMax, lo);
        for (int k = 0; k < 150; ++k) {
            const vec3d_t p{lo.x + unit(rng) * (extent.x + 5), lo.y + unit(rng) * (extent.y + 5),
                            lo.z + unit(rng) * (extent.z + 5)};
            const double d = collref::signedDistance(poly, box, p);
            // Points within 0.03 of the surface or of the 0.1 tolerance are skipped, since small
            // rounding differences could put the two calculations on opposite sides.
            if (std::fabs(d) < 0.03 || std::fabs(d + 0.1) < 0.03)
                continue;
            ++tested;
            ASSERT_EQ(hull->contains(p), d < -0.1)
                << "round " << round << " point " << p.x << " " << p.y << " " << p.z << " distance " << d;
        }
    }
    // 600 rounds of 150 points draw 90000 samples; this floor keeps the skips above from emptying
    // the test unnoticed.
    EXPECT_GT(tested, 50000);
}

TEST(CollBoxSegmentCrosses, ReportsTheFirstFaceEntered)
{
    const auto hull = makeCollBox(floorSquare(), standing);
    double fraction = 0;
    vec3d_t normal;
    // The second argument is the displacement, not the end point. From z = 100 moving by -100, the
    // cap at 30 is reached after 70, so the fraction is 0.7. The next case covers 33 of 100 from x
    // = -50 to the side at -17.
    ASSERT_TRUE(hull->segmentCrosses({5, 5, 100}, {0, 0, -100}, fraction, normal));
    EXPECT_EQ(normal, (vec3d_t{0, 0, 1}));
    EXPECT_NEAR(fraction, 0.7, 1e-12);
    ASSERT_TRUE(hull->segmentCrosses({-50, 5, 0}, {100, 0, 0}, fraction, normal));
    EXPECT_EQ(normal, (vec3d_t{-1, 0, 0}));
    EXPECT_NEAR(fraction, 0.33, 1e-12);
    EXPECT_FALSE(hull->segmentCrosses({-50, 5, 40}, {100, 0, 0}, fraction, normal));  // passes above
    EXPECT_FALSE(hull->segmentCrosses({5, 5, 0}, {0, 0, 100}, fraction, normal));     // leaves from inside
}

TEST(CopyCollBoxMoved, MovesPointsAndBoundsAndKeepsNormals)
{
    const auto hull = makeCollBox({{0, 0, 0}, {0, 40, 10}, {30, 45, 20}, {35, 5, 12}}, standing);
    collBox_t moved;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass refills the same copy
        copyCollBoxMoved({10, 0, 0}, moved, *hull);
        ASSERT_EQ(moved.hullFaces.size(), hull->hullFaces.size());
        for (size_t f = 0; f < hull->hullFaces.size(); ++f) {
            const hullFace_t& a = hull->hullFaces[f];
            const hullFace_t& b = moved.hullFaces[f];
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i + 1 < a.size(); ++i)
                EXPECT_EQ(b[i], vec3dAdd(a[i], {10, 0, 0}));
            EXPECT_EQ(b.back(), a.back());
        }
        EXPECT_EQ(moved.boundsMin, vec3dAdd(hull->boundsMin, {10, 0, 0}));
        EXPECT_EQ(moved.boundsMax, vec3dAdd(hull->boundsMax, {10, 0, 0}));
        EXPECT_EQ(moved.refVertex, vec3dAdd(hull->refVertex, {10, 0, 0}));
        EXPECT_EQ(moved.sourceNormal, hull->sourceNormal);
        EXPECT_EQ(moved.boxSize, hull->boxSize);
    }
    // Moving the hull by 10 in x and the point from 5 to 15 must leave the answer unchanged.
    EXPECT_EQ(moved.contains({15, 20, 10}), hull->contains({5, 20, 10}));
}

TEST(PushOutOfBox, MovesToTheFrontOfThePolygon)
{
    const auto flat = makeCollBox(floorSquare(), standing);
    struct Case {
        vec3d_t from, to;
    };
    // The push follows the polygon's normal and not the shortest way out: from z = -10 the bottom
    // at -30 is nearer, yet the point ends at 30 + 0.1 = 30.1.
    const Case flatCases[] = {{{5, 5, 10}, {5, 5, 30.1}}, {{5, 5, -10}, {5, 5, 30.1}}, {{-3, 8, 29.99}, {-3, 8, 30.1}}};
    for (const Case& c : flatCases) {
        const vec3d_t p = pushOutOfBox(*flat, c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-12);
        EXPECT_NEAR(p.y, c.to.y, 1e-12);
        EXPECT_NEAR(p.z, c.to.z, 1e-12);
        EXPECT_FALSE(flat->contains(p));
    }
    // A 45-degree slope: one push reaches 0.1 beyond the cap, which lies 0.707 x (17 + 30) off the plane.
    const auto slope = makeCollBox({{0, 0, 0}, {0, 100, 0}, {100, 100, 100}, {100, 0, 100}}, standing);
    const vec3d_t n = slope->sourceNormal;
    ASSERT_NEAR(n.x, -std::sqrt(0.5), 1e-12);
    // The starts lie behind the plane, in front of it and near a corner, and all must end at the
    // same distance, about 33.33, from the plane.
    for (const vec3d_t& start : {vec3d_t{50, 50, 40}, vec3d_t{50, 50, 60}, vec3d_t{2, 98, 1}}) {
        ASSERT_TRUE(slope->contains(start));
        const vec3d_t once = pushOutOfBox(*slope, start);
        EXPECT_NEAR(vec3dDot(n, vec3dSub(once, slope->refVertex)), std::sqrt(0.5) * 47 + 0.1, 1e-9);
        EXPECT_FALSE(slope->contains(once));
    }
}

}  // namespace
