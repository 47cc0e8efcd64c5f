// hit_scan.h - the damage of a hit-scan shot and of an explosion, and the flag the damage code reads after a hit.
#pragma once

#include "graphics/studio_model.h"

// Shots reach this far; fall-off distances are kept in units of 40 map units.
constexpr float SHOT_RANGE = 14188.96f;
constexpr int HEADSHOT_DAMAGE = 1000;

// The last player hit was a team-mate under DAMAGE_NORMAL.
extern bool teamHit;

// Damage of the weapon at a horizontal distance: 1000 for a headshot, otherwise from damageMax at
// the fall-off start down to damageMin at its end. A fall-off that ends at or before its start deals
// damageMax up to the start and damageMin beyond it.
int shotDamage(const Model_MDL& weapon, float distance, bool headshot);

// An explosion's damage at a distance: damageMin + (damageMax - damageMin) x f, f falling from 1 at the
// fall-off start to 0 at its end (both in units of 40 map units). A fall-off that ends at or before its
// start gives f = 1 up to the start, else 0.
float explosionDamage(float distance, float falloffStart, float falloffEnd, float damageMin, float damageMax);
