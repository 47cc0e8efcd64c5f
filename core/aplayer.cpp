// aplayer.cpp - Aplayer construction, outfit and weapon changes, reloads and the fire sound.
#include "core/aplayer.h"

#include <cstring>

#include "core/sound_loading.h"
#include "core/effects.h"
#include "core/outfits.h"
#include "core/weapons_table.h"
#include "map/world.h"

// Sets what a player wears and holds by copying models out of tables passed by the caller, after
// bringing the requested number into range. Shots left and zoom live in the held weapon's model,
// so changing weapon writes them back to the table before that model is replaced. Reloading and
// firing then work on the copies.
Aplayer::Aplayer() : world(&::world) {}

Aplayer::~Aplayer() { destroyVehicleAndParticles(*this); }

int Aplayer::setOutfit(int requested, const Model_MDL outfitModels[30]) {
    outfit = checkedOutfit(requested);
    bodyModel = outfitModels[outfit];
    bodyModel.useHandMatrix = 0;
    for (Model_MDL* m : {&bodyModel, &weaponModel, &viewModel}) m->frameA = m->frameB = 0;
    const int outfitTeam = outfitEntry(outfit).team;
    // An outfit marked OUTFIT_KEEPS_TEAM leaves the side as it was, so the side must already be
    // right when it is put on.
    if (outfitTeam != OUTFIT_KEEPS_TEAM) team = outfitTeam;
    return outfit;
}

Model_MDL& Aplayer::selectWeapon(int index, Model_MDL weaponModels[56]) {
    // Kept only from a model that holds that weapon: a new player's empty model would empty the entry.
    if (weapon >= 0 && weapon < WEAPON_COUNT && std::strcmp(weaponModel.weaponName, weaponModels[weapon].weaponName) == 0) {
        weaponModels[weapon].zoomLevel = weaponModel.zoomLevel;
        weaponModels[weapon].ammoInClip = weaponModel.ammoInClip;
    }
    // The cast rules out a negative index: -1 becomes 255, which the next line turns into 0.
    int chosen = static_cast<unsigned char>(index);
    if (chosen >= WEAPON_COUNT) chosen = 0;
    weapon = chosen;
    weaponModel = weaponModels[chosen];  // shots left, zoom, magazine, suffix and name come with it
    weaponModel.useHandMatrix = 1;
    // The second half of the table holds the first-person models, in the same order as the held
    // ones.
    viewModel = weaponModels[WEAPON_COUNT + chosen];
    return viewModel;
}

void Aplayer::startReload() {
    if (weaponModel.ammoInClip >= weaponModel.magazineSize) return;
    bodyModel.frameB = 0;
    viewModel.frameB = 0;
    reloading = true;
    std::strcpy(bodyAnim, "reload");
    if (weaponModel.pelletsPerShot > 1)
        std::strcpy(weaponAnim, "start_reload");
    else
        std::strcpy(weaponAnim, viewModel.unsil ? "reload_unsil" : "reload");
    playSoundRelative(reloadSound);
}

void Aplayer::playFireSound() {
    if (isLocal)
        playSoundRelative(fireSound);
    else
        playSoundAt(fireSound, position);
}

bool isExplosiveWeapon(const char* weaponName) {
    for (const char* n : {"grenade", "c4", "fumigene", "plasma"})
        if (std::strcmp(weaponName, n) == 0) return true;
    return false;
}
