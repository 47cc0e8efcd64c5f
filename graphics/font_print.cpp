// font_print.cpp - printing with a font's atlas: glyph lookup, quads, the pen and font_t.
#include <GL/gl.h>

#include <cstdio>

#include "core/diagnostics.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/image.h"

// Turns text bytes into textured quads from the font's atlas. Stylo_GL::print walks the string and
// Draw emits one quad per byte, while layout takes the same steps but returns the quads without
// touching OpenGL. Both look glyphs up through glyphFor, so a missing byte takes the width of '?',
// or no space at all if that is missing too. Keep the two walks in step, or measured text will
// differ from drawn text.
const glyph_t* Charset_Texture_Fragment::glyphFor(unsigned char c, unsigned char* drawn) {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) {
        // A text from a peer or a server may hold any byte: it prints as '?'.
        if (!reported[c]) {
            reported[c] = true;
            diagnostic("font: no glyph for byte %d, printed as '?'\n", int(c));
        }
        c = '?';
        it = glyphs.find(c);
        if (it == glyphs.end()) return nullptr;
    }
    if (drawn) *drawn = c;
    return &it->second;
}

float Charset_Texture_Fragment::advance(unsigned char c, float size) {
    const glyph_t* g = glyphFor(c);
    return g && g->height > 0 ? g->width * size / g->height : 0.f;
}

float Charset_Texture_Fragment::drawGlyphQuad(unsigned char c, float x, float y, float size) {
    // Passing &c swaps in the fallback character when c has no glyph.
    const glyph_t* g = glyphFor(c, &c);
    if (!g || g->height <= 0) return x;
    // size is the printed height and the width scales with it: an 8 x 16 glyph at size 32 is 16
    // wide.
    const float x1 = x + g->width * size / g->height;
    glTexCoord2f(g->uLeft, g->vBottom);
    glVertex3f(x, y, 0);
    glTexCoord2f(g->uRight, g->vBottom);
    glVertex3f(x1, y, 0);
    glTexCoord2f(g->uRight, g->vTop);
    glVertex3f(x1, y + size, 0);
    glTexCoord2f(g->uLeft, g->vTop);
    glVertex3f(x, y + size, 0);
    return x1;
}

float Charset_Texture_Fragment::Draw(unsigned char c, float x, float y, float size) {
    // A texture cannot be bound between glBegin and glEnd, so the caller's open batch is closed
    // and reopened. This happens at most for the first glyph of a run, as the atlas then stays
    // bound.
    if (boundTexture != texture) {
        glEnd();
        bindTexture(texture);
        glBegin(GL_QUADS);
    }
    return drawGlyphQuad(c, x, y, size);
}

std::vector<glyphQuad_t> Charset_Texture_Fragment::layout(const char* text, float x, float y, float size) {
    std::vector<glyphQuad_t> out;
    if (!text) return out;
    const float startX = x;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = startX;
            // With y upwards, the next line is lower: from y 100 at size 16 it goes to 84.
            y -= size;
            continue;
        }
        unsigned char drawn = c;
        const glyph_t* g = glyphFor(c, &drawn);
        if (!g || g->height <= 0) continue;
        const float x1 = x + g->width * size / g->height;
        out.push_back({drawn, x, y, x1, y + size});
        x = x1;
    }
    return out;
}

void Stylo_GL::buildGlyphs(const char* path, int pixelSize) {
    std::string set;
    // Code 0 is left out because it ends a string. The counter is an int, as an unsigned char
    // would wrap at 255 and never finish.
    for (int c = 1; c <= 255; ++c) set += char(c);
    charset.build(path, pixelSize, set);
}

void Stylo_GL::print(const char* text, float x, float y, float size) {
    if (!text) return;
    // The text is recorded whole, line feeds included, not glyph by glyph.
    if (activeDrawRecorder()) {
        d2RecordText(text, x, y, size);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    const float startX = x;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = startX;
            y -= size;
        } else {
            x = charset.Draw(c, x, y, size);
        }
    }
    glEnd();
}

// The atlas is rendered at 16 pixels whatever size is set later; print scales those glyphs. A font
// that does not open throws from here.
font_t::font_t(const char* path) { pen.buildGlyphs(path, 16); }

void font_t::print(int x, int y, const char* text) { pen.print(text, float(x), float(y), float(size)); }
