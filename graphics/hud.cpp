// hud.cpp - the head-up display: its pictures, pulses, damage wedges and drawing.
#include "graphics/hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_files.h"
#include "core/frame_limiter.h"
#include "graphics/draw2d.h"

namespace {
// Animates and draws the head-up display. A hit adds a damage wedge and restarts the damage pulse,
// update() ages pulses and wedges by the elapsed seconds, and draw() turns each pulse into a
// wobble that changes an icon's size. Drawing runs back to front with blending on and depth off,
// so the strip lies over the bars and the labels come last.
constexpr float WOBBLE_END = 7;
constexpr float PI = 3.14159265358979f;
constexpr float WEDGE_RADIUS = 28;
constexpr float HEALTH_X = 155, ICON_Y = 48;
// The strip texture is padded to 512 columns, so stopping at 450/512 (about 0.879) keeps the
// padding off the screen.
constexpr float STRIP_S = 450.0f / 512.0f;

void loadIcon(picture_t& p, const char* file) { p.load(dataPath(DATA_HUD_ICON, file).c_str()); }

void drawIcon(const picture_t& p, float cx, float cy, int w, int h, float divisor) {
    float x[4], y[4];
    // The divisor works inversely: a 96-pixel side at divisor 3 gives a half-extent of 32, and a
    // smaller divisor draws a larger icon.
    hudIconCorners(cx, cy, w, h, divisor, x, y);
    static const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    d2Quad(x, y, p.texture.name, uv);
}
}  // namespace

// The deepest swing is about -2.33, near t = 0.15. At t = 7 the envelope is only e^-6, about
// 0.0025, so the cut to 0 does not show.
float hudWobble(float t) { return t < WOBBLE_END ? std::sin(-10 * t) * std::exp(1 - t) : 0.0f; }

void hudIconCorners(float cx, float cy, int w, int h, float s, float x[4], float y[4]) {
    const float a = float(h) / s, b = float(w) / s;
    x[0] = cx - a, y[0] = cy - b;
    x[1] = cx + a, y[1] = cy - b;
    x[2] = cx + a, y[2] = cy + b;
    x[3] = cx - a, y[3] = cy + b;
}

hud_t::hud_t() {
    loadIcon(ammog, "ammog.bmp");
    loadIcon(ammo, "ammo.bmp");
    loadIcon(vie, "vie.bmp");
    loadIcon(players, "players.png");
    loadIcon(missile, "missile.bmp");
    loadIcon(smoke2, "smoke2.bmp");
    loadIcon(lazer1, "lazer1.bmp");
    strip.load(dataPath(DATA_HUD_STRIP).c_str(), 512, 64);
    for (int i = 0; i < GRADE_COUNT; ++i) grades[i].load(dataPath(DATA_GRADE_ICON, i + 1).c_str());
}

void hud_t::update(float seconds) {
    for (float* pulse : {&playersPulse, &damagePulse, &gradePulse})
        if (*pulse < PULSE_END) *pulse += seconds;
    // Every indicator starts with the same lifetime and joins at the back, so the front one
    // expires first and checking the front is enough.
    for (damageIndicator_t& d : damageIndicators) d.remaining -= seconds;
    while (!damageIndicators.empty() && damageIndicators.front().remaining < 0) damageIndicators.pop_front();
}

void hud_t::update() { update(frameTime); }

void hud_t::addDamageIndicator(float angle) {
    // Dropping the oldest before the push keeps the list at 16 entries or fewer.
    if (damageIndicators.size() >= MAX_INDICATORS) damageIndicators.pop_front();
    damageIndicators.push_back({angle, INDICATOR_SECONDS});
    damagePulse = 0;
}

void hud_t::setGradeIcon(int gradeId) {
    if (gradeId >= 1 && gradeId <= GRADE_COUNT) gradeIcon = gradeId;
}

// Names must match exactly, including case; null and unlisted names get the general ammo icon.
const picture_t& hud_t::ammoIconFor(const char* weaponName) const {
    const char* n = weaponName ? weaponName : "";
    if (std::strcmp(n, "plasma") == 0) return missile;
    if (std::strcmp(n, "c4") == 0) return lazer1;
    if (std::strcmp(n, "grenade") == 0) return ammog;
    if (std::strcmp(n, "fumigene") == 0) return smoke2;
    return ammo;
}

void hud_t::draw(int ammoInClip, int magazineSize, int health, int energy, int playerCount, const char* weaponName,
                 float lookAngle) {
    // A negative health would make the bar run left of its origin at x = 180.
    if (health < 0) health = 0;
    d2BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d2Blend(true);
    d2DepthWrites(false);
    d2DepthTest(false);

    // Shortly after a hit the wobble nears -2.33: green and blue drop below 0, leaving red, and
    // the divisor falls to about 1.8, which enlarges the icon.
    const float damageWobble = hudWobble(damagePulse);
    d2Colour(1, 1 + damageWobble, 1 + damageWobble, 1);
    drawIcon(vie, HEALTH_X, ICON_Y, vie.width, vie.height, 3 + damageWobble / 2);
    d2Colour(1, 1, 1, 1);
    drawIcon(players, 35, ICON_Y, vie.width, vie.height, 3 + hudWobble(playersPulse));
    // gradeIcon is public and can bypass setGradeIcon, so an out-of-range value falls back to the
    // last grade instead of indexing outside the array.
    const int g = gradeIcon >= 1 && gradeIcon <= GRADE_COUNT ? gradeIcon - 1 : GRADE_COUNT - 1;
    drawIcon(grades[g], 95, ICON_Y, grades[g].width, grades[g].height, 5 + hudWobble(gradePulse));

    for (const damageIndicator_t& d : damageIndicators) {
        // A hit from the direction of view gives PI/2, straight up. The wedge spans PI/8 to either
        // side and fades with its remaining time: 2.5 seconds left gives alpha 0.25.
        const float a = d.angle - lookAngle + PI / 2;
        const float x[3] = {HEALTH_X, HEALTH_X + WEDGE_RADIUS * std::cos(a + PI / 8),
                            HEALTH_X + WEDGE_RADIUS * std::cos(a - PI / 8)};
        const float y[3] = {ICON_Y, ICON_Y + WEDGE_RADIUS * std::sin(a + PI / 8),
                            ICON_Y + WEDGE_RADIUS * std::sin(a - PI / 8)};
        d2Colour(1, 1, 0, d.remaining / INDICATOR_SECONDS);
        d2Triangle(x, y);
    }

    d2Colour(1, 0, 0, 1);
    d2Rect(180, 36, 180 + 1.5f * float(health), 46);
    d2Colour(0, 0, 1, 1);
    d2Rect(180, 56, 180 + 1.5f * float(energy), 66);

    d2Colour(1, 1, 1, 1);
    {
        const float x[4] = {0, 450, 450, 0}, y[4] = {16, 16, 80, 80};
        const float uv[8] = {0, 0, STRIP_S, 0, STRIP_S, 1, 0, 1};
        d2Quad(x, y, strip.texture.name, uv);
    }
    {
        const float x[4] = {350, 382, 382, 350}, y[4] = {16, 16, 48, 48};
        static const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        d2Quad(x, y, ammoIconFor(weaponName).texture.name, uv);
    }

    d2Blend(false);
    d2Colour(1, 1, 1, 1);
    // With a draw recorder installed there is no GL context, so the direct GL call must be
    // skipped.
    if (!activeDrawRecorder()) glDisable(GL_TEXTURE_2D);
    char text[32];
    std::snprintf(text, sizeof text, "vie: %i", health);
    d2BitmapText(text, 190, 37);
    d2BitmapText("energie", 190, 57);
    std::snprintf(text, sizeof text, "%i", playerCount);
    d2BitmapText(text, 16, 51);
}
