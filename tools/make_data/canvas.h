// canvas.h - canvas_t: an RGBA picture in memory (top row first) with antialiased drawing and text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct colour_t {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr colour_t rgb(int r, int g, int b, int a = 255) {
    return colour_t{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                    static_cast<uint8_t>(a)};
}
colour_t mix(colour_t a, colour_t b, float t);  // a at t = 0, b at t = 1

// The fonts the tool draws with (the same files it copies into data/polices).
enum toolFont_t { FONT_SANS_BOLD, FONT_DEJAVU_BOLD, FONT_MONO_BOLD };
const char* toolFontFile(toolFont_t font);

enum textAlign_t { ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT };

struct canvas_t {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // RGBA, row 0 at the top

    canvas_t() = default;
    canvas_t(int w, int h, colour_t fill = rgb(0, 0, 0, 0));

    colour_t get(int x, int y) const;
    void set(int x, int y, colour_t c);
    // Source-over blend of c with its alpha scaled by coverage (0..1).
    void blend(int x, int y, colour_t c, float coverage = 1.0f);

    // Fills every pixel whose centre lies within the shape given by a signed distance
    // (negative inside, in pixels), antialiased over one pixel, inside the box.
    void fillDistance(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                      colour_t c);
    void fillRect(int x0, int y0, int x1, int y1, colour_t c);  // [x0, x1) x [y0, y1), no blend
    void fillRoundRect(float x0, float y0, float x1, float y1, float radius, colour_t c);
    void fillCircle(float cx, float cy, float r, colour_t c);
    void ring(float cx, float cy, float r, float thickness, colour_t c);
    void line(float x0, float y0, float x1, float y1, float thickness, colour_t c);
    void fillPolygon(const std::vector<float>& xy, colour_t c);  // x0, y0, x1, y1, ...
    void verticalGradient(colour_t top, colour_t bottom);        // replaces every pixel
    // Soft round spot: alpha falls from c.a at the centre to 0 at radius r.
    void softSpot(float cx, float cy, float r, colour_t c, float power = 1.5f);

    // UTF-8 text; (x, y) is the left, centre or right end of the text's top edge.
    void text(const std::string& utf8, toolFont_t font, int size, int x, int y, colour_t c,
              textAlign_t align = ALIGN_LEFT);
    // Text centred in the box, at the largest size up to maxSize that fits its width.
    void textInBox(const std::string& utf8, toolFont_t font, int maxSize, int x0, int y0, int x1, int y1,
                   colour_t c);

    void blit(const canvas_t& src, int x, int y);         // source-over
    canvas_t scaled(int w, int h) const;                  // box filter
};

// Size of a text at a font size, in pixels.
void textSize(const std::string& utf8, toolFont_t font, int size, int& w, int& h);
// Closes the fonts and SDL_ttf (at exit).
void closeToolFonts();
