// weapon_choice.h - which weapon the category keys and the previous/next steps choose, from the game's
// allowed weapons, the account's level cap and the preferred level of each category.
#pragma once

#include "core/weapons_table.h"  // WEAPON_CATEGORIES, WEAPON_LEVELS: index = category * 4 + level - 1

// The availability string: '-' forbids the weapon at that index; an empty string allows all.
bool weaponAllowed(const char* availability, int index);

// The level cap: the account's weapon level (4 in LAN mode and with the debug setting), kept to 1..4.
int weaponLevelCap(int accountLevel, bool lanOrDebug);
// The level a category starts from: its preferred level index (0..3, kept so) + 1, at most the cap.
int preferredWeaponLevel(int preferredIndex, int cap);

// The category's weapon: the one at level when allowed, else the highest allowed level from the cap
// down; -1 when none is allowed.
int categoryWeapon(const char* availability, int category, int level, int cap);

// How the previous and next steps run.
enum weaponRegime_t { WEAPON_STEPS_SNIPER, WEAPON_STEPS_DEBUG, WEAPON_STEPS_ONLINE, WEAPON_STEPS_LAN };

struct weaponStep_t {
    int weapon = -1;    // the weapon chosen; -1 when none qualifies (nothing changes)
    int category = 0;   // the current category afterwards (online steps move it)
};

// One previous (next = false) or next step from the weapon held and the current category. levels[]
// are the categories' levels (online only). Every search covers one full cycle at most.
weaponStep_t stepWeapon(weaponRegime_t regime, bool next, int weapon, int category, const char* availability,
                        const int levels[WEAPON_CATEGORIES], int cap);
