// weapons_table_test.cpp - the 28 weapons: the finished table, the compiled-in records, the weapon index.
#include "core/exceptions.h"
#include "core/weapon_value_limits.h"
#include "core/weapons_document.h"
#include "core/weapons_table.h"
#include "weapons/weapon_fields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

// The values the game plays with, one row per weapon in index order.
struct expectedWeapon_t {
    // The name is compared as text and also takes part in file names: the model test builds p_ and
    // v_ paths from the nom of the finished record, which must equal this string.
    const char* nom;
    const char* animation;
    // Whole numbers in the record. expectedField widens them to double so that one float
    // comparison serves these columns and the fractional ones alike.
    int zoom, tirs, balles_par_tir;
    double deviance_h, deviance_v, decalage_h, decalage_v, degats_max, degats_min;
    double dist_deb_att, dist_fin_att, vitesse, cadence;
    bool automatique, droitier;
};

// The row position is the weapon index, and no row repeats it. Inserting or moving a row therefore
// shifts the expected sound slot (68 plus the index) and makes the index column of
// compiledDifferences point at other weapons. The array size is fixed by WEAPON_COUNT: a surplus
// row does not compile, while a missing one leaves a zeroed row with a null nom.
const expectedWeapon_t gameWeapons[WEAPON_COUNT] = {
    {"USP", "_onehanded", 0, 12, 1, 1.5, 1.5, 0, 1, 20, 5, 3, 50, 5, 3, false, false},
    {"Deagle", "_onehanded", 0, 7, 1, 2, 2, 0, 1, 50, 5, 3, 50, 5, 2, false, false},
    {"P228", "_onehanded", 0, 13, 1, 1, 1, 0, 1, 20, 5, 3, 50, 5, 5.5, false, true},
    {"Colt", "_onehanded", 0, 6, 1, 2, 2, 0, 1, 95, 5, 3, 50, 5, 1, false, false},
    {"XM1014", "_m249", 0, 3, 3, 3, 3, 0, 1, 33, 5, 3, 50, 5, 1.5, false, false},
    {"Silver-XM", "_carbine", 0, 5, 4, 3, 3, 0, 1, 25, 5, 3, 50, 4.5, 0.75, false, false},
    {"Silver-M3", "_m249", 0, 7, 5, 4, 4, 0, 1, 20, 5, 3, 50, 4.5, 1, false, false},
    {"SPAS", "_m249", 0, 10, 6, 5, 5, 0, 1, 18, 5, 3, 50, 4, 2, false, false},
    {"MAC10", "_carbine", 0, 17, 1, 0.75, 0.75, 0, 0.25, 20, 5, 3, 50, 5, 8, true, false},
    {"MP5", "_mp5", 0, 23, 1, 0.8, 0.8, 0, 0.32, 30, 5, 3, 50, 4.5, 7, true, true},
    {"UMP45", "_carbine", 0, 28, 1, 1, 1, 0, 0.45, 25, 5, 3, 50, 4.5, 9, true, false},
    {"AK-47", "_ak47", 0, 30, 1, 1.2, 1.2, 0.1, 0.5, 20, 5, 3, 50, 4, 10, true, true},
    {"Famas", "_rifle", 0, 25, 1, 1, 1, 0, 1, 35, 5, 3, 50, 5, 6, true, true},
    {"M16-A4", "_rifle", 0, 30, 1, 1, 1, 0, 1, 30, 5, 3, 50, 4.5, 8, true, false},
    {"P90", "_carbine", 0, 40, 1, 1.9, 2.8, 0, 2, 30, 5, 3, 50, 4.2, 10, true, false},
    {"M249", "_m249", 0, 75, 1, 6, 4, -1, 0, 35, 7, 3, 100, 3.7, 12, true, false},
    {"G36-552", "_rifle", 5, 25, 1, 1, 1, 0, 0.4, 20, 5, 3, 50, 5, 6.7, true, false},
    {"SG-552", "_rifle", 5, 25, 1, 1.3, 1.3, 0, 0.5, 23, 5, 3, 50, 4.5, 7, true, true},
    {"SDM-R", "_rifle", 6, 27, 1, 1.2, 1.2, 0, 0.5, 22, 5, 3, 50, 4.5, 8, true, false},
    {"M4", "_rifle", 7, 30, 1, 0.9, 0.9, 0, 0.4, 20, 5, 3, 50, 4, 8.1, true, false},
    {"M-40A4", "_rifle", 14, 7, 1, 1, 1, 0, 0.25, 96, 13, 10, 100, 5, 0.75, false, true},
    {"AWP", "_rifle", 16, 10, 1, 1, 1, 0, 0.25, 97, 17, 10, 100, 4.5, 0.75, false, false},
    {"FR-F2", "_rifle", 18, 5, 1, 2, 2, 0, 1, 40, 10, 6, 100, 4.5, 1.5, true, false},
    {"Silver-AWP", "_rifle", 20, 10, 1, 0.5, 0.5, 0, 0.1, 100, 18, 10, 100, 4, 0.75, false, false},
    {"fumigene", "_hegrenade", 0, 5, 0, 1, 1, 0, 0, 0, 0, 1, 50, 5, 1, false, true},
    {"grenade", "_hegrenade", 0, 5, 0, 1, 1, 0, 0, 99, 0, 2, 10, 4.5, 1, false, false},
    {"c4", "_c4", 0, 5, 0, 1, 1, 0, 0, 99, 0, 2, 10, 4, 1, false, false},
    {"plasma", "_m249", 0, 3, 0, 1, 1, 0, 0, 60, 0, 2, 10, 3.5, 1, false, true},
};

// Where the compiled-in records differ from the values above.
struct difference_t {
    // Row of gameWeapons that the entry overrides.
    int index;
    // Must be spelled as in numericFields. A name that matches none of them is passed over without
    // an error, and the compiled-in record is then compared with the plain table value.
    const char* field;
    // Replaces the table value and is not added to it. For the Colt, {3, "decalage_v", 3} means
    // that the compiled-in record holds 3 where the table has 1.
    double value;
};

// Only numeric fields can be listed here. The name, animation, automatique and droitier have to
// agree in both sources, because expectCommonValues takes them straight from gameWeapons. The
// order of entries does not matter as long as an index and field pair appears once; with a
// repeated pair the later entry would win.
const difference_t compiledDifferences[] = {
    {0, "dist_deb_att", 1},
    {1, "dist_deb_att", 1},
    {2, "dist_deb_att", 1},
    {3, "decalage_v", 3}, {3, "dist_deb_att", 1},
    {4, "deviance_h", 2}, {4, "deviance_v", 2}, {4, "decalage_v", 0}, {4, "dist_deb_att", 1},
    {5, "deviance_h", 2}, {5, "deviance_v", 2}, {5, "decalage_v", 0}, {5, "dist_deb_att", 1},
    {6, "deviance_h", 2}, {6, "deviance_v", 2}, {6, "decalage_v", 0}, {6, "dist_deb_att", 1},
    {7, "deviance_h", 2}, {7, "deviance_v", 2}, {7, "decalage_v", 0}, {7, "dist_deb_att", 1},
    {8, "deviance_h", 0.5}, {8, "deviance_v", 0.5}, {8, "decalage_v", 0.5}, {8, "dist_deb_att", 1},
    {9, "deviance_h", 0.75}, {9, "deviance_v", 0.75}, {9, "decalage_v", 1}, {9, "dist_deb_att", 1},
    {10, "decalage_v", 1}, {10, "dist_deb_att", 1},
    {11, "deviance_h", 1}, {11, "deviance_v", 1}, {11, "decalage_h", -1}, {11, "decalage_v", 1},
    {11, "dist_deb_att", 1},
    {12, "deviance_h", 1.5}, {12, "deviance_v", 1.5}, {12, "decalage_v", 1.5}, {12, "dist_deb_att", 1},
    {13, "dist_deb_att", 1},
    {14, "deviance_h", 2}, {14, "deviance_v", 2}, {14, "degats_max", 40}, {14, "dist_deb_att", 1},
    {14, "vitesse", 4},
    {15, "deviance_h", 5}, {15, "deviance_v", 5}, {15, "decalage_h", 0.5}, {15, "decalage_v", -0.5},
    {15, "degats_max", 50}, {15, "degats_min", 33}, {15, "dist_deb_att", 2}, {15, "dist_fin_att", 20},
    {15, "vitesse", 3.5},
    {16, "zoom", 4}, {16, "decalage_v", 1}, {16, "degats_max", 25}, {16, "dist_deb_att", 1}, {16, "cadence", 6},
    {17, "tirs", 30}, {17, "deviance_h", 1.5}, {17, "deviance_v", 1.5}, {17, "decalage_v", 1.5},
    {17, "degats_max", 30}, {17, "dist_deb_att", 1},
    {18, "tirs", 30}, {18, "deviance_h", 1}, {18, "deviance_v", 1}, {18, "decalage_v", 1},
    {18, "degats_max", 25}, {18, "dist_deb_att", 1},
    {19, "tirs", 35}, {19, "deviance_h", 1}, {19, "deviance_v", 1}, {19, "decalage_v", 1},
    {19, "dist_deb_att", 1}, {19, "cadence", 8},
    {20, "decalage_v", 3}, {20, "degats_max", 80}, {20, "degats_min", 5}, {20, "dist_deb_att", 1},
    {20, "dist_fin_att", 50},
    {21, "decalage_v", 2}, {21, "degats_max", 90}, {21, "degats_min", 5}, {21, "dist_deb_att", 1},
    {21, "dist_fin_att", 50},
    {22, "deviance_h", 1}, {22, "deviance_v", 1}, {22, "degats_min", 5}, {22, "dist_deb_att", 1},
    {22, "dist_fin_att", 50},
    {23, "decalage_v", 0.5}, {23, "degats_min", 5}, {23, "dist_deb_att", 1}, {23, "dist_fin_att", 50},
    {24, "balles_par_tir", 1}, {24, "deviance_h", 0}, {24, "deviance_v", 0}, {24, "cadence", 3},
    {25, "balles_par_tir", 1}, {25, "deviance_h", 0}, {25, "deviance_v", 0}, {25, "degats_max", 100},
    {25, "degats_min", 5}, {25, "dist_deb_att", 1}, {25, "dist_fin_att", 50}, {25, "cadence", 3},
    {26, "balles_par_tir", 1}, {26, "deviance_h", 0}, {26, "deviance_v", 0}, {26, "degats_max", 100},
    {26, "degats_min", 5}, {26, "dist_deb_att", 1}, {26, "dist_fin_att", 50}, {26, "cadence", 3},
    {27, "balles_par_tir", 1}, {27, "deviance_h", 0}, {27, "deviance_v", 0}, {27, "degats_max", 100},
    {27, "degats_min", 5}, {27, "dist_deb_att", 1}, {27, "dist_fin_att", 50}, {27, "cadence", 3},
};

// Looks a column up by its name, so that the tests can loop over numericFields and ask weaponField
// for the same name in the real record. Each name in that list needs a branch here.
double expectedField(const expectedWeapon_t& w, const std::string& f)
{
    if (f == "zoom") return w.zoom;
    if (f == "tirs") return w.tirs;
    if (f == "balles_par_tir") return w.balles_par_tir;
    if (f == "deviance_h") return w.deviance_h;
    if (f == "deviance_v") return w.deviance_v;
    if (f == "decalage_h") return w.decalage_h;
    if (f == "decalage_v") return w.decalage_v;
    if (f == "degats_max") return w.degats_max;
    if (f == "degats_min") return w.degats_min;
    if (f == "dist_deb_att") return w.dist_deb_att;
    if (f == "dist_fin_att") return w.dist_fin_att;
    if (f == "vitesse") return w.vitesse;
    if (f == "cadence") return w.cadence;
    // Reached only by a name without a branch. The caller then compares the record with 0, so a
    // forgotten branch shows up as a mismatch for any weapon whose value is not 0.
    return 0;
}

// Drives the field loops of both record tests. A new numeric field takes part only once it has a
// column in expectedWeapon_t, a branch in expectedField and an entry here.
const char* const numericFields[] = {"zoom", "tirs", "balles_par_tir", "deviance_h", "deviance_v", "decalage_h",
                                     "decalage_v", "degats_max", "degats_min", "dist_deb_att", "dist_fin_att",
                                     "vitesse", "cadence"};

// Values every record has, whichever source it came from.
void expectCommonValues(const arme_t& r, int i, const expectedWeapon_t& w)
{
    EXPECT_STREQ(r.nom, w.nom);
    EXPECT_STREQ(r.animation, w.animation);
    EXPECT_EQ(r.useHandMatrix, 1);
    // Sound slots run on from 68 in index order: the USP at index 0 has 68 and the plasma at index
    // 27 has 95.
    EXPECT_EQ(r.soundSlot, 68 + i);
    EXPECT_EQ(r.shootFrameCount, -1);
    EXPECT_EQ(r.temps_recharge, 3);
    EXPECT_EQ(r.automatique, w.automatique);
    EXPECT_EQ(r.droitier, w.droitier);
    EXPECT_FALSE(r.unsil);
    // A null answer means that no value was objected to. It is asked of the compiled-in records
    // too, so the values in compiledDifferences must also stay within the accepted limits.
    EXPECT_EQ(unusableWeaponValue(r), nullptr);
}

}  // namespace

// Builds the whole table once and compares it row by row with gameWeapons, without any overrides.
// A finished record also carries a digest of 32 hexadecimal characters, which is where it differs
// from the compiled-in one with its empty md5.
TEST(WeaponsTable, FinishedRecordsHoldTheBuiltInDocumentsValues)
{
    arme_t records[WEAPON_COUNT];
    buildWeaponRecords(records);
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        // Adds the weapon name to each failure below, including those raised inside
        // expectCommonValues, whose own messages would not tell which row was at fault.
        SCOPED_TRACE(gameWeapons[i].nom);
        expectCommonValues(records[i], i, gameWeapons[i]);
        for (const char* f : numericFields)
            EXPECT_FLOAT_EQ(weaponField(records[i], f), expectedField(gameWeapons[i], f)) << f;
        // An assertion and not an expectation, because the next loop reads 32 characters and must
        // not run past the end of a shorter string. A failure here ends the test, so later weapons
        // are not looked at.
        ASSERT_EQ(std::strlen(records[i].md5), 32u);
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // may hold.
        for (int k = 0; k < 32; ++k) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(records[i].md5[k])));
    }
}

// Checks in both directions: a listed field must have the listed value, and an unlisted one must
// equal the table. A changed compiled-in value therefore needs its entry in compiledDifferences
// changed as well.
TEST(WeaponsTable, CompiledInRecordsDifferFromTheDocumentOnlyWhereListed)
{
    arme_t records[WEAPON_COUNT];
    fillWeaponRecords(records);
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        SCOPED_TRACE(gameWeapons[i].nom);
        expectCommonValues(records[i], i, gameWeapons[i]);
        EXPECT_STREQ(records[i].md5, "");
        for (const char* f : numericFields) {
            double expected = expectedField(gameWeapons[i], f);
            // Starts from the table value and lets a matching entry replace it. For the G36-552
            // (index 16) zoom starts as 5 and becomes 4, while tirs has no entry and stays 25.
            // Converting to std::string makes the comparison go by text and not by pointer.
            for (const difference_t& d : compiledDifferences)
                if (d.index == i && d.field == std::string(f)) expected = d.value;
            // Compares as floats with a small tolerance, since values such as 0.1 or 4.2 have no
            // exact binary form and would differ between float and double.
            EXPECT_FLOAT_EQ(weaponField(records[i], f), expected) << f;
        }
    }
}

// The paths are relative, so the test has to run from the folder that contains data. On a file
// system that respects case, the files must be spelled exactly like nom.
TEST(WeaponsTable, EveryWeaponHasBothModelFiles)
{
    arme_t records[WEAPON_COUNT];
    buildWeaponRecords(records);
    for (const arme_t& r : records) {
        EXPECT_TRUE(std::filesystem::exists(std::string("data/weapons/ext/p_") + r.nom + ".mdl")) << r.nom;
        EXPECT_TRUE(std::filesystem::exists(std::string("data/weapons/int/v_") + r.nom + ".mdl")) << r.nom;
    }
}

// Categories count from 0 and levels from 1, with four levels to a category: category 3, level 2
// gives 3 * 4 + 2 - 1 = 13. Both inputs have to be checked separately. By the same sum category 6
// with level -3 would give 20 and category 0 with level 5 would give 4, both of them indexes of
// real but wrong weapons.
TEST(WeaponsTable, WeaponIndexIsCheckedCategoryAndLevel)
{
    struct row_t {
        int category, level, index;
    } rows[] = {
        {0, 1, 0}, {0, 4, 3}, {3, 2, 13}, {6, 4, 27}, {5, 1, 20},
        {-1, 1, -1}, {7, 1, -1}, {0, 0, -1}, {0, 5, -1}, {6, -3, -1}, {1000000, 1, -1},
    };
    for (const row_t& r : rows) EXPECT_EQ(weaponIndex(r.category, r.level), r.index) << r.category << "," << r.level;
}

// The two refused indexes are the ones just outside the range, -1 and WEAPON_COUNT. Index 27 is
// the last valid one and shows that the upper bound does not cut off the final weapon.
TEST(WeaponsTable, CompiledRecordOutsideTheTableIsRefused)
{
    EXPECT_THROW(compiledWeaponRecord(-1), basic_exception);
    EXPECT_THROW(compiledWeaponRecord(WEAPON_COUNT), basic_exception);
    EXPECT_STREQ(compiledWeaponRecord(27).nom, "plasma");
}
