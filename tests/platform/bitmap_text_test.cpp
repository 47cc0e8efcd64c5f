// bitmap_text_test.cpp - texts drawn from the glyph lists against the same texts drawn glyph by glyph
// with glutBitmapCharacter, read back under Xvfb.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gl_test_context.h"
#include "platform/bitmap_text.h"
#include "platform/sdl_libraries.h"

namespace {

constexpr int W = 256, H = 64;

struct textCase_t {
    const char* name;
    void* font;
    const char* text;
    bool placedInDepth;  // a label in the 3D view, tested against the depth buffer; else a 2D line
    bool blend;
};

// A grey background with a near quad over the right half: a label behind it is hidden there.
void scene(const textCase_t& t) {
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (t.placedInDepth) glFrustum(-1, 1, -0.25, 0.25, 1, 100);
    else glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (t.placedInDepth) {
        glEnable(GL_DEPTH_TEST);
        glColor4f(0, 0, 0.5f, 1);
        glBegin(GL_QUADS);
        glVertex3f(0, -1, -5);
        glVertex3f(2, -1, -5);
        glVertex3f(2, 1, -5);
        glVertex3f(0, 1, -5);
        glEnd();
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (t.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(0.8f, 0.5f, 0.5f, 0.4f);
    if (t.placedInDepth) glRasterPos3f(-0.7f, -0.05f, -10);
    else glRasterPos2f(4, 20);
}

struct picture_t {
    std::vector<unsigned char> pixels;
    float rasterAfter[4];
};

picture_t drawn(const textCase_t& t, bool glyphByGlyph) {
    scene(t);
    if (glyphByGlyph)
        for (const char* c = t.text; *c; ++c) glutBitmapCharacter(t.font, (unsigned char)*c);
    else
        drawBitmapText(t.font, t.text);
    picture_t p;
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p.rasterAfter);
    p.pixels.resize(size_t(W * H * 4));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    return p;
}

void expectSamePicture(const textCase_t& t) {
    const picture_t expected = drawn(t, true), got = drawn(t, false);
    int inked = 0, differing = 0;
    for (size_t i = 0; i < got.pixels.size(); i += 4) {
        inked += expected.pixels[i] != expected.pixels[i + 2];  // the text's red over grey or blue
        for (size_t c = 0; c < 3; ++c) differing += std::abs(int(got.pixels[i + c]) - int(expected.pixels[i + c])) > 1;
    }
    EXPECT_GT(inked, 40) << t.name << ": the text is in the picture";
    EXPECT_EQ(differing, 0) << t.name;
    for (int c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(got.rasterAfter[c], expected.rasterAfter[c]) << t.name << ": advance";
}

}  // namespace

TEST(BitmapText, GlyphListsDrawThePixelsOfGlyphByGlyphDrawing) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    ASSERT_TRUE(startBitmapFonts());
    const std::vector<textCase_t> cases = {
        {"head-up line", GLUT_BITMAP_8_BY_13, "vie: 100 energie 16", false, false},
        {"blended line with Latin-1 bytes", GLUT_BITMAP_8_BY_13, "Gr\xe2" "de \xe9t\xe9 ~{|}\x7f\xff", false, true},
        {"name label, half hidden by a nearer quad", GLUT_BITMAP_9_BY_15, "joueur12 [GIGN] \xc0\xe7", true, true},
        {"name label, not blended", GLUT_BITMAP_9_BY_15, "Zz_0123456789", true, false},
    };
    for (const textCase_t& t : cases) expectSamePicture(t);
}

// The lists belong to their context: a later context, whose list names are taken by something else,
// builds its own.
TEST(BitmapText, EachContextDrawsFromItsOwnLists) {
    const textCase_t t{"line in a later context", GLUT_BITMAP_8_BY_13, "joueur3", false, false};
    for (int round = 0; round < 2; ++round) {
        auto gl = std::make_unique<glTestContext>(W, H);
        REQUIRE_GL(*gl);
        ASSERT_TRUE(startBitmapFonts());
        if (round == 1) {
            // The names the first context's lists had now draw a white quad over the window.
            const GLuint taken = glGenLists(512);
            for (GLuint l = taken; l < taken + 512; ++l) {
                glNewList(l, GL_COMPILE);
                glRecti(-1, -1, 1, 1);
                glEndList();
            }
        }
        expectSamePicture(t);
    }
}
