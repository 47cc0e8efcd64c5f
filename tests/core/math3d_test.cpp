// math3d_test.cpp - vectors, matrices, the camera's view matrix and the exception texts.
#include <gtest/gtest.h>

#include <string>

#include "core/exceptions.h"
#include "core/math3d.h"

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
