// weapon_fields.h - test helpers: a weapon record's numeric fields by their document names.
#pragma once

#include "core/weapons_table.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

// The value of a numeric field named as in the weapons document (plus soundSlot and
// shootFrameCount), as a double.
inline double weaponField(const arme_t& r, const std::string& name)
{
    // Each field comes back as a double, so whole and fractional fields can share one comparison.
    if (name == "zoom") return r.zoom;
    if (name == "tirs") return r.tirs;
    if (name == "balles_par_tir") return r.balles_par_tir;
    if (name == "deviance_h") return r.deviance_h;
    if (name == "deviance_v") return r.deviance_v;
    if (name == "decalage_h") return r.decalage_h;
    if (name == "decalage_v") return r.decalage_v;
    if (name == "degats_max") return r.degats_max;
    if (name == "degats_min") return r.degats_min;
    if (name == "dist_deb_att") return r.dist_deb_att;
    if (name == "dist_fin_att") return r.dist_fin_att;
    if (name == "vitesse") return r.vitesse;
    if (name == "cadence") return r.cadence;
    if (name == "temps_recharge") return r.temps_recharge;
    if (name == "soundSlot") return r.soundSlot;
    if (name == "shootFrameCount") return r.shootFrameCount;
    // A misspelt name throws and fails the test, where a default number could compare equal by
    // chance.
    throw std::invalid_argument("no weapon field " + name);
}

// Equality is exact, with no tolerance. A NaN is unequal to itself, so a record holding one
// differs even from its own copy.
inline bool sameRecord(const arme_t& a, const arme_t& b)
{
    // A name listed here must also have a branch in weaponField, or the comparison throws.
    for (const char* f : {"zoom", "tirs", "balles_par_tir", "deviance_h", "deviance_v", "decalage_h", "decalage_v",
                          "degats_max", "degats_min", "dist_deb_att", "dist_fin_att", "vitesse", "cadence",
                          "temps_recharge", "soundSlot", "shootFrameCount"})
        if (weaponField(a, f) != weaponField(b, f)) return false;
    // strcmp stops at the terminator, so leftover bytes behind a shorter text do not count.
    return std::strcmp(a.nom, b.nom) == 0 && std::strcmp(a.animation, b.animation) == 0 &&
           std::strcmp(a.md5, b.md5) == 0 && a.useHandMatrix == b.useHandMatrix && a.droitier == b.droitier &&
           a.unsil == b.unsil && a.automatique == b.automatique;
}

// Both arrays must hold WEAPON_COUNT records. They are compared position by position: the same
// weapons in another order are not the same.
inline bool sameRecords(const arme_t* a, const arme_t* b)
{
    for (int i = 0; i < WEAPON_COUNT; ++i)
        if (!sameRecord(a[i], b[i])) return false;
    return true;
}
