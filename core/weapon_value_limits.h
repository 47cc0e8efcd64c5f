// weapon_value_limits.h - the ranges a weapon record must keep so that the code using it stays finite and in range.
#pragma once

#include "core/weapons_table.h"

#include <iosfwd>

// The name of the first value of r that the game cannot use, or nullptr when every
// value is usable. Unusable: a number that is not finite or lies outside its range
// (a reload time, speed or rate of fire of 0 would divide by zero; damages and
// distances must truncate to int and be scaled by 40 without overflow), a zoom of 1
// (the zoom level is kept between 2 and the zoom), a fall-off end that does not lie
// beyond its start once both are truncated (the damage fall-off divides by the
// difference), a sound slot outside the 100 slots, a name or suffix longer than a
// weapon model holds, or a name with a path separator (it is a file-name stem).
const char* unusableWeaponValue(const arme_t& r);

// Puts back from fallback every value of r that is unusable (both fall-off distances
// together), writing one line per value on log (may be null) for weapon index.
void keepUsableWeaponValues(arme_t& r, const arme_t& fallback, int index, std::ostream* log);
