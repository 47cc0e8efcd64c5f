// math3d.cpp - vector, matrix and camera operations.
#include "core/math3d.h"

#include <cmath>

// Does the vector and column-order matrix arithmetic and builds the camera's view from it. The
// multiplying functions compose on the right, so the last operation added acts first on a point.
// buildView therefore moves a world point by -position, then turns it about Z, Y and X.
float vec3Length(const vec3_t& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void vec3Normalize(vec3_t& v) {
    float len = vec3Length(v);
    // A zero vector stays zero instead of being divided by its length.
    if (len == 0.0f) return;
    float inv = 1.0f / len;
    v.x *= inv;
    v.y *= inv;
    v.z *= inv;
}

vec3_t& vec3NormalizeAndReturn(vec3_t& v) {
    vec3Normalize(v);
    return v;
}

void mat4Identity(mat4_t& m) { m = mat4_t{}; }

void mat4Mul(mat4_t& out, const mat4_t& a, const mat4_t& b) {
    // Summing into a local lets out be the same matrix as a or b, as mat4MulInPlace needs.
    mat4_t r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    out = r;
}

void mat4MulInPlace(mat4_t& m, const mat4_t& r) { mat4Mul(m, m, r); }

void mat4SetRotationX(mat4_t& m, float degrees) {
    float a = degrees * DEG2RAD, c = std::cos(a), s = std::sin(a);
    m.m[4 * 1 + 1] = c;
    m.m[4 * 1 + 2] = s;
    m.m[4 * 2 + 1] = -s;
    m.m[4 * 2 + 2] = c;
}

void mat4SetRotationY(mat4_t& m, float degrees) {
    float a = degrees * DEG2RAD, c = std::cos(a), s = std::sin(a);
    m.m[0] = c;
    m.m[4 * 2 + 0] = s;
    m.m[2] = -s;
    m.m[4 * 2 + 2] = c;
}

void mat4SetRotationZ(mat4_t& m, float degrees) {
    float a = degrees * DEG2RAD, c = std::cos(a), s = std::sin(a);
    m.m[0] = c;
    m.m[1] = s;
    m.m[4 * 1 + 0] = -s;
    m.m[4 * 1 + 1] = c;
}

void mat4Translate(mat4_t& m, float x, float y, float z) {
    // Equals m times a translation matrix, which changes only the last column; an identity moved
    // by (1, 2, 3) holds those values at 12, 13 and 14.
    for (int row = 0; row < 4; ++row)
        m.m[12 + row] += m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z;
}

void mat4Scale(mat4_t& m, float x, float y, float z) {
    for (int row = 0; row < 4; ++row) {
        m.m[row] *= x;
        m.m[4 + row] *= y;
        m.m[8 + row] *= z;
    }
}

void camera_t::buildView() {
    mat4_t v, r;
    mat4SetRotationX(r, angles[0]);
    mat4MulInPlace(v, r);
    // The rotation setters write just four terms, so the previous axis must be cleared first.
    r = mat4_t{};
    mat4SetRotationY(r, angles[1]);
    mat4MulInPlace(v, r);
    r = mat4_t{};
    mat4SetRotationZ(r, angles[2]);
    mat4MulInPlace(v, r);
    mat4Translate(v, -position.x, -position.y, -position.z);
    view = v;
}

void camera_t::clampAngleX() {
    if (angles[0] > 25.0f) angles[0] = 25.0f;
    if (angles[0] < -25.0f) angles[0] = -25.0f;
}
