// polygon_test.cpp - the polygon normal and the one-sided segment tests against triangles and faces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map/coll_polygon.h"

namespace {

// Compares each component with an absolute tolerance of 1e-9. EXPECT rather than ASSERT lets a
// table loop go on after a failure, and what carries the case name into the message.
void expectNear(const vec3d_t& got, const vec3d_t& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST(PolygonNormal, FollowsTheWindingAndSkipsPointsThatSpanNoPlane)
{
    struct Case {
        const char* name;
        polygon_t points;
        vec3d_t normal;
    };
    const double s = std::sqrt(0.5);
    // The expected normal is the right-hand cross product of the edges, negated. For the slanted
    // case the edges from the first point are (0,1,0) and (1,1,1); their cross product is
    // (1,0,-1), which negated and normalized gives (-s,0,s). Points that span no plane, down to an
    // empty list, give (0,0,1).
    const std::vector<Case> cases = {
        {"counter-clockwise seen from above points down", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}},
        {"clockwise seen from above points up", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 1}},
        {"first three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}}, {0, 1, 0}},
        {"repeated first point", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0, 1}},
        {"slanted", {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {-s, 0, s}},
        {"entirely collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0, 0, 1}},
        {"collinear, doubling back past the first point", {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}}, {0, 0, 1}},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}},
        {"no points", {}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        expectNear(polygonNormal(c.points), c.normal, c.name);
}

// The unit square at z = 0 facing up (+z), as a face: points clockwise seen from above, then the normal.
hullFace_t upSquare()
{
    // The last entry is the normal and not a corner, so five entries describe four corners.
    return {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 1}};
}

TEST(PolygonRayHit, IsOneSidedWithASlackOfATenthAlongTheNormal)
{
    struct Case {
        const char* name;
        vec3d_t origin, dir;
        bool hit;
        double fraction;  // checked when hit
    };
    // The fraction counts lengths of dir, while the slack is a distance along the normal. Ending
    // 0.05 short therefore hits at 1 / 0.95, above 1, and starting 0.05 behind hits at -0.05.
    // Sideways the tolerance is tighter: 0.05 outside an edge already misses. The fan splits the
    // square along x = y, so (2,8) lies in the first triangle, and (8,2) moved by (1,1) reaches
    // (9,3) in the second.
    const std::vector<Case> cases = {
        {"down through the middle", {5, 5, 1}, {0, 0, -2}, true, 0.5},
        {"up from below (the back side)", {5, 5, -1}, {0, 0, 2}, false, 0},
        {"along the normal from the inside out", {5, 5, -0.5}, {0, 0, 10}, false, 0},
        {"the same ray reversed", {5, 5, 9.5}, {0, 0, -10}, true, 0.95},
        {"ends 0.05 short", {5, 5, 1}, {0, 0, -0.95}, true, 1 / 0.95},
        {"ends 0.2 short", {5, 5, 1}, {0, 0, -0.8}, false, 0},
        {"starts 0.05 behind the plane", {5, 5, -0.05}, {0, 0, -1}, true, -0.05},
        {"starts 0.2 behind the plane", {5, 5, -0.2}, {0, 0, -1}, false, 0},
        {"0.005 outside an edge", {10.005, 5, 1}, {0, 0, -2}, true, 0.5},
        {"0.05 outside an edge", {10.05, 5, 1}, {0, 0, -2}, false, 0},
        {"0.005 outside a corner", {10.003, 10.003, 1}, {0, 0, -2}, true, 0.5},
        {"grazing, parallel to the plane", {5, 5, 0}, {1, 0, 0}, false, 0},
        {"straight, into the first fan triangle", {2, 8, 1}, {0, 0, -4}, true, 0.25},
        {"slanted, into the second fan triangle", {8, 2, 1}, {1, 1, -1}, true, 1},
    };
    const hullFace_t face = upSquare();
    for (const Case& c : cases) {
        vec3d_t normal;
        double fraction = 0;
        const bool hit = polygonRayHit(normal, face, c.origin, c.dir, fraction);
        EXPECT_EQ(hit, c.hit) << c.name;
        // The normal is expected on a miss as well, so this check stands outside the hit
        // condition.
        expectNear(normal, {0, 0, 1}, c.name);
        if (c.hit && hit) {
            EXPECT_NEAR(fraction, c.fraction, 1e-9) << c.name;
        }
    }
}

TEST(PolygonRayHit, DegenerateFacesNeverHit)
{
    struct Case {
        const char* name;
        hullFace_t face;
    };
    // Apart from the first case, the ray below crosses z = 0 at (2,0,0), on the segment between
    // the corners. The miss must therefore come from the missing area, not from a ray that passes
    // elsewhere.
    const std::vector<Case> cases = {
        {"normal only", {{0, 0, 1}}},
        {"two points", {{0, 0, 0}, {10, 0, 0}, {0, 0, 1}}},
        {"collinear corners", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 0, 1}}},
        {"repeated corner", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        vec3d_t normal;
        double fraction = 0;
        EXPECT_FALSE(polygonRayHit(normal, c.face, {2, 0, 1}, {0, 0, -2}, fraction)) << c.name;
    }
    vec3d_t normal;
    double fraction = 0;
    // An empty face has no last entry to take a normal from, and still has to report a miss.
    EXPECT_FALSE(polygonRayHit(normal, hullFace_t{}, {0, 0, 1}, {0, 0, -2}, fraction));
}

TEST(RayHitsTriangle, ReportsThePlaneCrossingEvenWhenItMisses)
{
    const vec3d_t a{0, 0, 0}, b{0, 10, 0}, c{10, 10, 0}, n{0, 0, 1};
    double fraction = 0;
    // The triangle covers y >= x, so (9,1) is outside, yet the plane is crossed at 4 / 8 = 0.5.
    EXPECT_FALSE(rayHitsTriangle(a, b, c, n, {9, 1, 4}, {0, 0, -8}, fraction));  // below the diagonal
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    // Moving along the normal gives -1 instead of a crossing, so only the return value tells a hit
    // from a miss.
    EXPECT_FALSE(rayHitsTriangle(a, b, c, n, {1, 1, -4}, {0, 0, 8}, fraction));  // along the normal
    EXPECT_DOUBLE_EQ(fraction, -1);
    EXPECT_TRUE(rayHitsTriangle(a, b, c, n, {1, 9, 4}, {0, 0, -8}, fraction));
    EXPECT_DOUBLE_EQ(fraction, 0.5);
}

}  // namespace
