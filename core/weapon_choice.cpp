// weapon_choice.cpp - the weapon choice rules, and the Engine's category keys and weapon steps.
#include "core/weapon_choice.h"

#include <algorithm>
#include <cstring>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/sound_loading.h"
#include "core/weapons_table.h"
#include "graphics/chat_box.h"

// Works out which weapon index a category key or a previous/next step lands on, then makes the
// local player take it. The free functions hold the rules and work from their arguments; the
// Engine methods take playersLock, find the local player, gather the inputs and hand an index of 0
// or more to takeWeapon. A negative result leaves the held weapon as it is. In the availability
// test, a null string, a negative index and an index past the string's end all count as allowed,
// so a short string restricts just the weapons it covers.
bool weaponAllowed(const char* availability, int index) {
    if (!availability || index < 0) return true;
    const size_t n = std::strlen(availability);
    return size_t(index) >= n || availability[index] != '-';
}

// An account level of 0 still gives a cap of 1, so at least one level stays open.
int weaponLevelCap(int accountLevel, bool lanOrDebug) {
    return lanOrDebug ? WEAPON_LEVELS : std::clamp(accountLevel, 1, WEAPON_LEVELS);
}

// The index is clamped before 1 is added, then the cap applies: index 3 with cap 2 gives level 4,
// lowered to 2.
int preferredWeaponLevel(int preferredIndex, int cap) {
    return std::min(std::clamp(preferredIndex, 0, WEAPON_LEVELS - 1) + 1, std::clamp(cap, 1, WEAPON_LEVELS));
}

// The requested level is tried without comparing it to cap, so callers pass one already capped.
// The fallback starts at cap, not at level, and can therefore go up: category 2, level 1, cap 3
// with index 8 forbidden tries 10, then 9, then 8 again.
int categoryWeapon(const char* availability, int category, int level, int cap) {
    if (category < 0 || category >= WEAPON_CATEGORIES) return -1;
    level = std::clamp(level, 1, WEAPON_LEVELS);
    if (weaponAllowed(availability, category * WEAPON_LEVELS + level - 1)) return category * WEAPON_LEVELS + level - 1;
    for (int l = std::clamp(cap, 1, WEAPON_LEVELS); l >= 1; --l)
        if (weaponAllowed(availability, category * WEAPON_LEVELS + l - 1)) return category * WEAPON_LEVELS + l - 1;
    return -1;
}

namespace {
constexpr int ALL_WEAPONS = WEAPON_CATEGORIES * WEAPON_LEVELS;

// Sniper games hold the pistols 0..3 and the sniper weapons 20..23 only; any other index steps into them.
int sniperStep(int w, bool next) {
    // Jumps the gap between the two ranges from either side: from weapon 10, next gives 20 and
    // previous gives 3. Weapon 19 reaches 20 by the plain increment, and 4 reaches 3 by the plain
    // decrement.
    if (next) {
        if (w >= 3 && w <= 18) return 20;
        return w + 1 > 23 ? 0 : w + 1;
    }
    if (w >= 5 && w <= 20) return 3;
    if (w > 23) return 23;
    return w - 1 < 0 ? 23 : w - 1;
}

// The remainder of a negative number is negative in C++, so ALL_WEAPONS is added before the second
// remainder: -1 becomes the last index.
int wrapStep(int w, bool next) { return ((w + (next ? 1 : -1)) % ALL_WEAPONS + ALL_WEAPONS) % ALL_WEAPONS; }
}  // namespace

// Weapon and category are clamped first, so the steps and the levels[] lookup start in range.
// Without a match, r.weapon keeps its default of -1.
weaponStep_t stepWeapon(weaponRegime_t regime, bool next, int weapon, int category, const char* availability,
                        const int levels[WEAPON_CATEGORIES], int cap) {
    weaponStep_t r;
    r.category = std::clamp(category, 0, WEAPON_CATEGORIES - 1);
    weapon = std::clamp(weapon, 0, ALL_WEAPONS - 1);
    switch (regime) {
    // Debug steps skip the availability test and take the neighbouring index.
    case WEAPON_STEPS_DEBUG:
        r.weapon = wrapStep(weapon, next);
        return r;
    case WEAPON_STEPS_SNIPER:
    case WEAPON_STEPS_LAN: {
        int w = weapon;
        // The count ends the search when everything is forbidden. A full turn comes back to the
        // starting weapon, so if that is the one allowed weapon, it is chosen again.
        for (int tries = 0; tries < ALL_WEAPONS; ++tries) {
            w = regime == WEAPON_STEPS_SNIPER ? sniperStep(w, next) : wrapStep(w, next);
            if (weaponAllowed(availability, w)) {
                r.weapon = w;
                return r;
            }
        }
        return r;
    }
    case WEAPON_STEPS_ONLINE: {
        int c = r.category;
        for (int tries = 0; tries < WEAPON_CATEGORIES; ++tries) {
            // Online steps move by category and ignore the weapon held; the level within each
            // category comes from levels[]. The last try is the starting category itself.
            c = ((c + (next ? 1 : -1)) % WEAPON_CATEGORIES + WEAPON_CATEGORIES) % WEAPON_CATEGORIES;
            const int w = categoryWeapon(availability, c, levels[c], cap);
            if (w >= 0) {
                r.weapon = w;
                r.category = c;
                return r;
            }
        }
        return r;
    }
    }
    return r;
}

// --- The Engine's side: the local player takes the chosen weapon ---------------------------------

namespace {
// The cap and the categories' levels from the account and the configuration (under playersLock).
void refreshWeaponLevels(Engine& e) {
    const bool lanOrDebug = e.lanMode || e.config.debug;
    // The cap is set before the loop because each category's level is limited by it. Without an
    // account the full WEAPON_LEVELS applies.
    e.weaponLevelCap = weaponLevelCap(e.account ? e.account->weaponLevel.load() : WEAPON_LEVELS, lanOrDebug);
    for (int k = 0; k < WEAPON_CATEGORIES; ++k)
        e.weaponCategoryLevels[k] = preferredWeaponLevel(e.config.weaponLevels[k], e.weaponLevelCap);
}

// The sound slot and the announced name are read from me.weaponModel, so selectWeapon has to run
// before them.
void takeWeapon(Engine& e, Aplayer& me, int index, bool announce) {
    me.weaponChanged = true;
    me.selectWeapon(index, e.weaponModels);
    me.fireSound = soundOfSlot(me.weaponModel.soundSlot);
    if (announce && e.feedChatBox) e.feedChatBox->addLine(me.weaponModel.weaponName, CCHAT_GREEN);
}
}  // namespace

void Engine::selectWeaponCategory(int category) {
    playersSection_t choice(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    refreshWeaponLevels(*this);
    // Out-of-range categories wrap: below 0 goes to the last, past the end to the first. The new
    // category is kept even when no weapon in it is allowed.
    weaponCategory = category < 0 ? WEAPON_CATEGORIES - 1 : category >= WEAPON_CATEGORIES ? 0 : category;
    const int w = categoryWeapon(weaponAvailability, weaponCategory, weaponCategoryLevels[weaponCategory],
                                 weaponLevelCap);
    if (w >= 0) takeWeapon(*this, *me, w, true);
}

// Player creation calls it on the session's dispatch thread, holding playersLock already.
void Engine::cycleWeapon(int step) {
    // A caller may already hold this lock, so it must let its own thread enter again.
    playersSection_t choice(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    // The sniper mode wins over the debug setting, and debug over LAN or online play.
    weaponRegime_t regime = modeSniper     ? WEAPON_STEPS_SNIPER
                            : config.debug ? WEAPON_STEPS_DEBUG
                            : !lanMode     ? WEAPON_STEPS_ONLINE
                                           : WEAPON_STEPS_LAN;
    if (regime == WEAPON_STEPS_ONLINE) refreshWeaponLevels(*this);
    // A step of 1 means next; every other value means previous.
    const weaponStep_t r =
        stepWeapon(regime, step == 1, me->weapon, weaponCategory, weaponAvailability, weaponCategoryLevels, weaponLevelCap);
    if (r.weapon < 0) return;
    // Outside online steps this category is the old one, clamped, so it need not match the new
    // weapon's category.
    weaponCategory = r.category;
    takeWeapon(*this, *me, r.weapon, regime == WEAPON_STEPS_ONLINE);
}
