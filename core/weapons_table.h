// weapons_table.h - the weapon record arme_t and the compiled-in table of the 28 weapons.
#pragma once

#include <cstddef>
#include <cstring>

constexpr int WEAPON_COUNT = 28;
constexpr int WEAPON_CATEGORIES = 7;  // pistolet, f_a_pompe, light_rifle, heavy_rifle, sniper_rifle, sniper, explosif
constexpr int WEAPON_LEVELS = 4;      // levels 1 to 4 within a category
constexpr int WEAPON_SOUND_SLOT_BASE = 68;  // weapon i fires sound slot 68 + i
constexpr int WEAPON_FIRST_EXPLOSIVE = 24;  // 24..27 fly as projectiles, the rest are hit-scan

// One weapon. Lives only while the weapon models are filled at start; every later
// use reads the values copied into the weapon models.
struct arme_t {
    char nom[52];            // weapon name, also the stem of the model files p_<nom>.mdl / v_<nom>.mdl
    int useHandMatrix;       // 1: the held model follows the body's right hand
    char animation[32];      // suffix of the third-person animation names ("_rifle"...)
    int zoom;                // greatest zoom; 0 = no zoom
    int tirs;                // shots per magazine
    int balles_par_tir;      // pellets per shot; 2 or more also means shell-by-shell reloading
    float deviance_h, deviance_v;  // spread
    float decalage_h, decalage_v;  // recoil
    float degats_max, degats_min;  // damage at short and at long range
    float dist_deb_att, dist_fin_att;  // fall-off start and end, in units of 40 map units
    int soundSlot;           // firing sound slot
    float vitesse;           // movement speed factor while held
    float shootFrameCount;   // frame count of "shoot" sequences; -1 = the sequence's own
    float cadence;           // shots per second
    float temps_recharge;    // reload time in seconds
    bool droitier;           // first-person model drawn unmirrored
    bool unsil;              // uses the "_unsil" first-person sequences
    bool automatique;        // fires while the button is held
    char md5[33];            // digest text from the weapons document; unused by the game
};

// The longest name and suffix a weapon model can hold (its fields are char[30]).
constexpr int WEAPON_TEXT_MAX = 29;

// Copies src into dst, cut to fit dst and to at most maxLength characters, always ended by NUL.
template <std::size_t N>
void copyWeaponText(char (&dst)[N], const char* src, std::size_t maxLength = N - 1)
{
    std::size_t n = std::strlen(src);
    if (n > maxLength) n = maxLength;
    if (n > N - 1) n = N - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Weapon index of (category 0..6, level 1..4), or -1 when either is out of range.
int weaponIndex(int category, int level);

// The compiled-in record of weapon index (0..27); throws basic_exception for any other index.
arme_t compiledWeaponRecord(int index);

// Fills all 28 records with the compiled-in values.
void fillWeaponRecords(arme_t records[WEAPON_COUNT]);

// The finished table: the compiled-in records overwritten from the built-in weapons
// document. This is what the weapon models are filled from at start.
void buildWeaponRecords(arme_t out[WEAPON_COUNT]);
