// weapon_files.h - a weapon's two models given files and the values and pace that loading gives them.
#pragma once

#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"
#include "graphics/studio_model.h"

// weaponModels[weapon] and [28 + weapon] become the given models with the weapon's record copied in,
// the first-person one paced by its rate of fire and reload time.
inline void giveWeaponFiles(Model_MDL weaponModels[56], int weapon, const Model_MDL& third, const Model_MDL& first) {
    arme_t records[WEAPON_COUNT];
    buildWeaponRecords(records);
    weaponModels[weapon] = third;
    weaponModels[WEAPON_COUNT + weapon] = first;
    copyWeaponRecordIntoModels(records[weapon], weaponModels[weapon], weaponModels[WEAPON_COUNT + weapon]);
    weaponModels[WEAPON_COUNT + weapon].setShootSpeed(records[weapon].cadence);
    weaponModels[WEAPON_COUNT + weapon].setReloadSpeed(records[weapon].temps_recharge);
}

// The same with the weapon's files under data/weapons (read and checked, no texture upload).
inline void giveWeaponDataFiles(Model_MDL weaponModels[56], int weapon, const char* name) {
    Model_MDL third, first;
    third.attachFiles(readStudioFiles(std::string("data/weapons/ext/p_") + name + ".mdl", readStudioFileFromDisk), false);
    first.attachFiles(readStudioFiles(std::string("data/weapons/int/v_") + name + ".mdl", readStudioFileFromDisk), false);
    giveWeaponFiles(weaponModels, weapon, third, first);
}
