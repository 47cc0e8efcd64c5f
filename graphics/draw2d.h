// draw2d.h - the drawing primitives of the widgets, text boxes and ticker, in front of OpenGL,
// and the recorder a test installs to run them without a window.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

// One recorded primitive: a quad (corners in drawing order, window pixels, y upwards) or a
// printed text (its pen position and size).
struct drawCall_t {
    enum kind_t { quad, text, triangle } kind = quad;
    float x[4] = {}, y[4] = {};  // quad corners (a triangle uses three); for text, x[0], y[0] is the pen position
    float uv[8] = {};            // a textured quad's texture coordinates, one (s, t) pair per corner
    float colour[4] = {1, 1, 1, 1};
    GLuint texture = 0;          // 0: untextured quad
    bool blend = false;
    std::string str;             // text
    float size = 0;              // text size in pixels
};

// While installed, the primitives record instead of calling OpenGL.
struct drawRecorder_t {
    std::vector<drawCall_t> calls;
    float colour[4] = {1, 1, 1, 1};
    bool blend = false;
    bool depthWrites = true;

    std::vector<drawCall_t> texts() const;
    std::vector<drawCall_t> quads() const;
    std::vector<drawCall_t> triangles() const;
};

void setDrawRecorder(drawRecorder_t* recorder);  // nullptr: back to OpenGL
drawRecorder_t* activeDrawRecorder();

void d2Colour(float r, float g, float b, float a);
void d2Blend(bool on);
void d2BlendFunc(GLenum src, GLenum dst);
void d2DepthWrites(bool on);
void d2DepthTest(bool on);
// A quad with corners (x[i], y[i]) at depth z; texture 0 draws it untextured (texturing off
// during the quad), otherwise bound and drawn with uv (8 floats, one pair per corner).
void d2Quad(const float x[4], const float y[4], GLuint texture = 0, const float* uv = nullptr, float z = 0);
// Axis-aligned untextured quad from (x1, y1) to (x2, y2).
void d2Rect(float x1, float y1, float x2, float y2, float z = 0);
// An untextured triangle (texturing off during it).
void d2Triangle(const float x[3], const float y[3], float z = 0);
// A text in GLUT's 8 x 13 bitmap font with its baseline at (x, y); recorded as a text of size 13.
void d2BitmapText(const char* text, float x, float y);
// Records a printed text (used by the pen when a recorder is installed).
void d2RecordText(const char* text, float x, float y, float size);
