// look_at.cpp - lookAtMatrix.
#include "core/look_at.h"

// Builds the view's rows from two cross products, then translates by -eye on the right, so points
// are moved before being rotated.
mat4_t lookAtMatrix(const vec3_t& eye, const vec3_t& target, const vec3_t& up) {
    vec3_t f = target - eye;
    vec3Normalize(f);
    vec3_t s = vec3Cross(f, up);
    vec3Normalize(s);
    const vec3_t u = vec3Cross(s, f);
    mat4_t m;
    for (int c = 0; c < 3; ++c) {
        m.m[4 * c + 0] = s[c];
        m.m[4 * c + 1] = u[c];
        m.m[4 * c + 2] = -f[c];
    }
    mat4Translate(m, -eye.x, -eye.y, -eye.z);
    return m;
}
