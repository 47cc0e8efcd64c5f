// trace_primitives_test.cpp - segment, plane, sphere and polygon tests, and one face against a segment or a moving sphere.
#include <gtest/gtest.h>

#include <cmath>

#include "map/trace_faces.h"
#include "map/trace_primitives.h"
#include "map/trace_ray.h"
#include "trace_test_faces.h"

namespace {

// Since a fraction of 0 does not count and 1 does, two segments joined on the plane give one
// crossing: the first ends on it, the second merely starts there.
TEST(SegmentAgainstPlane, CrossingCountsForFractionsAboveZeroUpToOne) {
    const vec3_t n(0, 0, 1), q(0, 0, 0);
    struct row_t {
        const char* what;
        vec3_t s, d;
        bool coarse, fine;
        float z;
    } rows[] = {
        {"halfway", {0, 0, 10}, {0, 0, -20}, true, true, 0},
        {"ends on the plane", {0, 0, 10}, {0, 0, -10}, true, true, 0},
        {"starts on the plane", {0, 0, 0}, {0, 0, -10}, false, false, 0},
        {"stops short", {0, 0, 10}, {0, 0, -9}, false, false, 0},
        {"moves away", {0, 0, 10}, {0, 0, 5}, false, false, 0},
        {"nearly parallel: only the fine tolerance", {0, 0, 0.0001f}, {1, 0, -0.0002f}, false, true, 0},
        {"parallel", {0, 0, 1}, {10, 0, 0}, false, false, 0},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        // The 99s make a point that was never written stand out in the z check below.
        vec3_t out(99, 99, 99);
        EXPECT_EQ(segmentHitsPlane(r.d, n, q, r.s, out), r.coarse);
        EXPECT_EQ(segmentHitsPlaneFine(r.d, n, q, r.s, out), r.fine);
        // The fine call runs last, so the point compared is its own. In the nearly parallel row
        // the motion along the normal is only -0.0002, yet the crossing is halfway: 0.0001 /
        // 0.0002 = 0.5.
        if (r.fine) EXPECT_NEAR(out.z, r.z, 1e-6f);
    }
}

TEST(RayAgainstSphere, DistanceToWhereTheRayEnters) {
    const vec3_t x(1, 0, 0);
    // The centre comes first, then the ray's origin, direction and the radius: 10 - 3 = 7.
    EXPECT_FLOAT_EQ(raySphereEntryDistance({10, 0, 0}, {0, 0, 0}, x, 3), 7);
    EXPECT_FLOAT_EQ(raySphereEntryDistance({10, 3, 0}, {0, 0, 0}, x, 3), 10);  // grazes
    EXPECT_FLOAT_EQ(raySphereEntryDistance({10, 4, 0}, {0, 0, 0}, x, 3), -1);  // misses
    // A negative result is not necessarily a miss: here 1 - 3 = -2 is the true distance to the
    // entry point behind the origin, whereas -1 above stands for no contact.
    EXPECT_FLOAT_EQ(raySphereEntryDistance({1, 0, 0}, {0, 0, 0}, x, 3), -2);   // origin inside: behind it
}

TEST(PointInFace, TheVerticesTurnOnceAroundAnInsidePoint) {
    // The face keeps only a range of indices; its four corners are appended to the shared
    // vertexArray and stay there when the face is gone.
    const auto square = makeTestFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    struct row_t {
        vec3_t p;
        bool inside;
    } rows[] = {
        {{5, 5, 0}, true},   {{9.9f, 0.1f, 0}, true}, {{5, 0, 0}, true},  // on an edge: half a turn from that edge
        {{0, 0, 0}, false},  {{10, 10, 0}, false},                         // on a vertex
        {{15, 5, 0}, false}, {{-0.5f, 5, 0}, false},
    };
    // At (5, 0) the edge under the point spans half a turn and the other three make up the rest,
    // so the sum is still a full turn. At a corner the two far edges span only a quarter turn, so
    // it counts as outside.
    for (const row_t& r : rows) EXPECT_EQ(faceContainsPoint(*square, r.p), r.inside) << r.p.x << " " << r.p.y;
}

TEST(PointInFace, FacesWithManyVerticesAndBrokenRanges) {
    // A 40-sided face: more corners than a fixed scratch of 32 would hold.
    std::vector<vec3_t> ring;
    // The step is a full turn divided by 40, so the ring closes from vertex 39 back to vertex 0
    // with an edge as long as the others.
    for (int i = 0; i < 40; ++i) ring.push_back({100 * std::cos(i * 0.15707963f), 100 * std::sin(i * 0.15707963f), 0});
    mapFace_t big;
    // The start index has to be taken before the pushes below move the count on.
    big.firstVertex = vertexArray.count;
    big.vertexCount = 40;
    for (const vec3_t& p : ring) pushVertex(p.x, p.y, p.z);
    EXPECT_TRUE(faceContainsPoint(big, {0, 0, 0}));
    EXPECT_TRUE(faceContainsPoint(big, {90, 10, 0}));
    EXPECT_FALSE(faceContainsPoint(big, {0, 101, 0}));
    // The last edge, from vertex 39 back to vertex 0, is an edge like the others.
    const vec3_t nearClosing = closestPointOnFaceEdges({150, -5, 0}, big);
    // Vertex 39 is near (98.8, -15.6) and vertex 0 is (100, 0), so the nearest point of the
    // closing edge is about (99.9, -1.1). If that edge were left out, the answer would be vertex 0
    // with y 0, and the check on y would fail.
    EXPECT_NEAR(nearClosing.x, 99.7f, 0.3f);
    EXPECT_LT(nearClosing.y, 0);

    mapFace_t outOfRange;
    // The range begins inside the array and runs two vertices past its end. It is refused as a
    // whole, not cut down to the two vertices that exist.
    outOfRange.firstVertex = vertexArray.count - 2;
    outOfRange.vertexCount = 4;
    EXPECT_TRUE(faceVertexCoords(outOfRange).empty());
    EXPECT_FALSE(faceContainsPoint(outOfRange, {0, 0, 0}));
    // With no edges to measure, the query point itself comes back, so a caller taking the distance
    // to the result gets 0.
    expectNear(closestPointOnFaceEdges({1, 2, 3}, outOfRange), {1, 2, 3}, 0);
    mapFace_t negative;
    // This range ends at -3 + 3 = 0, which a check of the end alone would accept; the start must
    // be checked too.
    negative.firstVertex = -3;
    negative.vertexCount = 3;
    EXPECT_TRUE(faceVertexCoords(negative).empty());
}

TEST(ClosestPoints, OnASegmentAndOnTheEdgesOfAFace) {
    const vec3_t a(0, 0, 0), b(10, 0, 0);
    // The segment's end is passed before its start. The fraction along it is clamped: -0.5 becomes
    // 0, 1.5 becomes 1, and 0.4 in the third call stays.
    expectNear(closestPointOnSegment({-5, 3, 0}, b, a), a, 0);
    expectNear(closestPointOnSegment({15, 3, 0}, b, a), b, 0);
    expectNear(closestPointOnSegment({4, 3, 0}, b, a), {4, 0, 0}, 1e-6f);
    expectNear(closestPointOnSegment({4, 3, 0}, a, a), a, 0);  // a segment of length 0 is its start

    const auto square = makeTestFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    expectNear(closestPointOnFaceEdges({12, 5, 0}, *square), {10, 5, 0}, 1e-5f);
    expectNear(closestPointOnFaceEdges({-3, 4, 0}, *square), {0, 4, 0}, 1e-5f);  // the closing edge
    // The centre is as near to all four edges: the first edge wins.
    expectNear(closestPointOnFaceEdges({5, 5, 0}, *square), {5, 0, 0}, 1e-5f);
}

TEST(RayToPlane, DistanceAlongTheDirectionOrMinusOneWhenNearlyParallel) {
    const vec3_t n(0, 0, 1), q(0, 0, 5);
    // The distance is signed, so a plane behind the origin gives a negative value, as in the next
    // call.
    EXPECT_FLOAT_EQ(rayPlaneDistance(n, q, {0, 0, 1}, {0, 0, 0}), 5);
    EXPECT_FLOAT_EQ(rayPlaneDistance(n, q, {0, 0, -1}, {0, 0, 0}), -5);
    // The direction's share along the normal is 0.3, so (5 - 2) / 0.3 = 10. With 0.29 below, the
    // direction counts as nearly parallel and the result is -1, not 5 / 0.29.
    EXPECT_FLOAT_EQ(rayPlaneDistance(n, q, {0, 0.96f, 0.3f}, {0, 0, 2}), 10);
    EXPECT_FLOAT_EQ(rayPlaneDistance(n, q, {0, 0.96f, 0.29f}, {0, 0, 0}), -1);
    EXPECT_FLOAT_EQ(rayPlaneDistance({0, 0, 0}, q, {0, 0, 0}, {0, 0, 0}), -1);  // no normal: no plane
}

TEST(SegmentAgainstFace, OnlyFromTheFrontWithinReachAndInsideTheFace) {
    const auto wall = makeWallFacingMinusX(100, 50);
    struct row_t {
        const char* what;
        vec3_t start, move;
        bool found;
        float nearest;
    } rows[] = {
        {"straight on", {0, 0, 0}, {200, 0, 0}, true, 100},
        {"oblique", {0, 0, 0}, {200, 40, 0}, true, std::sqrt(100.0f * 100 + 20 * 20)},
        {"stops short", {0, 0, 0}, {99, 0, 0}, false, TRACE_REACH},
        {"beside the face", {0, 60, 0}, {200, 0, 0}, false, TRACE_REACH},
        {"from behind", {150, 0, 0}, {-100, 0, 0}, false, TRACE_REACH},
        {"plane beyond the segment's length", {-50, 0, 0}, {10, 0, 0}, false, TRACE_REACH},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        // The search begins with nearest at TRACE_REACH, and a miss must leave that value
        // untouched. The oblique row meets the plane halfway at (100, 20, 0), so its distance is
        // measured along the slanted path, about 102.
        traceRecord_t record = makeTraceRecord(r.start, r.move, TRACE_REACH);
        segmentHitsFace(*wall, record);
        EXPECT_EQ(record.found, r.found);
        EXPECT_NEAR(record.nearest, r.nearest, 1e-3f);
        if (r.found) expectNear(record.hitNormal, {-1, 0, 0}, 0);
    }
    // A nearer contact recorded before stays.
    traceRecord_t record = makeTraceRecord({0, 0, 0}, {200, 0, 0}, 80);
    // The wall at 100 loses to the 80 set beforehand, and found stays false because this record
    // has no hit of its own.
    segmentHitsFace(*wall, record);
    EXPECT_FALSE(record.found);
}

TEST(SphereAgainstFace, ContactWhereTheSurfaceFirstTouchesTheFace) {
    const auto wall = makeWallFacingMinusX(100, 50);
    const float r = 10;
    struct row_t {
        const char* what;
        vec3_t start, move;
        bool found;
        float nearest;
        vec3_t hitPoint;
    } rows[] = {
        {"head on", {50, 0, 0}, {60, 0, 0}, true, 40, {100, 0, 0}},
        {"reaches exactly", {50, 0, 0}, {40, 0, 0}, true, 40, {100, 0, 0}},
        {"stops short", {50, 0, 0}, {39, 0, 0}, false, -1, {}},
        // Beside the face: the contact moves to the nearest edge point, which the sphere meets later.
        {"past the edge", {50, 55, 0}, {60, 0, 0}, true, 40 + 10 - std::sqrt(100.0f - 25), {100, 50, 0}},
        {"clears the edge", {50, 61, 0}, {60, 0, 0}, false, -1, {}},
        {"touching already", {90, 0, 0}, {20, 0, 0}, false, -1, {}},
        {"cutting the plane already", {95, 0, 0}, {20, 0, 0}, false, -1, {}},
        {"behind the face", {120, 0, 0}, {-60, 0, 0}, false, -1, {}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        // For the sphere tests -1 in nearest means no contact yet, unlike the segment test, which
        // starts from a long reach. Head on, the centre travels 100 - 10 - 50 = 40. Past the edge,
        // the centre line runs 5 beside it, so contact comes when the centre is sqrt(100 - 25) =
        // 8.66 before the plane, after 41.34.
        traceRecord_t slide = makeTraceRecord(row.start, row.move, -1);
        EXPECT_EQ(slideSphereHitsFace(*wall, slide, r), row.found);
        traceRecord_t sweep = makeTraceRecord(row.start, row.move, -1);
        sweepSphereHitsFace(*wall, sweep, r);
        // Slide and sweep have to agree on all these rows; they part only in the nearly grazing
        // case tested separately.
        for (const traceRecord_t* record : {&slide, &sweep}) {
            EXPECT_EQ(record->found, row.found);
            EXPECT_NEAR(record->nearest, row.nearest, 1e-3f);
            if (row.found) expectNear(record->hitPoint, row.hitPoint, 1e-3f);
        }
    }
    // Only a strictly nearer contact replaces the one recorded.
    const auto nearer = makeWallFacingMinusX(80, 50);
    traceRecord_t record = makeTraceRecord({50, 0, 0}, {60, 0, 0}, -1);
    // The contact is at 80 - 10 - 50 = 20. The wall at 100 would give 40 and the same wall again
    // 20, so neither replaces it. The return value tells whether this call recorded a contact, not
    // whether the record holds one.
    EXPECT_TRUE(slideSphereHitsFace(*nearer, record, r));
    EXPECT_FALSE(slideSphereHitsFace(*wall, record, r));
    EXPECT_FALSE(slideSphereHitsFace(*nearer, record, r));
    EXPECT_FLOAT_EQ(record.nearest, 20);
}

TEST(SphereAgainstFace, NearlyGrazingMovesUseTheSlidesFinerTolerance) {
    // Moving almost along the plane: the slide still finds the crossing, the sweep's coarser test does not.
    const auto floor = makeTestFace({{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}});
    // The sphere's lowest point starts 0.00005 above the floor and sinks 0.0001, so it crosses
    // halfway, at x 250, well inside the floor. Only the tiny motion along the normal separates
    // the two tests.
    const vec3_t start(0, 0, 10.00005f), move(500, 0, -0.0001f);
    traceRecord_t slide = makeTraceRecord(start, move, -1);
    EXPECT_TRUE(slideSphereHitsFace(*floor, slide, 10));
    traceRecord_t sweep = makeTraceRecord(start, move, -1);
    sweepSphereHitsFace(*floor, sweep, 10);
    EXPECT_FALSE(sweep.found);
}

}  // namespace
