// canvas.cpp - canvas_t drawing: distance-field shapes, gradients, blits and SDL_ttf text.
#include "tools/make_data/canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Draws into an RGBA byte array with straight, not premultiplied, alpha. Circles, rings, lines and
// rounded boxes hand a distance function to fillDistance, which turns distance into edge coverage
// and passes it to blend; polygons, soft spots, text and blits compute their own coverage and end
// in blend too. fillRect and verticalGradient go through set and overwrite what was there. Fonts
// are opened on first use, shared by all canvases through one cache, and stay open until
// closeToolFonts.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Keyed by font and size, because an open TTF_Font is used here at one size. The cache owns the
// pointers, so callers must not close them.
std::map<std::pair<int, int>, TTF_Font*>& fontCache() {
    static std::map<std::pair<int, int>, TTF_Font*> cache;
    return cache;
}

// Starts SDL_ttf when needed, so text also works again after closeToolFonts. A failed open throws
// before anything is cached, and a later call tries again.
TTF_Font* openFont(toolFont_t font, int size) {
    auto key = std::make_pair(static_cast<int>(font), size);
    auto& cache = fontCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    TTF_Font* f = TTF_OpenFont(toolFontFile(font), size);
    if (!f) throw std::runtime_error(std::string(toolFontFile(font)) + ": " + TTF_GetError());
    cache[key] = f;
    return f;
}

}  // namespace

colour_t mix(colour_t a, colour_t b, float t) {
    t = clamp01(t);
    // The bytes are promoted to int, so y - x may be negative: from 205 to 0 at t = 0.55 gives 92.
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return colour_t{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The paths are absolute: the fonts must be installed there on the machine running the tool, or
// openFont throws.
const char* toolFontFile(toolFont_t font) {
    switch (font) {
    case FONT_SANS_BOLD: return "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    case FONT_DEJAVU_BOLD: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case FONT_MONO_BOLD: return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    }
    return "";
}

canvas_t::canvas_t(int w, int h, colour_t fill) : width(w), height(h), px(static_cast<size_t>(w) * h * 4) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = fill.r;
        px[i + 1] = fill.g;
        px[i + 2] = fill.b;
        px[i + 3] = fill.a;
    }
}

// Outside the canvas this reads as transparent black, so callers need no bounds test.
colour_t canvas_t::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return rgb(0, 0, 0, 0);
    const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
    return colour_t{p[0], p[1], p[2], p[3]};
}

// Replaces alpha as well as colour, which makes it the way to cut a clear hole; blend with a
// transparent colour changes nothing.
void canvas_t::set(int x, int y, colour_t c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void canvas_t::blend(int x, int y, colour_t c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float sa = c.a / 255.0f * clamp01(coverage);
    // Besides saving work, this keeps oa above zero for the division below.
    if (sa <= 0) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
    float da = p[3] / 255.0f;
    // Colours are weighted by alpha and divided back by oa. White at half coverage over opaque
    // black gives grey 128 with alpha 255; over a transparent pixel it stays white 255 with alpha
    // 128, with no dark fringe.
    float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    p[0] = ch(c.r, p[0]);
    p[1] = ch(c.g, p[1]);
    p[2] = ch(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

void canvas_t::fillDistance(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                            colour_t c) {
    // The box is widened by a pixel so that soft edges are not cut off, then clipped to the
    // canvas.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    int ix1 = std::min(width, static_cast<int>(std::ceil(x1)) + 1);
    int iy1 = std::min(height, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            // Coverage is full at d = -0.5, half on the outline and zero at d = 0.5.
            float cov = clamp01(0.5f - d);
            if (cov > 0) blend(x, y, c, cov);
        }
}

// The clipped loop bounds make a reversed or wholly outside rectangle draw nothing. A translucent
// c replaces the pixels beneath instead of tinting them.
void canvas_t::fillRect(int x0, int y0, int x1, int y1, colour_t c) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) set(x, y, c);
}

void canvas_t::fillRoundRect(float x0, float y0, float x1, float y1, float radius, colour_t c) {
    // hx and hy are the half sizes of the inner box left after taking off the radius, which should
    // therefore not exceed half the shorter side.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    fillDistance(x0, y0, x1, y1,
                 [=](float x, float y) {
                     float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                     float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                     // Distance to the inner box, less the radius. For a 20 x 10 box with radius
                     // 3, the middle of the right side gives 3 - 3 = 0, while the square corner
                     // gives 4.24 - 3 = 1.24 and stays empty.
                     return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
                 },
                 c);
}

void canvas_t::fillCircle(float cx, float cy, float r, colour_t c) {
    fillDistance(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
                 c);
}

// r is the middle of the stroke: radius 21 with thickness 2 covers 20 to 22.
void canvas_t::ring(float cx, float cy, float r, float thickness, colour_t c) {
    float e = r + thickness / 2;
    fillDistance(cx - e, cy - e, cx + e, cy + e,
                 [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - thickness / 2; }, c);
}

void canvas_t::line(float x0, float y0, float x1, float y1, float thickness, colour_t c) {
    float h = thickness / 2;
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    fillDistance(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
                 [=](float x, float y) {
                     // Projects the point on the segment; clamping t gives round ends reaching
                     // half the thickness past both points. A zero-length line becomes a dot
                     // rather than a division by zero.
                     float t = len2 > 0 ? clamp01(((x - x0) * dx + (y - y0) * dy) / len2) : 0;
                     return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - h;
                 },
                 c);
}

void canvas_t::fillPolygon(const std::vector<float>& xy, colour_t c) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        // j trails i by one point, so the first edge tested is the closing one from last to first.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Even-odd rule: a crossing to the right of the point flips the state. The first test
            // must stay first, since it rules out level edges and with them yj - yi = 0.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int y = std::max(0, static_cast<int>(minY)); y < std::min(height, static_cast<int>(maxY) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(minX)); x < std::min(width, static_cast<int>(maxX) + 1); ++x) {
            int hits = 0;
            // Sixteen samples on a 4 x 4 grid: s = 5 falls at 0.375, 0.375 within the pixel. Eight
            // hits mean half coverage.
            for (int s = 0; s < 16; ++s)
                hits += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4);
            if (hits) blend(x, y, c, hits / 16.0f);
        }
}

void canvas_t::verticalGradient(colour_t top, colour_t bottom) {
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly bottom; a one-row canvas takes top.
        colour_t c = mix(top, bottom, height > 1 ? y / float(height - 1) : 0);
        for (int x = 0; x < width; ++x) set(x, y, c);
    }
}

void canvas_t::softSpot(float cx, float cy, float r, colour_t c, float power) {
    for (int y = std::max(0, int(cy - r)); y < std::min(height, int(cy + r) + 1); ++y)
        for (int x = std::max(0, int(cx - r)); x < std::min(width, int(cx + r) + 1); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            // With power 1.5, a point halfway out gets 0.5 to the 1.5, about 0.35 of the alpha.
            if (d < 1) blend(x, y, c, std::pow(1 - d, power));
        }
}

void textSize(const std::string& utf8, toolFont_t font, int size, int& w, int& h) {
    // An SDL_ttf failure reports a size of 0 x 0, but a font that cannot be opened still throws.
    if (TTF_SizeUTF8(openFont(font, size), utf8.c_str(), &w, &h) != 0) w = h = 0;
}

void canvas_t::text(const std::string& utf8, toolFont_t font, int size, int x, int y, colour_t c,
                    textAlign_t align) {
    // SDL_ttf makes no surface for text of zero width, which would throw below.
    if (utf8.empty()) return;
    // Rendered in white because only the alpha is used, as glyph coverage; the colour comes from c
    // in blend.
    SDL_Surface* s = TTF_RenderUTF8_Blended(openFont(font, size), utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    // A known layout puts alpha in the top eight bits, as the shift below expects.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) throw std::runtime_error("SDL_ConvertSurfaceFormat failed");
    int left = align == ALIGN_LEFT ? x : (align == ALIGN_CENTRE ? x - argb->w / 2 : x - argb->w);
    SDL_LockSurface(argb);
    for (int j = 0; j < argb->h; ++j) {
        // The pitch counts bytes and may exceed four per pixel, so rows are stepped on a byte
        // pointer.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + j * argb->pitch);
        for (int i = 0; i < argb->w; ++i) {
            float cov = (row[i] >> 24) / 255.0f;
            if (cov > 0) blend(left + i, y + j, c, cov);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

void canvas_t::textInBox(const std::string& utf8, toolFont_t font, int maxSize, int x0, int y0, int x1, int y1,
                         colour_t c) {
    int size = maxSize, w = 0, h = 0;
    // Stops at size 6 even if the text still does not fit. The height may exceed the box by a
    // third of the size: at size 11, a box 16 high accepts 19.
    for (; size > 6; --size) {
        textSize(utf8, font, size, w, h);
        if (w <= x1 - x0 && h <= (y1 - y0) + size / 3) break;
    }
    // Measured again because a loop that runs down to 6 leaves the size of 7 in w and h.
    textSize(utf8, font, size, w, h);
    text(utf8, font, size, (x0 + x1) / 2, (y0 + y1) / 2 - h / 2, c, ALIGN_CENTRE);
}

void canvas_t::blit(const canvas_t& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) {
            colour_t c = src.get(i, j);
            // The source alpha goes in as coverage and the colour is made opaque, so alpha is
            // applied once.
            blend(x + i, y + j, rgb(c.r, c.g, c.b, 255), c.a / 255.0f);
        }
}

canvas_t canvas_t::scaled(int w, int h) const {
    canvas_t out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Shrinking 10 columns to 4 gives the ranges 0-2, 2-5, 5-7 and 7-10, ends excluded,
            // without gap or overlap. When enlarging, the max keeps at least one source pixel.
            int sx0 = x * width / w, sx1 = std::max(sx0 + 1, (x + 1) * width / w);
            int sy0 = y * height / h, sy1 = std::max(sy0 + 1, (y + 1) * height / h);
            double acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n) {
                    colour_t c = get(sx, sy);
                    // Weighting by alpha keeps hidden colours out: opaque red beside a transparent
                    // pixel averages to pure red with alpha 128.
                    acc[0] += c.r * c.a;
                    acc[1] += c.g * c.a;
                    acc[2] += c.b * c.a;
                    acc[3] += c.a;
                }
            colour_t o;
            o.a = static_cast<uint8_t>(std::lround(acc[3] / n));
            if (acc[3] > 0) {
                o.r = static_cast<uint8_t>(std::lround(acc[0] / acc[3]));
                o.g = static_cast<uint8_t>(std::lround(acc[1] / acc[3]));
                o.b = static_cast<uint8_t>(std::lround(acc[2] / acc[3]));
            }
            out.set(x, y, o);
        }
    return out;
}

// Fonts are closed before SDL_ttf shuts down, and the cache is emptied so that no dead pointer can
// be handed out.
void closeToolFonts() {
    for (auto& [key, f] : fontCache()) TTF_CloseFont(f);
    fontCache().clear();
    if (TTF_WasInit()) TTF_Quit();
}
