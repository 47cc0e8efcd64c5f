// weapon_model_fill_test.cpp - which weapon values reach the held model and which the view model.
#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-in for the studio model: the weapon members, with marks that show what was set.
struct fakeModel_t {
    // The tests expect -7 or "unset" only where a member must be left alone, so finding either
    // means nothing wrote to it.
    int useHandMatrix = -7;
    char animSuffix[30] = "unset";
    char weaponName[30] = "unset";
    int zoom = -7, magazineSize = -7, damageMax = -7, damageMin = -7, falloffStart = -7, falloffEnd = -7;
    int soundSlot = -7, pelletsPerShot = -7;
    double zoomLevel = -7;
    float spreadH = -7, spreadV = -7, recoilH = -7, recoilV = -7, speed = -7, shootFrameCount = -7, shootSpeed = -7;
    // A bool has no spare value for a mark: only a true proves that the member was set.
    bool unsil = false, automatic = false, rightHanded = false;
    int firstPerson = -7;
    int ammoInClip = -7;
    std::vector<std::string> calls;  // "shoot <rate>", "reload <time> pellets <n>"

    void setShootSpeed(float rate) { calls.push_back("shoot " + std::to_string(rate)); }
    // Logs the pellet count as it stands at the time of the call, which shows whether it was
    // filled in before the reload speed was set.
    void setReloadSpeed(float time)
    {
        calls.push_back("reload " + std::to_string(time) + " pellets " + std::to_string(pelletsPerShot));
    }
};

}  // namespace

TEST(WeaponModelFill, HeldModelGetsAimValuesAndViewModelGetsAnimationSpeeds)
{
    arme_t r = compiledWeaponRecord(4);  // XM1014: 3 pellets, shell-by-shell reload
    // The fractions tell truncation from rounding: 33.9 and 50.7 must become 33 and 50, not 34 and
    // 51.
    r.degats_max = 33.9f;
    r.dist_fin_att = 50.7f;
    // Both flags are made true because the fake starts with false, where a missing copy would not
    // show.
    r.unsil = true;
    r.droitier = true;
    fakeModel_t third, first;
    copyWeaponRecordIntoModels(r, third, first);

    for (const fakeModel_t* m : {&third, &first}) {
        SCOPED_TRACE(m == &third ? "third person" : "first person");
        EXPECT_EQ(m->useHandMatrix, 1);
        EXPECT_STREQ(m->animSuffix, "_m249");
        EXPECT_STREQ(m->weaponName, "XM1014");
        EXPECT_EQ(m->zoom, 0);
        EXPECT_EQ(m->magazineSize, 3);
        EXPECT_EQ(m->damageMax, 33);  // truncated
        EXPECT_EQ(m->damageMin, 5);
        EXPECT_EQ(m->falloffStart, 1);
        EXPECT_EQ(m->falloffEnd, 50);
        EXPECT_EQ(m->soundSlot, 72);
        EXPECT_EQ(m->pelletsPerShot, 3);
        EXPECT_TRUE(m->unsil);
        EXPECT_FALSE(m->automatic);
        EXPECT_EQ(m->ammoInClip, -7);  // the respawn fills magazines
    }
    EXPECT_EQ(third.firstPerson, 0);
    EXPECT_EQ(first.firstPerson, 1);
    EXPECT_EQ(third.spreadH, 2);
    EXPECT_EQ(third.recoilV, 0);
    EXPECT_EQ(third.speed, 5);
    EXPECT_EQ(third.shootFrameCount, -1);
    EXPECT_EQ(third.shootSpeed, 0);
    EXPECT_EQ(third.zoomLevel, 0);
    // The record's droitier is true, yet the held model keeps false; the view model is the one
    // that receives it.
    EXPECT_FALSE(third.rightHanded);
    EXPECT_TRUE(third.calls.empty());
    // Only the held model carries spread, recoil, speed and the zoom level.
    EXPECT_EQ(first.spreadH, -7);
    EXPECT_EQ(first.spreadV, -7);
    EXPECT_EQ(first.recoilH, -7);
    EXPECT_EQ(first.recoilV, -7);
    EXPECT_EQ(first.speed, -7);
    EXPECT_EQ(first.zoomLevel, -7);
    EXPECT_TRUE(first.rightHanded);
    // The vector comparison also fixes the order, shoot before reload, and that there are no
    // further calls. "pellets 3" and not "pellets -7" means pelletsPerShot was written before
    // setReloadSpeed ran.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"shoot " + std::to_string(1.5f),
                                                    "reload " + std::to_string(3.0f) + " pellets 3"}));
}

TEST(WeaponModelFill, ZoomLevelStartsAtTheGreatestZoom)
{
    fakeModel_t third, first;
    // Weapon 4 has zoom 0, where a level copied from the record looks the same as a constant 0.
    // The 20 here tells them apart.
    copyWeaponRecordIntoModels(compiledWeaponRecord(23), third, first);  // Silver-AWP
    EXPECT_EQ(third.zoom, 20);
    EXPECT_EQ(third.zoomLevel, 20.0);
    EXPECT_EQ(first.zoom, 20);
}
