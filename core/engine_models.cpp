// engine_models.cpp - the models loaded at start (flags, bases, outfits, weapons), the weapon
// toggles of the create-game screen, and which outfits the player may choose.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/engine.h"
#include "core/exceptions.h"
#include "core/outfits.h"
#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"
#include "graphics/option_bouton.h"

namespace {
// A model that cannot be read stays empty: it is neither posed nor drawn.
void loadOrLeaveEmpty(Model_MDL& model, const std::string& path, bool spineTwist) {
    try {
        model.load(path.c_str(), spineTwist);
    } catch (const basic_exception& e) {
        std::cerr << e.what() << std::endl;
        model = Model_MDL();
    }
}

// The check box of weapon i: seven columns of the four levels of a category.
option_bouton* makeWeaponToggle(int i, const char* weaponName, font_t* font) {
    option_bouton* toggle = new option_bouton(true);
    toggle->setFont(font);
    const int x = 10 + 100 * (i / WEAPON_LEVELS), y = 830 + 40 * (i % WEAPON_LEVELS);
    toggle->setPosition(x, y, 400);
    toggle->labelPanel.setText(weaponName);
    return toggle;
}
}  // namespace

void Engine::loadModelsAndWeapons() {
    loadOrLeaveEmpty(flagModels[0], "data/model/flag.mdl", false);
    flagModels[1] = flagModels[0];
    loadOrLeaveEmpty(flagModels[2], "data/model/base.mdl", false);
    flagModels[3] = flagModels[2];
    for (int o = 0; o < OUTFIT_COUNT; ++o) {
        const outfitEntry_t& e = outfitEntry(o);
        loadOrLeaveEmpty(outfitModels[o], std::string("data/model/tenues/") + e.file, e.spineTwist);
        outfitModels[o].useHandMatrix = 0;  // a body animates its own right hand
    }

    arme_t records[WEAPON_COUNT];
    buildWeaponRecords(records);
    for (option_bouton* t : weaponToggles) delete t;
    weaponToggles.clear();
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        weaponToggles.push_back(makeWeaponToggle(i, records[i].nom, fonts[0]));
        Model_MDL& third = weaponModels[i];
        Model_MDL& first = weaponModels[WEAPON_COUNT + i];
        loadOrLeaveEmpty(third, std::string("data/weapons/ext/p_") + records[i].nom + ".mdl", false);
        loadOrLeaveEmpty(first, std::string("data/weapons/int/v_") + records[i].nom + ".mdl", false);
        copyWeaponRecordIntoModels(records[i], third, first);
    }
}

bool Engine::isOutfitAllowed(int outfit) const {
    if (allowedOutfits.empty()) return false;
    return outfit > 30 || std::find(allowedOutfits.begin(), allowedOutfits.end(), outfit) != allowedOutfits.end();
}
