// effect_time.h - the effects' clock stamps (milliseconds of mediaTime) and their random fraction.
//
// A stamp of 0 means "never" for a particle's death and "no fuse" for a projectile, and a fuse of 1
// means "at the next update": those values are tested first. Any other stamp is compared with now
// as a signed 32-bit difference, so that a stamp up to 24 days ahead stays ahead across the wrap.
#pragma once

#include <cstdint>

#include "core/math3d.h"
#include "core/random.h"

constexpr uint32_t STAMP_NEVER = 0;  // death time: the particle never dies; fuse: none
constexpr uint32_t FUSE_NOW = 1;     // the projectile explodes at its next update

// now + ms, moved off the sentinel values 0 and 1 (a stamp that lands on them near the wrap would
// otherwise read as "never" or "at once").
inline uint32_t stampAfter(uint32_t now, uint32_t ms) {
    const uint32_t s = now + ms;
    return s <= FUSE_NOW ? FUSE_NOW + 1 : s;
}

// The stamp lies before now.
inline bool stampPassed(uint32_t stamp, uint32_t now) { return int32_t(now - stamp) > 0; }

// Milliseconds from now until the stamp (negative once it has passed).
inline int32_t stampRemaining(uint32_t stamp, uint32_t now) { return int32_t(stamp - now); }

// A random fraction in [0, 1]: (rand & 0x7fff) / 32767.
inline float randomFraction() { return float(gameRand() & 0x7fff) / 32767.0f; }

// A random unit vector (cos a cos b, sin a cos b, sin b) with a, b each 2 pi x a fraction.
vec3_t randomDirection();
