// draw2d.cpp - the 2D drawing primitives: OpenGL immediate mode, or the test recorder.
#include "graphics/draw2d.h"

#include <GL/freeglut.h>

#include <cstring>

#include "graphics/image.h"
#include "platform/sdl_libraries.h"

namespace {
// Sends each 2D primitive either to OpenGL or, while a recorder is installed, into its list of
// calls. Colour, blending and depth writes become fields of the recorder, and each recorded
// primitive copies the colour and blending current at that moment. Setters therefore have to come
// before the primitive they affect, on both paths. The recorder is held as a plain pointer, so it
// must outlive its installation.
drawRecorder_t* recorder = nullptr;

// Returns copies in recording order, so the result stays valid when calls grows later.
std::vector<drawCall_t> ofKind(const std::vector<drawCall_t>& calls, drawCall_t::kind_t kind) {
    std::vector<drawCall_t> out;
    for (const auto& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}
}  // namespace

std::vector<drawCall_t> drawRecorder_t::texts() const { return ofKind(calls, drawCall_t::text); }
std::vector<drawCall_t> drawRecorder_t::quads() const { return ofKind(calls, drawCall_t::quad); }
std::vector<drawCall_t> drawRecorder_t::triangles() const { return ofKind(calls, drawCall_t::triangle); }

void setDrawRecorder(drawRecorder_t* r) { recorder = r; }
drawRecorder_t* activeDrawRecorder() { return recorder; }

void d2Colour(float r, float g, float b, float a) {
    if (recorder) {
        const float c[4] = {r, g, b, a};
        std::memcpy(recorder->colour, c, sizeof c);
        return;
    }
    glColor4f(r, g, b, a);
}

void d2Blend(bool on) {
    if (recorder) {
        recorder->blend = on;
        return;
    }
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void d2BlendFunc(GLenum src, GLenum dst) {
    // Blend factors are not recorded; a recorded call shows just whether blending was on.
    if (!recorder) glBlendFunc(src, dst);
}

void d2DepthWrites(bool on) {
    if (recorder) {
        recorder->depthWrites = on;
        return;
    }
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void d2DepthTest(bool on) {
    if (recorder) return;
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// Depth z is not recorded, and a recorded quad without uv keeps zero coordinates instead of the
// default ones. The arrays are copied, so callers may pass locals.
void d2Quad(const float x[4], const float y[4], GLuint texture, const float* uv, float z) {
    if (recorder) {
        drawCall_t c;
        c.kind = drawCall_t::quad;
        std::memcpy(c.x, x, sizeof c.x);
        std::memcpy(c.y, y, sizeof c.y);
        std::memcpy(c.colour, recorder->colour, sizeof c.colour);
        c.texture = texture;
        if (uv) std::memcpy(c.uv, uv, sizeof c.uv);
        c.blend = recorder->blend;
        recorder->calls.push_back(c);
        return;
    }
    // Spreads the whole texture over corners given as lower-left, lower-right, upper-right,
    // upper-left.
    static const float defaultUv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    if (texture == 0) {
        glDisable(GL_TEXTURE_2D);
    } else {
        glEnable(GL_TEXTURE_2D);
        bindTexture(texture);
        if (!uv) uv = defaultUv;
    }
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (texture != 0) glTexCoord2f(uv[2 * i], uv[2 * i + 1]);
        glVertex3f(x[i], y[i], z);
    }
    glEnd();
    // Both paths leave texturing on, so textured drawing can follow an untextured quad without
    // enabling it again.
    if (texture == 0) glEnable(GL_TEXTURE_2D);
}

void d2Rect(float x1, float y1, float x2, float y2, float z) {
    const float x[4] = {x1, x2, x2, x1};
    const float y[4] = {y1, y1, y2, y2};
    d2Quad(x, y, 0, nullptr, z);
}

void d2Triangle(const float x[3], const float y[3], float z) {
    if (recorder) {
        drawCall_t c;
        c.kind = drawCall_t::triangle;
        // Three of the four slots are filled; the last stays 0.
        std::memcpy(c.x, x, 3 * sizeof(float));
        std::memcpy(c.y, y, 3 * sizeof(float));
        std::memcpy(c.colour, recorder->colour, sizeof c.colour);
        c.blend = recorder->blend;
        recorder->calls.push_back(c);
        return;
    }
    // Texturing stays off after the triangle; d2Quad sets the state it needs itself.
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) glVertex3f(x[i], y[i], z);
    glEnd();
}

void d2BitmapText(const char* text, float x, float y) {
    if (!text) return;
    // Tested before the fonts are started, so recording needs no GLUT.
    if (recorder) {
        d2RecordText(text, x, y, 13);
        return;
    }
    if (!startBitmapFonts()) return;  // GLUT ends the process when its fonts are used before glutInit
    // OpenGL takes the text's colour from the current colour at this call, so d2Colour must come
    // earlier. If the position is clipped, the whole text is dropped.
    glRasterPos2f(x, y);
    // The cast keeps bytes above 127 from turning into negative character codes.
    for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, (unsigned char)*c);
}

void d2RecordText(const char* text, float x, float y, float size) {
    if (!recorder || !text) return;
    drawCall_t c;
    c.kind = drawCall_t::text;
    c.x[0] = x;
    c.y[0] = y;
    std::memcpy(c.colour, recorder->colour, sizeof c.colour);
    c.blend = recorder->blend;
    c.str = text;
    c.size = size;
    recorder->calls.push_back(c);
}
