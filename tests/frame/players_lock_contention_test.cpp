// players_lock_contention_test.cpp - another thread adds and removes players and touches the head-up
// display under playersLock while game frames run (the race checks of the TSan build).
#include <atomic>
#include <thread>

#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"

namespace {

class PlayersLockContention : public EngineWindowSuite {};

TEST_F(PlayersLockContention, FramesAndAnotherThreadShareThePlayersOnlyUnderTheLock) {
    if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
    e->screenState.store(51);
    e->menuMode = false;
    e->isHost = true;
    e->modeDuel = true;
    e->roundPhase = 2;
    e->worldCamera = lookAt({-600, 0, 100}, {0, 0, 100});
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread receiver([&] {
        // What a session receiver does: players join and leave, hits pulse the display.
        while (!stop.load()) {
            {
                std::lock_guard<criticalSection_t> held(e->playersLock);
                e->players.push_back(nullptr);
                interlockedIncrement(e->playerCount);
                e->hud->damagePulse = 0;
            }
            {
                std::lock_guard<criticalSection_t> held(e->playersLock);
                e->players.pop_back();
                interlockedDecrement(e->playerCount);
            }
            turns.fetch_add(1);
        }
    });
    for (int i = 0; i < 40; ++i) {
        e->lastDuelCheckTick = 0;  // the duel count runs every frame
        e->frame();
    }
    while (turns.load() < 100) std::this_thread::yield();
    stop.store(true);
    receiver.join();
    EXPECT_EQ(e->playerCount.load(), 0);
    EXPECT_TRUE(e->players.empty());
    EXPECT_EQ(e->framesRun >= 40, true);
}

}  // namespace
