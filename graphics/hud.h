// hud.h - hud_t, the head-up display in the bottom-left corner: the pulsing icons, the health and
// energy bars, the damage-direction wedges, the ammunition icon and the small labels.
#pragma once

#include <cstddef>
#include <deque>

#include "graphics/image_texture.h"

// Where a hit came from (radians, in the map's horizontal plane) and how long it still shows.
struct damageIndicator_t {
    float angle = 0;
    float remaining = 0;  // seconds
};

// The wobble of an icon whose pulse has run t seconds: sin(-10 t) e^(1 - t) while t < 7, then 0.
float hudWobble(float t);

// The corners of an icon of image size (w, h) centred at (cx, cy) with divisor s, lower-left first and
// anticlockwise: the image's height gives the half-width and its width the half-height.
void hudIconCorners(float cx, float cy, int w, int h, float s, float x[4], float y[4]);

// Made by Engine::init on the main thread. The pulses and the indicator list are also written by the
// session's dispatch thread (damage, players joining and leaving): every use of them is under
// playersLock.
class hud_t {
public:
    static constexpr int GRADE_COUNT = 10;
    static constexpr float PULSE_END = 30;           // a pulse stops growing here
    static constexpr float INDICATOR_SECONDS = 10;
    static constexpr size_t MAX_INDICATORS = 16;     // a burst of hits drops the oldest

    picture_t ammog, ammo, vie, players, missile, smoke2, lazer1;
    picture_t strip;  // padded to 512 x 64; 450 columns are drawn
    picture_t grades[GRADE_COUNT];  // grades[i] is grade i + 1

    int gradeIcon = 10;  // 1 to 10
    float playersPulse = 0;
    float damagePulse = 0;
    float gradePulse = 0;
    std::deque<damageIndicator_t> damageIndicators;  // oldest first

    hud_t();  // loads the pictures; throws when OpenGL refuses an upload
    hud_t(const hud_t&) = delete;
    hud_t& operator=(const hud_t&) = delete;

    // The pulses grow (up to 30), the indicators age and the expired ones at the front leave.
    void update(float seconds);
    void update();  // with frameTime
    void addDamageIndicator(float angle);
    // A grade id outside 1..10 keeps the icon shown.
    void setGradeIcon(int gradeId);
    // The icon of the weapon's ammunition.
    const picture_t& ammoIconFor(const char* weaponName) const;

    // lookAngle in radians; the overlay projection (window pixels, y up) is current.
    void draw(int ammoInClip, int magazineSize, int health, int energy, int playerCount, const char* weaponName,
              float lookAngle);
};
