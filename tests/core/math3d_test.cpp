// math3d_test.cpp - vectors, matrices, the camera's view matrix and the exception texts.
#include <gtest/gtest.h>

#include <string>

#include "core/exceptions.h"
#include "core/math3d.h"

// Pins the vector, matrix, camera, exception and random-number code with small cases whose results
// can be worked out by hand. The camera is tried with zero angles first and then against OpenGL's
// own matrix stack, which needs a context. Matrices are flat arrays of 16 in column-major order
// throughout. The tests share no fixture; the one thing that outlives a test is the random source,
// so its test puts the default back.
TEST(Vec3, NormalizeZeroStaysZero) {
    vec3_t v;
    vec3Normalize(v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
}

TEST(Camera, ZeroAnglesGiveTranslation) {
    camera_t c;
    c.position = {1, 2, 3};
    c.buildView();
    // Elements 12 to 14 are the translation column; it is the position negated because the view
    // moves the world, not the eye.
    EXPECT_FLOAT_EQ(c.view[12], -1);
    EXPECT_FLOAT_EQ(c.view[13], -2);
    EXPECT_FLOAT_EQ(c.view[14], -3);
    EXPECT_FLOAT_EQ(c.view[0], 1);
}

TEST(Exceptions, LongTextKeepsFirst255) {
    std::string text(300, 'x');
    basic_exception e(text.c_str());
    EXPECT_EQ(std::string(e.what()), std::string(255, 'x'));
    EXPECT_STREQ(out_of_memory().what(), "out of memory");
    // A null text must read back as an empty string, so what() can be compared or printed without
    // a test for null.
    EXPECT_STREQ(basic_exception(nullptr).what(), "");
}

#include <GL/gl.h>

#include "gl_test_context.h"

TEST(Camera, ViewMatrixMatchesGlRotations) {
    glTestContext gl(64, 64);
    REQUIRE_GL(gl);
    camera_t c;
    c.position = {10, -20, 5};
    c.angles[0] = 30;
    c.angles[1] = -45;
    c.angles[2] = 120;
    c.buildView();
    // Each GL call multiplies on the right, giving Rx * Ry * Rz * T: a point is moved by the
    // negated position first and rotated about z, y, then x. Another order in buildView would
    // differ here.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glRotatef(-45, 0, 1, 0);
    glRotatef(120, 0, 0, 1);
    glTranslatef(-10, 20, -5);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(c.view[i], m[i], 1e-4) << "element " << i;
}

#include "core/random.h"

TEST(Vec3, LengthAndNormalizeTable) {
    const struct { vec3_t in; float length; vec3_t unit; } cases[] = {
        {{3, 4, 0}, 5, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, 2, {0, 0, -1}},
        {{1, 1, 1}, 1.7320508f, {0.57735027f, 0.57735027f, 0.57735027f}},
        {{0, 0, 0}, 0, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        vec3_t v = k.in;
        EXPECT_FLOAT_EQ(vec3Length(v), k.length);
        vec3_t& r = vec3NormalizeAndReturn(v);
        // The same object must come back, not a copy, so calls can be chained on it.
        EXPECT_EQ(&r, &v);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], k.unit[i], 1e-6) << i;
    }
}

TEST(Camera, ClampAngleXTable) {
    const struct { float in, out; } cases[] = {{40, 25}, {-30, -25}, {10, 10}, {25, 25}, {-25, -25}};
    for (const auto& k : cases) {
        camera_t c;
        c.angles[0] = k.in;
        // 70 is beyond the 25 degree limit on purpose: a clamp that touched this axis too would
        // show.
        c.angles[1] = 70;
        c.clampAngleX();
        EXPECT_EQ(c.angles[0], k.out) << k.in;
        EXPECT_EQ(c.angles[1], 70);
    }
}

TEST(Mat4, RotationsTranslationAndProduct) {
    // (matrix, point, expected image of the point)
    auto apply = [](const mat4_t& m, vec3_t p) {
        return vec3_t{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    };
    mat4_t rx, rz, t, rxThenT;
    mat4SetRotationX(rx, 90);
    mat4SetRotationZ(rz, 90);
    mat4Translate(t, 1, 2, 3);
    // The right-hand factor acts first: the origin goes to (1, 2, 3), then the quarter turn about
    // x makes it (1, -3, 2).
    mat4Mul(rxThenT, rx, t);
    const struct { const char* name; const mat4_t* m; vec3_t p, image; } cases[] = {
        {"Rx(90) turns y into z", &rx, {0, 1, 0}, {0, 0, 1}},
        {"Rz(90) turns x into y", &rz, {1, 0, 0}, {0, 1, 0}},
        {"T moves the point", &t, {1, 1, 1}, {2, 3, 4}},
        {"Rx * T translates first", &rxThenT, {0, 0, 0}, {1, -3, 2}},
    };
    for (const auto& k : cases) {
        vec3_t got = apply(*k.m, k.p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], k.image[i], 1e-5) << k.name << " " << i;
    }
    // id is never filled in, so this also requires a new mat4_t to be the identity.
    mat4_t m = rx, id;
    mat4MulInPlace(m, id);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], rx[i]);
    mat4Identity(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], id[i]);
}

TEST(Random, RandomFloatReachesBothEnds) {
    // A draw of 65535 must be brought down to 32767 and so give the upper end, 10. Equal ends give
    // that value for any draw.
    const struct { int draw; float a, b, out; } cases[] = {
        {0, -1, 3, -1}, {32767, -1, 3, 3}, {32767 + 32768, 0, 10, 10}, {16384, 2, 2, 2}, {0, 2, 2, 2},
    };
    for (const auto& k : cases) {
        setGameRandSource([&] { return k.draw; });
        EXPECT_FLOAT_EQ(randomFloat(k.a, k.b), k.out) << k.draw;
        EXPECT_GE(gameRand(), 0);
        EXPECT_LE(gameRand(), GAME_RAND_MAX);
    }
    // The lambda refers to this test's local table, so it must be replaced before the test
    // returns.
    setGameRandSource(nullptr);
    for (int i = 0; i < 1000; ++i) {
        int r = gameRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, GAME_RAND_MAX);
    }
}
