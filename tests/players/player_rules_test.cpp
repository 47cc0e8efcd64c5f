// player_rules_test.cpp - weapon and outfit choice as tables: checked numbers from peers, kept magazines,
// teams, names, allowed outfits, and the start of a reload.
#include <gtest/gtest.h>

#include <cstring>

#include "core/outfits.h"
#include "core/player_array.h"
#include "core/teams.h"
#include "players_fixture.h"

// The rows run on one player, so each selectWeapon after the first also gives up the weapon of the
// row before.
TEST(WeaponChoice, AnnouncedIndexIsCheckedAndTheTableEntryIsCopied) {
    engineWithPlayers e;
    Aplayer& p = e.local();
    struct row {
        int index, weapon;
        const char* name;
    };
    // The expected weapons fit an index cut to its low byte before the range check: 260 becomes 4,
    // -235 becomes 21, and -1 becomes 255, which falls back to weapon 0 as 28 and 200 do.
    const row rows[] = {{0, 0, "USP"}, {13, 13, "M16-A4"}, {27, 27, "plasma"}, {28, 0, "USP"},
                        {200, 0, "USP"}, {-1, 0, "USP"}, {256 + 4, 4, "XM1014"}, {-256 + 21, 21, "AWP"}};
    for (const row& r : rows) {
        Model_MDL& view = p.selectWeapon(r.index, e->weaponModels);
        EXPECT_EQ(p.weapon, r.weapon) << r.index;
        EXPECT_STREQ(p.weaponModel.weaponName, r.name) << r.index;
        EXPECT_EQ(p.weaponModel.useHandMatrix, 1) << r.index;
        // Addresses are compared, so the returned reference has to be the player's own view model
        // and not a table entry.
        EXPECT_EQ(&view, &p.viewModel) << r.index;
        EXPECT_EQ(p.viewModel.firstPerson, 1) << r.index;
        // Looked up by the checked number, because r.index itself may lie outside the table.
        EXPECT_EQ(p.weaponModel.magazineSize, e->weaponModels[r.weapon].magazineSize) << r.index;
    }
}

TEST(WeaponChoice, MagazineAndZoomOfTheWeaponGivenUpComeBack) {
    engineWithPlayers e;
    Aplayer& p = e.local();
    for (int i = 0; i < WEAPON_COUNT; ++i) e->weaponModels[i].ammoInClip = e->weaponModels[i].magazineSize;
    p.selectWeapon(20, e->weaponModels);  // M-40A4, 7 shots, zoom 14
    // 3 and 9 differ from the table's 7 and 14, so finding them again later proves that they were
    // saved.
    p.weaponModel.ammoInClip = 3;
    p.weaponModel.zoomLevel = 9;
    // Giving up weapon 20 writes its magazine and zoom into entry 20, and then entry 0 is copied
    // to the player with its full 12 shots.
    p.selectWeapon(0, e->weaponModels);
    EXPECT_EQ(e->weaponModels[20].ammoInClip, 3);
    EXPECT_EQ(e->weaponModels[20].zoomLevel, 9);
    EXPECT_EQ(p.weaponModel.ammoInClip, 12);
    p.selectWeapon(20, e->weaponModels);
    EXPECT_EQ(p.weaponModel.ammoInClip, 3);
    EXPECT_EQ(p.weaponModel.zoomLevel, 9);
    // A weapon number gone bad in the record never indexes the table.
    p.weapon = 5000;
    p.selectWeapon(1, e->weaponModels);
    EXPECT_EQ(p.weapon, 1);
}

TEST(OutfitChoice, AnnouncedOutfitIsCheckedAndGivesItsTeam) {
    engineWithPlayers e;
    Aplayer& p = e.local();
    struct row {
        int requested, outfit, teamBefore, team;
    };
    // Outfits 0 and 6 give GIGN, 7 and 13 give TERRO, and 14, 20 and 29 leave the team alone.
    // Where a change is expected, teamBefore is the other team. 30 and -1 fall back to outfit 0
    // and take its team, while 264 is cut to 8.
    const row rows[] = {
        {0, 0, TEAM_TERRO, TEAM_GIGN},   {6, 6, TEAM_TERRO, TEAM_GIGN},  {7, 7, TEAM_GIGN, TEAM_TERRO},
        {13, 13, TEAM_GIGN, TEAM_TERRO}, {14, 14, TEAM_TERRO, TEAM_TERRO}, {20, 20, TEAM_GIGN, TEAM_GIGN},
        {29, 29, TEAM_TERRO, TEAM_TERRO}, {30, 0, TEAM_TERRO, TEAM_GIGN}, {-1, 0, TEAM_TERRO, TEAM_GIGN},
        {256 + 8, 8, TEAM_GIGN, TEAM_TERRO},
    };
    for (const row& r : rows) {
        p.team = r.teamBefore;
        // Frames other than 0, so that the zeros checked below must come from setOutfit.
        p.bodyModel.frameA = p.viewModel.frameB = 5;
        // A plain copy of the entry would leave 1 on the body; the 0 expected below shows that the
        // flag is not taken over.
        e->outfitModels[r.outfit].useHandMatrix = 1;
        EXPECT_EQ(p.setOutfit(r.requested, e->outfitModels), r.outfit) << r.requested;
        EXPECT_EQ(p.outfit, r.outfit) << r.requested;
        EXPECT_EQ(p.team, r.team) << r.requested;
        EXPECT_EQ(p.bodyModel.useHandMatrix, 0) << r.requested;
        EXPECT_EQ(p.bodyModel.frameA, 0) << r.requested;
        EXPECT_EQ(p.viewModel.frameB, 0) << r.requested;
    }
}

TEST(OutfitChoice, NamesAndAllowedOutfits) {
    const struct {
        int outfit;
        const char* name;
    } names[] = {{0, "Agent X"}, {30, "Agent X"}, {-5, "Agent X"}, {22, "Teal'C"}, {5, "mossad"}, {29, "Jason"}};
    for (auto n : names) EXPECT_STREQ(outfitName(n.outfit), n.name) << n.outfit;

    engineWithPlayers e;
    // Number 31 is a special case: it passes with the list {3}, which does not hold it, but not
    // with an empty list. 30 gets no such treatment.
    const struct {
        std::vector<int> allowed;
        int outfit;
        bool expected;
    } rules[] = {{{}, 0, false}, {{}, 31, false}, {{3, 7}, 7, true}, {{3, 7}, 4, false},
                 {{3}, 30, false}, {{3}, 31, true}};
    for (const auto& r : rules) {
        e->allowedOutfits = r.allowed;
        EXPECT_EQ(e->isOutfitAllowed(r.outfit), r.expected) << r.outfit << " of " << r.allowed.size();
    }
}

TEST(Reload, StartsOnlyWithRoomInTheMagazineAndByKindOfWeapon) {
    engineWithPlayers e;
    Aplayer& p = e.local();
    struct row {
        int weapon, ammo;
        bool unsil, starts;
        const char* weaponAnim;
    };
    // A full magazine of 12 starts nothing. Weapon 0 picks its animation by unsil, whereas weapon
    // 6 uses start_reload either way.
    const row rows[] = {{0, 12, false, false, "idle1"}, {0, 4, false, true, "reload"},
                        {0, 4, true, true, "reload_unsil"}, {6, 2, false, true, "start_reload"},
                        {6, 2, true, true, "start_reload"}};
    for (const row& r : rows) {
        p.selectWeapon(r.weapon, e->weaponModels);
        p.reloading = false;
        std::strcpy(p.weaponAnim, "idle1");
        std::strcpy(p.bodyAnim, "aim");
        // Set after selectWeapon, which would otherwise replace it with the magazine kept in the
        // table.
        p.weaponModel.ammoInClip = r.ammo;
        p.viewModel.unsil = r.unsil;
        p.bodyModel.frameB = p.viewModel.frameB = 3;
        p.startReload();
        EXPECT_EQ(p.reloading, r.starts) << r.weapon << " " << r.ammo;
        EXPECT_STREQ(p.weaponAnim, r.weaponAnim) << r.weapon << " " << r.ammo;
        EXPECT_STREQ(p.bodyAnim, r.starts ? "reload" : "aim");
        EXPECT_EQ(p.viewModel.frameB, r.starts ? 0 : 3);
    }
}

TEST(WeaponChoice, FirstChoiceOfANewPlayerLeavesTheTableEntryAlone) {
    engineWithPlayers e;
    e->weaponModels[0].ammoInClip = 12;
    Aplayer* fresh = e.addPlayer(2, TEAM_GIGN);
    // The new record has held no weapon yet; writing its unset magazine back would wipe the 12
    // shots of entry 0.
    fresh->selectWeapon(9, e->weaponModels);
    EXPECT_EQ(e->weaponModels[0].ammoInClip, 12);
}

TEST(PlayerArray, RemoveAndResizeAreChecked) {
    // These players live on the stack, so removing or shrinking may drop just the pointers and
    // must not delete what they point to.
    Aplayer a, b, c;
    playerArray_t players{&a, &b, &c};
    // 3 equals the size, the first index past the end; it and -1 must leave the array as it is.
    removePlayerAt(players, 3);
    removePlayerAt(players, -1);
    EXPECT_EQ(players.size(), 3u);
    removePlayerAt(players, 1);
    EXPECT_EQ(players, (playerArray_t{&a, &c}));
    resizePlayers(players, 4, nullptr);
    EXPECT_EQ(players, (playerArray_t{&a, &c, nullptr, nullptr}));
    // Shrinking cuts from the end, and the fill value plays no part.
    resizePlayers(players, 1, nullptr);
    EXPECT_EQ(players, (playerArray_t{&a}));
    removePlayerAt(players, 0);
    EXPECT_TRUE(players.empty());
    EXPECT_EQ(players.capacity(), 0u) << "the only player's removal frees the array";
    resizePlayers(players, 2, &b);
    resizePlayers(players, 0, nullptr);
    EXPECT_EQ(players.capacity(), 0u);
}
