// requested_respawn_test.cpp - a respawn of the local player asked for by a session thread is carried
// out by the next frame on bv_arena, with the energy meter and the movement camera the frame owns.
#include <cmath>
#include <mutex>
#include <thread>

#include "core/aplayer.h"
#include "core/energy_bar.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/world.h"

namespace {

class RequestedRespawn : public EngineWindowSuite {};

TEST_F(RequestedRespawn, TheNextFrameCarriesOutTheReceiversRespawnOnATeamSpawn) {
    if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
    ASSERT_FALSE(world.spawnsTerro.empty());
    Aplayer* me = new Aplayer;
    me->isLocal = true;
    me->ready = true;
    me->team = TEAM_TERRO;
    me->selectWeapon(0, e->weaponModels);
    e->players = {me};
    e->playerCount.store(1);
    e->localIndex = 0;
    e->modeTeam = true;
    e->screenState.store(51);
    e->menuMode = false;
    ASSERT_NE(e->energyBar, nullptr);
    e->energyBar->energy = 3;

    std::thread([&] { e->respawnPlayer(0); }).join();  // as player creation asks for it
    EXPECT_TRUE(me->dead) << "nothing happens on the session's thread";
    e->frame();
    EXPECT_FALSE(me->dead) << "the frame respawned the player";
    bool onASpawn = false;
    // The same frame's step then settles the player on the floor: the spawn's x and y.
    for (const vec3_t& s : world.spawnsTerro)
        onASpawn = onASpawn || (std::fabs(s.x - me->position.x) < 0.5f && std::fabs(s.y - me->position.y) < 0.5f);
    EXPECT_TRUE(onASpawn) << "on a TERRO spawn";
    EXPECT_LT(vec3Length(e->moveCamera.position - me->position), 0.01f) << "the movement camera went with it";
    EXPECT_GT(e->energyBar->energy, 99);
    EXPECT_EQ(me->health, 100);

    e->players.clear();
    delete me;
    e->playerCount.store(0);
    e->modeTeam = false;
}

}  // namespace
