// players_lock_contention_test.cpp - another thread changes a remote player, the scores and the head-up
// display under playersLock while game frames run (the race checks of the TSan build).
#include <atomic>
#include <thread>

#include "core/aplayer.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"

namespace {

class PlayersLockContention : public EngineWindowSuite {};

TEST_F(PlayersLockContention, FramesAndAReceiverThreadShareThePlayersOnlyUnderTheLock) {
    if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
    Aplayer* local = new Aplayer;
    Aplayer* remote = new Aplayer;
    local->isLocal = true;
    local->inVehicle = true;  // the local player's step is the players code's own business
    local->dead = false;
    remote->team = TEAM_TERRO;
    remote->position = {0, 0, 36};
    for (Aplayer* p : {local, remote}) {
        p->ready = true;
        e->players.push_back(p);
        interlockedIncrement(e->playerCount);
    }
    e->localIndex = 0;
    e->screenState.store(51);
    e->menuMode = false;
    e->isHost = true;
    e->modeDuel = true;
    e->roundPhase = 2;
    e->worldCamera = lookAt({-600, 0, 100}, {0, 0, 100});

    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread receiver([&] {
        // What the session's receivers do: state, damage, death and score of a remote player.
        for (int n = 0; !stop.load(); ++n) {
            {
                std::lock_guard<criticalSection_t> held(e->playersLock);
                remote->position.x = float(n % 200);
                remote->pendingWeapon = n % 3;
                remote->dead = n % 2 == 0;
                remote->health = 100 - n % 100;
                e->scoreTerro = n;
                e->hud->damagePulse = 0;
            }
            turns.fetch_add(1);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 40; ++i) {
        {
            std::lock_guard<criticalSection_t> held(e->playersLock);
            e->lastDuelCheckTick = 0;  // the duel count runs every frame
        }
        e->frame();
    }
    while (turns.load() < 100) std::this_thread::yield();
    stop.store(true);
    receiver.join();
    EXPECT_GE(e->framesRun, 40u);

    std::lock_guard<criticalSection_t> held(e->playersLock);
    for (Aplayer* p : e->players) delete p;
    e->players.clear();
    e->playerCount.store(0);
}

}  // namespace
