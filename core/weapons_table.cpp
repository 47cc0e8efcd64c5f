// weapons_table.cpp - the compiled-in values of the 28 weapons and the weapon index.
#include "core/weapons_table.h"

#include "core/exceptions.h"
#include "core/weapons_document.h"

#include <cstdio>

namespace {

// Each flag is its own bit, so a row can join them: AUTO | RIGHT is 3, and compiledWeaponRecord
// gets each one back with a mask. A further flag would have to be 4, as 3 already means both.
enum : unsigned { AUTO = 1, RIGHT = 2 };

// The values that differ between weapons; the rest is the same for all of them.
struct weaponRow_t {
    // The rows fill these fields by position. Swapping two neighbours of the same type still
    // compiles and silently swaps their values in all rows, so a change of order here must be made
    // in weaponRows too. Both texts are cut only to the size of the arme_t field when copied, not
    // to WEAPON_TEXT_MAX, so keep them within 29 characters to fit a weapon model.
    const char* nom;
    const char* animation;
    int zoom, tirs, balles_par_tir;
    float deviance_h, deviance_v, decalage_h, decalage_v;
    // The maximum comes before the minimum, but the start before the end. These values also stand
    // in for unusable ones in the document, so they must be usable themselves: the end has to lie
    // beyond the start once both are truncated, as 50 does beyond 1, or 20 beyond 2 for M249.
    float degats_max, degats_min, dist_deb_att, dist_fin_att;
    // Neither may be 0 in a row, since the game divides by the speed and by the rate of fire.
    float vitesse, cadence;
    unsigned flags;
};

// In weapon-index order: seven categories of four levels.
constexpr weaponRow_t weaponRows[WEAPON_COUNT] = {
    // nom, animation, zoom, tirs, balles_par_tir, deviance h/v, decalage h/v,
    // degats max/min, dist_deb_att, dist_fin_att, vitesse, cadence, flags
    {"USP", "_onehanded", 0, 12, 1, 1.5, 1.5, 0, 1, 20, 5, 1, 50, 5, 3, 0},
    {"Deagle", "_onehanded", 0, 7, 1, 2, 2, 0, 1, 50, 5, 1, 50, 5, 2, 0},
    {"P228", "_onehanded", 0, 13, 1, 1, 1, 0, 1, 20, 5, 1, 50, 5, 5.5, RIGHT},
    {"Colt", "_onehanded", 0, 6, 1, 2, 2, 0, 3, 95, 5, 1, 50, 5, 1, 0},
    {"XM1014", "_m249", 0, 3, 3, 2, 2, 0, 0, 33, 5, 1, 50, 5, 1.5, 0},
    {"Silver-XM", "_carbine", 0, 5, 4, 2, 2, 0, 0, 25, 5, 1, 50, 4.5, 0.75, 0},
    {"Silver-M3", "_m249", 0, 7, 5, 2, 2, 0, 0, 20, 5, 1, 50, 4.5, 1, 0},
    {"SPAS", "_m249", 0, 10, 6, 2, 2, 0, 0, 18, 5, 1, 50, 4, 2, 0},
    {"MAC10", "_carbine", 0, 17, 1, 0.5, 0.5, 0, 0.5, 20, 5, 1, 50, 5, 8, AUTO},
    {"MP5", "_mp5", 0, 23, 1, 0.75, 0.75, 0, 1, 30, 5, 1, 50, 4.5, 7, AUTO | RIGHT},
    {"UMP45", "_carbine", 0, 28, 1, 1, 1, 0, 1, 25, 5, 1, 50, 4.5, 9, AUTO},
    {"AK-47", "_ak47", 0, 30, 1, 1, 1, -1, 1, 20, 5, 1, 50, 4, 10, AUTO | RIGHT},
    {"Famas", "_rifle", 0, 25, 1, 1.5, 1.5, 0, 1.5, 35, 5, 1, 50, 5, 6, AUTO | RIGHT},
    {"M16-A4", "_rifle", 0, 30, 1, 1, 1, 0, 1, 30, 5, 1, 50, 4.5, 8, AUTO},
    {"P90", "_carbine", 0, 40, 1, 2, 2, 0, 2, 40, 5, 1, 50, 4, 10, AUTO},
    {"M249", "_m249", 0, 75, 1, 5, 5, 0.5, -0.5, 50, 33, 2, 20, 3.5, 12, AUTO},
    {"G36-552", "_rifle", 4, 25, 1, 1.0, 1.0, 0, 1, 25, 5, 1, 50, 5, 6, AUTO},
    {"SG-552", "_rifle", 5, 30, 1, 1.5, 1.5, 0, 1.5, 30, 5, 1, 50, 4.5, 7, AUTO | RIGHT},
    {"SDM-R", "_rifle", 6, 30, 1, 1, 1, 0, 1, 25, 5, 1, 50, 4.5, 8, AUTO},
    {"M4", "_rifle", 7, 35, 1, 1, 1, 0, 1, 20, 5, 1, 50, 4, 8, AUTO},
    {"M-40A4", "_rifle", 14, 7, 1, 1, 1, 0, 3, 80, 5, 1, 50, 5, 0.75, RIGHT},
    {"AWP", "_rifle", 16, 10, 1, 1, 1, 0, 2, 90, 5, 1, 50, 4.5, 0.75, 0},
    {"FR-F2", "_rifle", 18, 5, 1, 1, 1, 0, 1, 40, 5, 1, 50, 4.5, 1.5, AUTO},
    {"Silver-AWP", "_rifle", 20, 10, 1, 0.5, 0.5, 0, 0.5, 100, 5, 1, 50, 4, 0.75, 0},
    {"fumigene", "_hegrenade", 0, 5, 1, 0, 0, 0, 0, 0, 0, 1, 50, 5, 3, RIGHT},
    {"grenade", "_hegrenade", 0, 5, 1, 0, 0, 0, 0, 100, 5, 1, 50, 4.5, 3, 0},
    {"c4", "_c4", 0, 5, 1, 0, 0, 0, 0, 100, 5, 1, 50, 4, 3, 0},
    {"plasma", "_m249", 0, 3, 1, 0, 0, 0, 0, 100, 5, 1, 50, 3.5, 3, RIGHT},
};

// Must stay above 0, as a reload time of 0 would divide by zero. It reaches the finished table
// only where the document gives no usable temps_recharge of its own.
constexpr float RELOAD_SECONDS = 3;

}  // namespace

// Lays the categories end to end, four levels each, which is the order of both weaponRows and the
// document. Categories count from 0 but levels from 1: category 4, level 2 gives 4 * 4 + 1 = 17,
// the SG-552.
int weaponIndex(int category, int level)
{
    // Both parts are checked before the sum, because a bad pair can still add up to a valid index:
    // category 1, level 0 would give 3, the Colt. The -1 must be tested before it is used as an
    // array index; compiledWeaponRecord throws on it.
    if (category < 0 || category >= WEAPON_CATEGORIES || level < 1 || level > WEAPON_LEVELS) return -1;
    // The greatest result is 6 * 4 + 3 = 27, the last record. This holds only while categories
    // times levels equals WEAPON_COUNT, so the three constants must change together.
    return category * WEAPON_LEVELS + (level - 1);
}

// Builds a new record from the constant row at each call, so the result never carries values from
// the document. readWeapon relies on this: it asks for the record again as the fallback for values
// it cannot use, whatever the caller's array holds by then.
arme_t compiledWeaponRecord(int index)
{
    // Tested before the row is touched, since an index outside the table would read past
    // weaponRows.
    if (index < 0 || index >= WEAPON_COUNT) {
        char text[64];
        std::snprintf(text, sizeof text, "no weapon of index %d", index);
        throw basic_exception(text);
    }
    const weaponRow_t& row = weaponRows[index];
    // The braces zero the whole record. md5 is not assigned below, so without them it would hold
    // indeterminate bytes, as would the tails of the text fields, where only the text and its NUL
    // are written.
    arme_t r{};
    copyWeaponText(r.nom, row.nom);
    // The document reader has no tag or attribute for this field, nor for soundSlot and
    // shootFrameCount, so what is set here is what the document is laid over.
    r.useHandMatrix = 1;
    copyWeaponText(r.animation, row.animation);
    r.zoom = row.zoom;
    r.tirs = row.tirs;
    r.balles_par_tir = row.balles_par_tir;
    r.deviance_h = row.deviance_h;
    r.deviance_v = row.deviance_v;
    r.decalage_h = row.decalage_h;
    r.decalage_v = row.decalage_v;
    r.degats_max = row.degats_max;
    r.degats_min = row.degats_min;
    r.dist_deb_att = row.dist_deb_att;
    r.dist_fin_att = row.dist_fin_att;
    // Gives slots 68 to 95, inside the 100 that exist; the AWP, index 21, gets 89.
    r.soundSlot = WEAPON_SOUND_SLOT_BASE + index;
    r.vitesse = row.vitesse;
    r.shootFrameCount = -1;
    r.cadence = row.cadence;
    r.temps_recharge = RELOAD_SECONDS;
    r.droitier = (row.flags & RIGHT) != 0;
    // No row flag exists for this one; only an unsil element in the document can turn it on.
    r.unsil = false;
    r.automatique = (row.flags & AUTO) != 0;
    return r;
}

// Replaces each record whole, so values already read from a document are lost. The array parameter
// is really a pointer and its length is not checked: the caller must provide room for WEAPON_COUNT
// records.
void fillWeaponRecords(arme_t records[WEAPON_COUNT])
{
    for (int i = 0; i < WEAPON_COUNT; ++i) records[i] = compiledWeaponRecord(i);
}

void buildWeaponRecords(arme_t out[WEAPON_COUNT])
{
    // Must come first: the reader starts from the record it finds and leaves in place what the
    // document does not give, such as the sound slot. In the other order the compiled-in values
    // would wipe out the document's.
    fillWeaponRecords(out);
    // After this the USP, for example, has a dist_deb_att of 3 instead of the row's 1. If the
    // document cannot be read, the call ends the program and does not return.
    parseWeaponsXml(out);
}
