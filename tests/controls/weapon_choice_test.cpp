// weapon_choice_test.cpp - the weapon steps of the four regimes, the category keys with the level cap,
// and the searches that find nothing allowed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls_fixture.h"
#include "core/sound_loading.h"
#include "core/weapon_choice.h"

namespace {

// Checks weapon stepping first through plain calls to stepWeapon and its helpers, then through the
// engine's selectWeaponCategory, cycleWeapon and controls. Weapons run from 0 to 27, four to a
// category, so a level counted from 1 gives weapon category * 4 + level - 1: category 3 at level 2
// is 13. Availability is a string indexed by weapon, with '-' for forbidden. A search that finds
// nothing gives -1 in the direct tests, and the engine tests expect the current weapon to stay.
const int levels4[WEAPON_CATEGORIES] = {4, 4, 4, 4, 4, 4, 4};
const std::string allAllowed(29, '*');

std::string forbidding(std::initializer_list<int> indexes) {
    std::string s = allAllowed;
    for (int i : indexes) s[size_t(i)] = '-';
    return s;
}

// The sniper regime walks a ring of 0 to 3 and 20 to 23. From outside it, 12 goes up to 20, while
// 25 has no ring member above it and wraps to 0. Debug ignores availability: with the pistols
// forbidden it still steps from 27 to 0, where LAN goes on to 4.
TEST(WeaponSteps, EachRegimeStepsAsItsRulesSay) {
    const std::string noSniperFour = forbidding({20});
    const std::string noPistols = forbidding({0, 1, 2, 3});
    struct row_t {
        const char* what;
        weaponRegime_t regime;
        bool next;
        int from;
        // A reference is enough even for the temporary in the last row: brace initialisation of an
        // aggregate keeps it alive as long as rows.
        const std::string& availability;
        int to;
    } rows[] = {
        {"sniper next jumps from 3 to 20", WEAPON_STEPS_SNIPER, true, 3, allAllowed, 20},
        {"sniper next from 12 jumps to 20", WEAPON_STEPS_SNIPER, true, 12, allAllowed, 20},
        {"sniper next wraps 23 to 0", WEAPON_STEPS_SNIPER, true, 23, allAllowed, 0},
        {"sniper next from an explosive wraps to 0", WEAPON_STEPS_SNIPER, true, 25, allAllowed, 0},
        {"sniper previous jumps from 20 to 3", WEAPON_STEPS_SNIPER, false, 20, allAllowed, 3},
        {"sniper previous wraps 0 to 23", WEAPON_STEPS_SNIPER, false, 0, allAllowed, 23},
        {"sniper next skips a forbidden 20", WEAPON_STEPS_SNIPER, true, 3, noSniperFour, 21},
        {"sniper previous skips a forbidden 20", WEAPON_STEPS_SNIPER, false, 21, noSniperFour, 3},
        {"debug next wraps 27 to 0", WEAPON_STEPS_DEBUG, true, 27, noPistols, 0},
        {"debug previous wraps 0 to 27", WEAPON_STEPS_DEBUG, false, 0, allAllowed, 27},
        {"LAN next skips the forbidden", WEAPON_STEPS_LAN, true, 27, noPistols, 4},
        {"LAN previous skips the forbidden", WEAPON_STEPS_LAN, false, 4, noPistols, 27},
        {"LAN with an empty string allows all", WEAPON_STEPS_LAN, true, 5, std::string(), 6},
    };
    for (const row_t& r : rows) {
        // Category 0 is passed even for weapon 27, so these three regimes must step from the
        // weapon alone.
        const weaponStep_t s = stepWeapon(r.regime, r.next, r.from, 0, r.availability.c_str(), levels4, 4);
        EXPECT_EQ(s.weapon, r.to) << r.what;
    }
}

TEST(WeaponSteps, OnlineStepsTheCategoryToItsPreferredOrHighestAllowedLevel) {
    const int levels[WEAPON_CATEGORIES] = {2, 4, 1, 3, 4, 4, 4};
    // Category 1 entirely forbidden: the next step from pistols lands on category 2's level 1.
    const std::string noShotguns = forbidding({4, 5, 6, 7});
    weaponStep_t s = stepWeapon(WEAPON_STEPS_ONLINE, true, 1, 0, noShotguns.c_str(), levels, 4);
    EXPECT_EQ(s.category, 2);
    EXPECT_EQ(s.weapon, 8);
    // The preferred level forbidden: the highest allowed from the cap down.
    const std::string noHeavyThree = forbidding({14});
    // Category 2 steps to 3, whose preferred level 3 is weapon 3 * 4 + 2 = 14, the forbidden one.
    s = stepWeapon(WEAPON_STEPS_ONLINE, true, 8, 2, noHeavyThree.c_str(), levels, 3);
    EXPECT_EQ(s.category, 3);
    EXPECT_EQ(s.weapon, 13) << "level 3 forbidden, cap 3: level 2";
    // Previous wraps from category 0 to 6.
    s = stepWeapon(WEAPON_STEPS_ONLINE, false, 1, 0, allAllowed.c_str(), levels, 4);
    EXPECT_EQ(s.category, 6);
    EXPECT_EQ(s.weapon, 27);
}

TEST(WeaponSteps, NothingAllowedChangesNothingInEveryRegime) {
    const std::string none(28, '-');
    // Debug is left out because it does not look at availability and would still step.
    for (weaponRegime_t regime : {WEAPON_STEPS_SNIPER, WEAPON_STEPS_ONLINE, WEAPON_STEPS_LAN})
        for (bool next : {true, false}) {
            const weaponStep_t s = stepWeapon(regime, next, 5, 1, none.c_str(), levels4, 4);
            EXPECT_EQ(s.weapon, -1) << regime << " " << next;
            EXPECT_EQ(s.category, 1);
        }
}

TEST(WeaponSteps, LevelCapAndPreferredLevelStayInRange) {
    struct row_t {
        int account;
        bool lanOrDebug;
        int cap;
    } caps[] = {{2, false, 2}, {0, false, 1}, {-5, false, 1}, {9, false, 4}, {1, true, 4}};
    // Account levels are held to 1..4, and LAN or debug gives 4 whatever the account says.
    for (const row_t& r : caps) EXPECT_EQ(weaponLevelCap(r.account, r.lanOrDebug), r.cap) << r.account;
    // The first argument counts from 0, as config.weaponLevels does, while the result counts from
    // 1.
    EXPECT_EQ(preferredWeaponLevel(3, 2), 2) << "preferred level 4 under cap 2";
    EXPECT_EQ(preferredWeaponLevel(7, 4), 4);
    EXPECT_EQ(preferredWeaponLevel(-3, 4), 1);
    EXPECT_EQ(categoryWeapon(allAllowed.c_str(), 0, preferredWeaponLevel(3, 2), 2), 1);
}

class WeaponChoice : public ControlsTest {};

TEST_F(WeaponChoice, CategoryKeyTakesTheCappedLevelAndPrintsItsName) {
    e->lanMode = false;
    e->account = new account_t;
    e->account->weaponLevel = 2;
    e->config.weaponLevels[0] = 3;  // preferred pistol level 4
    // Cleared first, so that the flag seen afterwards can only come from the key.
    e.local().weaponChanged = false;
    e->selectWeaponCategory(0);
    EXPECT_EQ(e.local().weapon, 1) << "level 2 of the pistols";
    EXPECT_TRUE(e.local().weaponChanged);
    EXPECT_EQ(texts(feedBox), std::vector<std::string>{e->weaponModels[1].weaponName});
    // A category whose four weapons are forbidden leaves the weapon as it was.
    std::memcpy(e->weaponAvailability, forbidding({8, 9, 10, 11}).c_str(), 29);
    e->selectWeaponCategory(2);
    EXPECT_EQ(e.local().weapon, 1);
    // Still the one line from the first pick: a refused category prints nothing.
    EXPECT_EQ(feedBox.lines().size(), 1u);
    delete e->account;
    e->account = nullptr;
}

TEST_F(WeaponChoice, EveryWeaponForbiddenLeavesPlayerCreationsStepAlone) {
    // 28 characters cover weapons 0 to 27; the last character of the string belongs to no weapon.
    std::memset(e->weaponAvailability, '-', 28);
    for (bool lan : {true, false}) {
        e->lanMode = lan;
        e->cycleWeapon(1);
        e->cycleWeapon(0);
        EXPECT_EQ(e.local().weapon, 0);
    }
    // The loop ended with lanMode false, so the sniper step is tried outside LAN mode.
    e->modeSniper = true;
    e->cycleWeapon(1);
    EXPECT_EQ(e.local().weapon, 0);
}

TEST_F(WeaponChoice, WheelStepsTheWeaponInLanMode) {
    e->weaponAvailability[1] = '-';
    e->wheelDelta = 120;
    e->wheelMoved = true;
    controls();
    EXPECT_EQ(e.local().weapon, 2) << "1 is forbidden";
    EXPECT_FALSE(e->wheelMoved);
    EXPECT_EQ(e.local().fireSound, soundOfSlot(e.local().weaponModel.soundSlot));
    e->wheelDelta = -120;
    // controls() clears wheelMoved, so each notch has to raise it again.
    e->wheelMoved = true;
    controls();
    EXPECT_EQ(e.local().weapon, 0);
    tap(e->config.keys[CONTROL_PREVIOUS_WEAPON]);
    EXPECT_EQ(e.local().weapon, 27);
}

}  // namespace
