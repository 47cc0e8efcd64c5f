// ctf_contention_test.cpp - capture-the-flag frames (flags taken, carried, drawn, the head-up display and
// the scoreboard) while another thread runs the game-event, flag-sync and damage receivers' work (the race
// checks of the TSan build).
#include <atomic>
#include <thread>

#include "core/aplayer.h"
#include "core/flag.h"
#include "core/game_events.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"

namespace {

class CtfContention : public EngineWindowSuite {};

TEST_F(CtfContention, FramesAndTheFlagReceiversShareTheFlagsOnlyUnderTheLock) {
    loadWorldMap(world, "bv_ctf", e->config.gamma);
    e->setupFlags();
    e->sendFlagsHome();
    Aplayer* local = new Aplayer;
    Aplayer* remote = new Aplayer;
    local->isLocal = true;
    local->inVehicle = true;  // the local step leaves the cameras alone
    local->dead = false;
    local->dpnid = 1;
    local->position = world.flagHomeTerro;  // on the enemy flag: the frame takes it
    remote->dpnid = 2;
    remote->team = TEAM_TERRO;
    remote->position = {0, 0, 36};
    {
        std::lock_guard<criticalSection_t> held(e->playersLock);
        for (Aplayer* p : {local, remote}) {
            p->ready = true;
            e->players.push_back(p);
            interlockedIncrement(e->playerCount);
        }
    }
    e->localIndex = 0;
    e->localDpnid = 1;
    e->hostDpnid = 1;
    e->screenState.store(51);
    e->menuMode = false;
    e->isHost = true;
    e->modeCtf = true;
    e->roundPhase = 2;
    e->scoreBoard->shownTime = 0;
    e->worldCamera = lookAt({-900, 0, 60}, {-600, 0, 60});

    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread receiver([&] {
        // What the session's dispatch thread does in such a game.
        for (int n = 0; !stop.load(); ++n) {
            onNetGameEvent(*e, 2, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
            onNetFlagSync(*e, netFlagSync_t{n % 2 ? 2 : 0, 0, n, n});
            {
                std::lock_guard<criticalSection_t> held(e->playersLock);
                e->addDamageIndicator(float(n % 7));
                remote->position.x = float(n % 100);
            }
            e->returnFlagHome(2);
            if (n % 10 == 0) onNetGameEvent(*e, 2, netGameEvent_t{GAMEEVENT_FLAG_SCORED});
            turns.fetch_add(1);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 40; ++i) {
        {
            std::lock_guard<criticalSection_t> held(e->playersLock);
            e->roundPhase = 2;  // the round runs in every frame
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
    e->modeCtf = false;
    world.unloadMap();
}

}  // namespace
