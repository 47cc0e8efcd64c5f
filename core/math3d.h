// math3d.h - vec3_t, mat4_t (OpenGL column order) and camera_t with its view matrix.
#pragma once

struct vec3_t {
    float x = 0, y = 0, z = 0;
    vec3_t() = default;
    vec3_t(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    vec3_t operator+(const vec3_t& o) const { return {x + o.x, y + o.y, z + o.z}; }
    vec3_t operator-(const vec3_t& o) const { return {x - o.x, y - o.y, z - o.z}; }
    vec3_t operator*(float s) const { return {x * s, y * s, z * s}; }
    vec3_t& operator+=(const vec3_t& o) { x += o.x; y += o.y; z += o.z; return *this; }
    vec3_t& operator-=(const vec3_t& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    vec3_t& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

inline float vec3Dot(const vec3_t& a, const vec3_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3_t vec3Cross(const vec3_t& a, const vec3_t& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float vec3Length(const vec3_t& v);
void vec3Normalize(vec3_t& v);
vec3_t& vec3NormalizeAndReturn(vec3_t& v);

// Element (row r, column c) is m[4 * c + r]; the translation sits at 12, 13, 14.
struct mat4_t {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

void mat4Identity(mat4_t& m);
void mat4Mul(mat4_t& out, const mat4_t& a, const mat4_t& b);
void mat4MulInPlace(mat4_t& m, const mat4_t& r);
// Write only the rotation terms; the caller passes an identity matrix.
void mat4SetRotationX(mat4_t& m, float degrees);
void mat4SetRotationY(mat4_t& m, float degrees);
void mat4SetRotationZ(mat4_t& m, float degrees);
void mat4Translate(mat4_t& m, float x, float y, float z);
void mat4Scale(mat4_t& m, float x, float y, float z);

// Degrees to radians, in single precision as the game computes it.
constexpr float DEG2RAD = 0.017453292f;

struct camera_t {
    mat4_t view;
    vec3_t position;
    float angles[3] = {0, 0, 0};  // degrees about X, Y, Z

    // view = Rx(angles[0]) * Ry(angles[1]) * Rz(angles[2]) * T(-position)
    void buildView();
    void clampAngleX();
};
