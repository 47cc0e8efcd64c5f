// vec3d.h - the double-precision vector of the collision code and its free operations.
#pragma once

#include <cmath>

struct vec3d_t {
    double x = 0, y = 0, z = 0;
    constexpr vec3d_t() = default;
    constexpr vec3d_t(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    friend constexpr bool operator==(const vec3d_t&, const vec3d_t&) = default;
};

inline vec3d_t vec3dAdd(const vec3d_t& a, const vec3d_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3d_t vec3dSub(const vec3d_t& a, const vec3d_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Zero minus a, so that a zero component stays +0.
inline vec3d_t vec3dNegate(const vec3d_t& a) { return vec3dSub(vec3d_t{}, a); }
inline vec3d_t vec3dMul(const vec3d_t& a, const vec3d_t& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline vec3d_t vec3dScale(const vec3d_t& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline vec3d_t vec3dDiv(const vec3d_t& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double vec3dDot(const vec3d_t& a, const vec3d_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3d_t vec3dCross(const vec3d_t& a, const vec3d_t& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double vec3dLength(const vec3d_t& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// No guard against a zero length: the callers never use the result of such a division.
inline vec3d_t vec3dNormalized(const vec3d_t& a) { return vec3dDiv(a, vec3dLength(a)); }
inline void vec3dNormalize(vec3d_t& a) { a = vec3dNormalized(a); }
