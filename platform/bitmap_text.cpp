// bitmap_text.cpp - the glyph lists of GLUT's bitmap fonts, per context and font.
#include "platform/bitmap_text.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl_libraries.h"

namespace {

constexpr int GLYPHS = 256;

// The 256 lists of one font in one context: list base + c draws byte c (list base + 0 an empty bitmap,
// so that the range is whole and the driver may gather the glyphs into one texture).
struct glyphLists_t {
    void* context;
    void* font;
    GLuint base;
};
std::vector<glyphLists_t> glyphLists;  // main thread only

GLuint compileGlyphs(void* font) {
    const GLuint base = glGenLists(GLYPHS);
    if (base == 0) return 0;
    for (int c = 0; c < GLYPHS; ++c) {
        glNewList(base + GLuint(c), GL_COMPILE);
        // The pixel-store settings GLUT makes around its bitmap apply while compiling, not in the list.
        if (c == 0) glBitmap(0, 0, 0, 0, 0, 0, nullptr);
        else glutBitmapCharacter(font, c);
        glEndList();
    }
    return base;
}

GLuint listsFor(void* font) {
    void* context = SDL_GL_GetCurrentContext();
    for (const glyphLists_t& l : glyphLists)
        if (l.context == context && l.font == font) return l.base;
    const GLuint base = compileGlyphs(font);
    if (base != 0) glyphLists.push_back({context, font, base});
    return base;
}

}  // namespace

void drawBitmapText(void* font, const char* text) {
    if (!text || !*text || !startBitmapFonts()) return;
    const GLuint base = listsFor(font);
    if (base == 0) {
        for (const char* c = text; *c; ++c) glutBitmapCharacter(font, (unsigned char)*c);
        return;
    }
    glListBase(base);
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glListBase(0);
}

void forgetBitmapTextLists(void* context) {
    std::erase_if(glyphLists, [context](const glyphLists_t& l) { return l.context == context; });
}
