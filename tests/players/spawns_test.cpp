// spawns_test.cpp - spawn choice from the map's lists, what a respawn restores, the nearby players
// that the movement collides with, and a receiver's respawn of the local player carried out by the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/energy_bar.h"
#include "core/spawns.h"
#include "core/random.h"
#include "core/teams.h"
#include "core/weapons_table.h"
#include "map/coll_move.h"
#include "map/world.h"
#include "players_fixture.h"

namespace {

// Every draw gives the same value while it is set.
class fixedDraw {
public:
    // The random source is shared by the whole program, so the object's scope bounds the fixed
    // value: the destructor puts an empty source back. The lambda copies value and needs nothing
    // from the object.
    explicit fixedDraw(int value) { setGameRandSource([value] { return value; }); }
    ~fixedDraw() { setGameRandSource({}); }
};

// Swaps the shared world's spawn lists for small ones whose points tell where they came from:
// free-for-all points lie on x, GIGN on y, TERRO on z, and the coordinate is the index plus one.
// {0, 0, 3} can only be the third TERRO entry. The previous lists are put back after each test, so
// later tests find the world as it was.
class SpawnLists : public ::testing::Test {
protected:
    void SetUp() override {
        saved[0] = world.spawnsFfa, saved[1] = world.spawnsGign, saved[2] = world.spawnsTerro;
        world.spawnsFfa = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        world.spawnsGign = {{0, 1, 0}, {0, 2, 0}};
        world.spawnsTerro = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    }
    void TearDown() override {
        world.spawnsFfa = saved[0], world.spawnsGign = saved[1], world.spawnsTerro = saved[2];
        setGameRandSource({});
    }
    std::vector<vec3_t> saved[3];
};

void expectAt(const vec3_t& got, const vec3_t& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

}  // namespace

// A draw from 0 to 32767 picks in proportion to the list's length: 16384 is half way, index 1 of
// three, and 8192 is a quarter of the way, index 1 of four. The largest draw must still stay
// inside the list. 0x18000 | 8192 sets bits 15 and 16, above that range, and must pick as 8192
// does. The free-for-all rows use both values of gign because the team must not matter there.
TEST_F(SpawnLists, FreeForAllListOnlyInAPlainFreeForAllAndTheDrawCoversEachList) {
    struct row_t {
        const char* what;
        bool gign, freeForAll;
        int draw;
        vec3_t want;
    } rows[] = {
        {"free-for-all, lowest draw", true, true, 0, {1, 0, 0}},
        {"free-for-all, middle draw", false, true, 16384, {2, 0, 0}},
        {"free-for-all, just below the top", true, true, 32766, {3, 0, 0}},
        {"free-for-all, largest draw takes the last entry", true, true, 32767, {3, 0, 0}},
        {"GIGN list", true, false, 0, {0, 1, 0}},
        {"GIGN list, largest draw", true, false, 32767, {0, 2, 0}},
        {"TERRO list", false, false, 8192, {0, 0, 2}},
        {"TERRO list, largest draw", false, false, 32767, {0, 0, 4}},
        {"bits above the C range are ignored", false, false, 0x18000 | 8192, {0, 0, 2}},
    };
    for (const row_t& r : rows) {
        fixedDraw draw(r.draw);
        // No list holds this point, so a call that left the output untouched would fail the
        // comparison.
        vec3_t out{9, 9, 9};
        pickSpawnPoint(world, out, r.gign, r.freeForAll);
        expectAt(out, r.want, r.what);
    }
}

// Empties the lists in steps, so each fallback is seen alone: first only the free-for-all list,
// which leads to the first GIGN entry, then the team lists too.
TEST_F(SpawnLists, EmptyListsFallBackToTheTeamListThenToTheOrigin) {
    fixedDraw draw(0);
    world.spawnsFfa.clear();
    vec3_t out{9, 9, 9};
    pickSpawnPoint(world, out, true, true);
    expectAt(out, {0, 1, 0}, "a free-for-all map without its own spawns uses the team's list");
    world.spawnsGign.clear();
    world.spawnsTerro.clear();
    for (bool gign : {true, false}) {
        // Set again for each team, so the zeros must be written by the call and cannot be left
        // from the pass before.
        out = {9, 9, 9};
        pickSpawnPoint(world, out, gign, true);
        expectAt(out, {0, 0, 0}, "no spawn entity at all");
    }
}

// Each row after the first changes a single setting of the plain game, so a failure points at one
// condition. With a TERRO player and a draw of 0 only two results are expected: (1, 0, 0) from the
// free-for-all list or (0, 0, 1) from the TERRO list.
TEST_F(SpawnLists, OnlyAPlainFreeForAllGameSpawnsOnTheFreeForAllList) {
    struct row_t {
        const char* what;
        bool ctf, duel, sniper, team;
        int damage;
        bool freeForAll;
    } rows[] = {
        {"plain free-for-all", false, false, false, false, DAMAGE_NORMAL, true},
        {"capture the flag", true, false, false, false, DAMAGE_NORMAL, false},
        {"duel", false, true, false, false, DAMAGE_NORMAL, false},
        {"sniper", false, false, true, false, DAMAGE_NORMAL, false},
        {"team game", false, false, false, true, DAMAGE_NORMAL, false},
        {"free-for-all without team hits", false, false, false, false, DAMAGE_FRIENDLY, false},
    };
    fixedDraw draw(0);
    for (const row_t& r : rows) {
        // A new engine for each row, so no mode carries over from the row before.
        engineWithPlayers e;
        e->modeCtf = r.ctf, e->modeDuel = r.duel, e->modeSniper = r.sniper, e->modeTeam = r.team;
        e->damageMode = r.damage;
        e.local().team = TEAM_TERRO;
        e->respawnPlayer(0);
        expectAt(e.local().position, r.freeForAll ? vec3_t(1, 0, 0) : vec3_t(0, 0, 1), r.what);
    }
}

// Puts the player in a state where every checked value differs from what a respawn must give, then
// respawns it on the test's own thread, where the work is done at once.
TEST_F(SpawnLists, LocalRespawnRestoresHealthEnergyEveryMagazineAndTheAnimation) {
    fixedDraw draw(0);
    engineWithPlayers e;
    e->modeTeam = true;
    e->energyBar = new energyBar_t;
    e->energyBar->energy = 12;
    Aplayer& me = e.local();
    me.team = TEAM_GIGN;
    me.selectWeapon(4, e->weaponModels);  // a shotgun
    for (int i = 0; i < WEAPON_COUNT; ++i) e->weaponModels[i].ammoInClip = 0;
    // The held weapon keeps its own round count, apart from the table emptied above, so it is set
    // and checked separately.
    me.weaponModel.ammoInClip = 1;
    me.dead = true;
    me.health = 0;
    me.reloading = true;
    me.velocity = {5, 5, 5};
    std::strcpy(me.bodyAnim, "death2");
    std::strcpy(me.legsAnim, "death2");
    std::strcpy(me.lastLegsAnim, "death2");
    std::strcpy(me.lastBodyAnim, "death2");

    e->respawnPlayer(0);

    EXPECT_FALSE(me.dead);
    EXPECT_EQ(me.health, 100);
    EXPECT_FALSE(me.reloading);
    EXPECT_DOUBLE_EQ(e->energyBar->energy, 100);
    expectAt(me.position, {0, 1, 0}, "on the GIGN list");
    expectAt(e->moveCamera.position, {0, 1, 0}, "the movement camera goes with the player");
    expectAt(me.velocity, {0, 0, 0}, "no velocity");
    EXPECT_STREQ(me.bodyAnim, "aim");
    EXPECT_STREQ(me.legsAnim, "idle1");
    EXPECT_STREQ(me.lastLegsAnim, "") << "the next update sets both sequences again";
    EXPECT_STREQ(me.lastBodyAnim, "");
    EXPECT_EQ(me.weaponModel.ammoInClip, me.weaponModel.magazineSize);
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        // Without this a magazine size of 0 would let the next check pass on a weapon that is
        // still empty.
        EXPECT_GT(e->weaponModels[i].magazineSize, 0) << i;
        EXPECT_EQ(e->weaponModels[i].ammoInClip, e->weaponModels[i].magazineSize) << "weapon " << i << " not held";
    }
}

// Index 1 is the remote record, added after the local one at index 0. It is GIGN while the local
// player is TERRO, so the spawn it gets shows whose team chose the list. The health of 30, the
// empty magazine and the camera at 7, 7, 7 are marks that a local respawn would overwrite.
TEST_F(SpawnLists, RemoteRecordsSpawnOnTheLocalPlayersListAndKeepTheirHealth) {
    fixedDraw draw(0);
    engineWithPlayers e;
    e->modeTeam = true;
    e.local().team = TEAM_TERRO;
    Aplayer* other = e.addPlayer(2, TEAM_GIGN);
    other->dead = true;
    other->health = 30;
    e->weaponModels[0].ammoInClip = 0;
    e->moveCamera.position = {7, 7, 7};
    e->respawnPlayer(1);
    EXPECT_FALSE(other->dead);
    EXPECT_EQ(other->health, 30);
    expectAt(other->position, {0, 0, 1}, "the local player's team list, TERRO");
    expectAt(e->moveCamera.position, {7, 7, 7}, "the local camera stays");
    EXPECT_EQ(e->weaponModels[0].ammoInClip, 0) << "the local magazines are not refilled";
    e->respawnPlayer(5);  // no such record: nothing
    e->respawnPlayer(-1);
}

// The limit is a strict 200 units measured on all three axes: (0, 120, 159.9) is about 199.9 away
// and is listed, exactly 200 is not. The point 250 units straight up would pass a check that
// looked at x and y alone.
TEST(NearbyPlayers, DeadOrFarPlayersAndTheLocalOneAreLeftOut) {
    engineWithPlayers e;
    e.local().position = {0, 0, 0};
    struct row_t {
        const char* what;
        vec3_t at;
        bool dead, crouching, listed;
    } rows[] = {
        {"close and alive", {100, 0, 0}, false, false, true},
        {"just inside 200 units, in three dimensions", {0, 120, 159.9f}, false, true, true},
        {"200 units away", {200, 0, 0}, false, false, false},
        {"far above", {0, 0, 250}, false, false, false},
        {"dead", {10, 0, 0}, true, false, false},
    };
    for (const row_t& r : rows) {
        // The row's position in the table gives each player its own id, 10 to 14.
        Aplayer* p = e.addPlayer(uint32_t(10 + (&r - rows)), TEAM_TERRO);
        p->position = r.at;
        p->dead = r.dead;
        p->bodyModel.crouching = r.crouching;
    }
    std::vector<playerBox_t> boxes{playerBox_t{}};  // cleared first
    e->collectPlayerBoxes(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].position.x, 100);
    EXPECT_EQ(boxes[0].crouching, 0);
    EXPECT_FLOAT_EQ(boxes[1].position.z, 159.9f);
    EXPECT_EQ(boxes[1].crouching, 1) << "the crouching flag comes from the body model";

    e->localIndex = 99;  // no local record: an empty list
    e->collectPlayerBoxes(boxes);
    EXPECT_TRUE(boxes.empty());
}

// A respawn of the local player asked for on another thread only sets a request, which
// runRequestedRespawn carries out later; a remote record is changed at once. Each thread is joined
// before the checks, so they read settled values.
TEST_F(SpawnLists, ReceiversRespawnOfTheLocalPlayerWaitsForTheFrameAndADeathCancelsIt) {
    fixedDraw draw(0);
    engineWithPlayers e;
    e->energyBar = new energyBar_t;
    e->modeTeam = true;
    Aplayer& me = e.local();
    me.team = TEAM_GIGN;
    Aplayer* other = e.addPlayer(2, TEAM_TERRO);
    other->dead = true;

    me.dead = true;
    e->energyBar->energy = 5;
    std::thread([&] {
        e->respawnPlayer(0);  // the local record: asked for
        e->respawnPlayer(1);  // a remote record: at once
    }).join();
    EXPECT_TRUE(me.dead) << "not on the dispatch thread";
    EXPECT_DOUBLE_EQ(e->energyBar->energy, 5);
    EXPECT_FALSE(other->dead);
    e->runRequestedRespawn();
    EXPECT_FALSE(me.dead) << "the frame carries it out";
    EXPECT_DOUBLE_EQ(e->energyBar->energy, 100);
    EXPECT_FALSE(e->localRespawnPending.load());

    // Joining a running duel: respawned, then killed by the same receiver.
    std::thread([&] {
        // The player is alive here after the first half, so being dead at the end can only come
        // from the kill. The order matters: the request is made first, and the death must withdraw
        // it.
        e->respawnPlayer(0);
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        e->killLocalPlayer();
    }).join();
    e->runRequestedRespawn();
    EXPECT_TRUE(me.dead) << "the death after the request cancels it";
}
