// weapon_model_fill.h - copies a weapon record into its third-person and first-person weapon models.
#pragma once

#include "core/weapons_table.h"

#include <initializer_list>

// Model is the studio-model type (Model_MDL); a template so that the mapping holds
// no dependency on the model's header and can be checked against a stand-in.
// Call after both models are loaded: third = weaponModels[i], first = weaponModels[28 + i].
// Shots left (ammoInClip) are not touched: the respawn fills the magazines.
template <class Model>
void copyWeaponRecordIntoModels(const arme_t& r, Model& third, Model& first)
{
    // Values both models carry.
    for (Model* m : {&third, &first}) {
        m->useHandMatrix = r.useHandMatrix;
        copyWeaponText(m->animSuffix, r.animation);
        copyWeaponText(m->weaponName, r.nom);
        m->zoom = r.zoom;
        m->magazineSize = r.tirs;
        m->damageMax = static_cast<int>(r.degats_max);
        m->damageMin = static_cast<int>(r.degats_min);
        m->falloffStart = static_cast<int>(r.dist_deb_att);
        m->falloffEnd = static_cast<int>(r.dist_fin_att);
        m->soundSlot = r.soundSlot;
        m->pelletsPerShot = r.balles_par_tir;
        m->unsil = r.unsil;
        m->automatic = r.automatique;
    }
    // The held model: what the shot, the movement and the zoom read.
    third.zoomLevel = r.zoom;
    third.spreadH = r.deviance_h;
    third.spreadV = r.deviance_v;
    third.recoilH = r.decalage_h;
    third.recoilV = r.decalage_v;
    third.speed = r.vitesse;
    third.shootFrameCount = r.shootFrameCount;
    third.shootSpeed = 0;
    third.firstPerson = 0;
    // The view model: handedness and the animation speeds (the reload speed reads pelletsPerShot, set above).
    first.rightHanded = r.droitier;
    first.firstPerson = 1;
    first.setShootSpeed(r.cadence);
    first.setReloadSpeed(r.temps_recharge);
}
