// font.h - fonts: the glyph atlas of one TrueType font (Charset_Texture_Fragment), its text pen
// (Stylo_GL) and font_t, one font with its print size. Texts are Latin-1 bytes.
#pragma once

#include <GL/gl.h>

#include <bitset>
#include <map>
#include <string>
#include <vector>

struct glyph_t {
    float uLeft = 0, uRight = 0, vBottom = 0, vTop = 0;  // atlas coordinates of the glyph's edges
    float width = 0, height = 0;                         // rendered size in atlas pixels
};

// Rows of the atlas: glyphs of (width, height) packed left to right in rows of at most 512
// pixels with a 2-pixel gap after each glyph and each row.
struct glyphPlace_t {
    int x = 0, y = 0;  // top-left corner in the atlas, y downwards
};
struct atlasLayout_t {
    int width = 0, height = 0;  // atlas size, rounded up to powers of two unless nonPowerOfTwo
    std::vector<glyphPlace_t> places;
};
atlasLayout_t packGlyphRows(const std::vector<std::pair<int, int>>& sizes, bool nonPowerOfTwo);
int nextPowerOfTwo(int value);  // at least 2

// One quad of a laid-out text: from (x0, y0) to (x1, y1), y upwards.
struct glyphQuad_t {
    unsigned char code;  // the glyph drawn (after the missing-glyph fallback)
    float x0, y0, x1, y1;
};

class Charset_Texture_Fragment {
public:
    GLuint texture = 0;
    std::map<unsigned char, glyph_t> glyphs;
    int atlasWidth = 0, atlasHeight = 0;

    Charset_Texture_Fragment() = default;
    Charset_Texture_Fragment(const Charset_Texture_Fragment&) = delete;
    Charset_Texture_Fragment& operator=(const Charset_Texture_Fragment&) = delete;
    ~Charset_Texture_Fragment();

    // Renders each character of charset with SDL_ttf at pixelSize and uploads the atlas.
    // Throws std::runtime_error when the font does not open.
    void build(const char* path, int pixelSize, const std::string& charset);
    // Draws one character inside the pen's quad batch; returns the next x.
    float Draw(unsigned char c, float x, float y, float size);
    float drawGlyphQuad(unsigned char c, float x, float y, float size);
    // The glyph that prints for c: its own, else '?' (the byte is reported once on stderr),
    // else null.
    const glyph_t* glyphFor(unsigned char c, unsigned char* drawn = nullptr);
    float advance(unsigned char c, float size);
    // The quads a print would draw: line feeds return to x and go down by size.
    std::vector<glyphQuad_t> layout(const char* text, float x, float y, float size);

private:
    void uploadAtlas(const std::vector<unsigned char>& coverage);
    std::bitset<256> reported;
};

class Stylo {
public:
    virtual ~Stylo() = default;
    virtual void buildGlyphs(const char* path, int pixelSize) = 0;
    virtual void print(const char* text, float x, float y, float size) = 0;
};

class Stylo_GL : public Stylo {
public:
    Charset_Texture_Fragment charset;
    void buildGlyphs(const char* path, int pixelSize) override;  // codes 1 to 255
    // Texturing and blending on; the current colour tints the text.
    void print(const char* text, float x, float y, float size) override;
};

class font_t {
public:
    int size = 16;
    Stylo_GL pen;

    explicit font_t(const char* path);
    font_t(const font_t&) = delete;
    font_t& operator=(const font_t&) = delete;
    void print(int x, int y, const char* text);
};
