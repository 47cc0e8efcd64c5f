// font_atlas.cpp - building a font's glyph atlas with SDL_ttf: rendering, row packing, upload.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/paths.h"

namespace {
// Turns a TrueType font into one alpha texture plus a table of where each glyph lies in it. build
// renders the characters to surfaces first, since packGlyphRows needs every size before it can fix
// the atlas size; it then copies the coverage in, fills the glyph table and uploads. With a draw
// recorder installed the texture is skipped, but the glyph table is still filled, so text can be
// measured without OpenGL.
constexpr int ATLAS_ROW_WIDTH = 512;
constexpr int GLYPH_GAP = 2;

// Latin-1 byte to UTF-8: the byte is the character's code point.
std::string latin1ToUtf8(unsigned char c) {
    // Codes from 0x80 up take two bytes: 0xE9 becomes 0xC3 (top two bits) and 0xA9 (low six bits).
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

bool hasNonPowerOfTwoTextures() {
    if (activeDrawRecorder()) return false;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The extension string is null when no OpenGL context is current, which counts as unsupported.
    return ext && std::strstr(ext, "GL_ARB_texture_non_power_of_two");
}
}  // namespace

int nextPowerOfTwo(int value) {
    // Doubles from 2: 0 gives 2, 300 gives 512, and 512 stays 512.
    int p = 2;
    while (p < value) p *= 2;
    return p;
}

atlasLayout_t packGlyphRows(const std::vector<std::pair<int, int>>& sizes, bool nonPowerOfTwo) {
    atlasLayout_t out;
    int rowX = 0, rowY = 0, rowHeight = 0, widest = 0;
    for (const auto& [w, h] : sizes) {
        // The gap counts towards the limit: after a 300-pixel glyph the row stands at 302, so 208
        // more still fits (512) but 210 wraps (514). A glyph wider than the limit is placed alone
        // at the start of a row, and the atlas widens to hold it.
        if (rowX > 0 && rowX + w + GLYPH_GAP > ATLAS_ROW_WIDTH) {
            widest = std::max(widest, rowX);
            rowY += rowHeight + GLYPH_GAP;
            rowX = 0;
            rowHeight = 0;
        }
        out.places.push_back({rowX, rowY});
        rowX += w + GLYPH_GAP;
        rowHeight = std::max(rowHeight, h);
    }
    // Closes the last row, which no wrap has counted. With no glyphs both extents stay 0.
    if (rowX > 0) {
        widest = std::max(widest, rowX);
        rowY += rowHeight + GLYPH_GAP;
    }
    out.width = nonPowerOfTwo ? widest : nextPowerOfTwo(widest);
    out.height = nonPowerOfTwo ? rowY : nextPowerOfTwo(rowY);
    return out;
}

Charset_Texture_Fragment::~Charset_Texture_Fragment() {
    if (texture != 0 && !activeDrawRecorder()) {
        // OpenGL may hand the deleted name out again; a stale boundTexture would make the new
        // texture look already bound.
        if (boundTexture == texture) boundTexture = 0;
        glDeleteTextures(1, &texture);
    }
}

void Charset_Texture_Fragment::build(const char* path, int pixelSize, const std::string& charset) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(SDL_GetError());
    std::string resolved = path ? resolvePath(path) : std::string();
    // Falls back to the path as given when resolving yields nothing; a null path becomes an empty
    // name.
    TTF_Font* font = TTF_OpenFont(resolved.empty() ? (path ? path : "") : resolved.c_str(), pixelSize);
    if (!font) throw std::runtime_error(SDL_GetError());

    struct rendered_t {
        unsigned char code;
        SDL_Surface* surface;
    };
    std::vector<rendered_t> rendered;
    std::vector<std::pair<int, int>> sizes;
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (unsigned char c : charset) {
        // Characters the font lacks get no entry, which later makes glyphFor fall back to '?'.
        if (!TTF_GlyphIsProvided32(font, c)) continue;
        SDL_Surface* s = TTF_RenderUTF8_Shaded(font, latin1ToUtf8(c).c_str(), white, black);
        // The soft hyphen shapes to nothing; it shows as the hyphen it stands for.
        if (!s && c == 0xAD) s = TTF_RenderUTF8_Shaded(font, "-", white, black);
        if (!s) continue;
        // Both lists grow together, so index i means the same glyph in rendered, sizes and
        // atlas.places.
        rendered.push_back({c, s});
        sizes.emplace_back(s->w, s->h);
    }
    const atlasLayout_t atlas = packGlyphRows(sizes, hasNonPowerOfTwoTextures());
    atlasWidth = atlas.width;
    atlasHeight = atlas.height;

    // Coverage bytes, the atlas's top row first: the surface's rows run downwards and become
    // the texture's rows upwards, so v of the top edge is y / H.
    std::vector<unsigned char> coverage(size_t(atlasWidth) * size_t(atlasHeight), 0);
    glyphs.clear();
    for (size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i].surface;
        const glyphPlace_t at = atlas.places[i];
        SDL_LockSurface(s);
        const SDL_Palette* pal = s->format->palette;
        for (int row = 0; row < s->h; ++row) {
            // Steps by pitch, since a surface row may be padded beyond its width.
            const auto* src = static_cast<const unsigned char*>(s->pixels) + size_t(row) * size_t(s->pitch);
            unsigned char* dst = coverage.data() + size_t(at.y + row) * size_t(atlasWidth) + size_t(at.x);
            // Shaded text is palettised from black to white, so the red channel of the palette
            // entry is the coverage.
            for (int x = 0; x < s->w; ++x) dst[x] = pal ? pal->colors[src[x]].r : src[x];
        }
        SDL_UnlockSurface(s);
        glyph_t g;
        g.width = float(s->w);
        g.height = float(s->h);
        g.uLeft = float(at.x) / float(atlasWidth);
        g.uRight = float(at.x + s->w) / float(atlasWidth);
        // Rows are stored top first, so the bottom edge has the larger v: a 16-pixel glyph at y 0
        // in a 64-row atlas has vTop 0 and vBottom 0.25.
        g.vBottom = float(at.y + s->h) / float(atlasHeight);
        g.vTop = float(at.y) / float(atlasHeight);
        glyphs[rendered[i].code] = g;
        SDL_FreeSurface(s);
    }
    uploadAtlas(coverage);
    TTF_CloseFont(font);
}

void Charset_Texture_Fragment::uploadAtlas(const std::vector<unsigned char>& coverage) {
    if (activeDrawRecorder() || atlasWidth == 0 || atlasHeight == 0) return;
    // A second build reuses the texture name and replaces its image.
    if (texture == 0) glGenTextures(1, &texture);
    bindTexture(texture);
    // Rows are tightly packed bytes; the default alignment of 4 would skew an atlas whose width is
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Coverage goes into alpha alone, leaving the colour to the current drawing colour.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlasWidth, atlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 coverage.data());
}
