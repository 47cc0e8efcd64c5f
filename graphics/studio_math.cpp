// studio_math.cpp - quaternions and 3 x 4 transforms of the studio-model posing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "graphics/studio_model.h"

// Turns joint angles into quaternions and quaternions into the rotation of a 3 x 4 transform, and
// multiplies such transforms or applies them to points. Posing code goes through eulerToQuat,
// quatToMat3x4 and mat3x4Mul in that order, while quatInterpolate blends two rotations that are
// still quaternions. The quaternion functions expect unit length and do not normalise. The one
// piece of state is the thread id kept by requireStudioThread.
void eulerToQuat(const float angles[3], float q[4]) {
    float sr = std::sin(angles[0] * 0.5f), cr = std::cos(angles[0] * 0.5f);
    float sp = std::sin(angles[1] * 0.5f), cp = std::cos(angles[1] * 0.5f);
    float sy = std::sin(angles[2] * 0.5f), cy = std::cos(angles[2] * 0.5f);
    // The products apply the x turn first, then y, then z, about fixed axes.
    q[0] = sr * cp * cy - cr * sp * sy;
    q[1] = cr * sp * cy + sr * cp * sy;
    q[2] = cr * cp * sy - sr * sp * cy;
    q[3] = cr * cp * cy + sr * sp * sy;
}

void quatToMat3x4(const float q[4], float m[3][4]) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[1][0] = 2 * (x * y + w * z);
    m[2][0] = 2 * (x * z - w * y);
    m[0][1] = 2 * (x * y - w * z);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[2][1] = 2 * (y * z + w * x);
    m[0][2] = 2 * (x * z + w * y);
    m[1][2] = 2 * (y * z - w * x);
    m[2][2] = 1 - 2 * (x * x + y * y);
    // Column 3 is cleared here, so a caller that needs a translation must set it after this call.
    m[0][3] = m[1][3] = m[2][3] = 0;
}

void quatInterpolate(float out[4], float p[4], float q[4], float t) {
    float diff = 0, sum = 0;
    for (int i = 0; i < 4; ++i) {
        diff += (p[i] - q[i]) * (p[i] - q[i]);
        sum += (p[i] + q[i]) * (p[i] + q[i]);
    }
    // diff exceeds sum when the dot product is negative. q and -q are the same rotation, so
    // negating q takes the shorter arc; it changes the caller's array.
    if (diff > sum)
        for (int i = 0; i < 4; ++i) q[i] = -q[i];
    float c = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
    if (1.0f + c > 0.00000001f) {
        float wp, wq;
        // For nearly equal rotations sin(omega) vanishes, so linear weights replace the division.
        // A c rounded just above 1 also goes there and does not reach acos.
        if (1.0f - c > 0.00000001f) {
            float omega = std::acos(c), s = std::sin(omega);
            wp = std::sin((1.0f - t) * omega) / s;
            wq = std::sin(t * omega) / s;
        } else {
            wp = 1.0f - t;
            wq = t;
        }
        for (int i = 0; i < 4; ++i) out[i] = wp * p[i] + wq * q[i];
    } else {
        out[0] = -p[1];
        out[1] = p[0];
        out[2] = -p[3];
        out[3] = p[2];
        float wp = std::sin((1.0f - t) * 0.5f * float(M_PI)), wq = std::sin(t * 0.5f * float(M_PI));
        for (int i = 0; i < 3; ++i) out[i] = wp * p[i] + wq * out[i];
    }
}

void mat3x4Mul(const float a[3][4], const float b[3][4], float out[3][4]) {
    // Built aside so that out may be the same array as a or b.
    float r[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        r[i][3] = a[i][0] * b[0][3] + a[i][1] * b[1][3] + a[i][2] * b[2][3] + a[i][3];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
}

void mat3x4Transform(const float m[3][4], const float in[3], float out[3]) {
    // Copied first because callers pass one array as both in and out.
    float x = in[0], y = in[1], z = in[2];
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z + m[i][3];
}

bool vec3NearlyEqual(const float a[3], const float b[3]) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 0.001f) return false;
    return true;
}

void requireStudioThread() {
    // Set once, by whichever thread calls first, and kept for the run.
    static const std::thread::id owner = std::this_thread::get_id();
    if (std::this_thread::get_id() != owner) {
        std::fprintf(stderr, "studio model posed outside the main thread\n");
        std::abort();
    }
}
