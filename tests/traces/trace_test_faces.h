// trace_test_faces.h - faces built from points in the shared vertex array, and vector checks, for the trace tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "core/math3d.h"
#include "map/map_face.h"

// A face over the points, appended to vertexArray; its oriented plane faces the side from which the
// points turn counter-clockwise.
inline std::unique_ptr<mapFace_t> makeTestFace(std::initializer_list<vec3_t> points, int texture = 0) {
    auto face = std::make_unique<mapFace_t>();
    face->firstVertex = vertexArray.count;
    face->vertexCount = int(points.size());
    face->texture = texture;
    for (const vec3_t& p : points) pushVertex(p.x, p.y, p.z);
    const vec3_t* v = points.begin();
    vec3_t n = vec3Cross(v[1] - v[0], v[2] - v[0]);
    vec3Normalize(n);
    for (int i = 0; i < 3; ++i) face->orientedPlane[i] = n[i];
    face->orientedPlane[3] = -vec3Dot(n, v[0]);
    return face;
}

// The square of side 2 * half in the plane x = x0, centred on (x0, 0, 0), facing -x.
inline std::unique_ptr<mapFace_t> makeWallFacingMinusX(float x0, float half, int texture = 0) {
    return makeTestFace({{x0, -half, -half}, {x0, -half, half}, {x0, half, half}, {x0, half, -half}}, texture);
}

inline void expectNear(const vec3_t& actual, const vec3_t& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
