// players_lock_contention_test.cpp - real game frames, the local player moving, firing, dying and
// suiciding, while another thread does what the session's dispatch thread does: players join and
// leave, send their state, hurt and kill the local player, die, get kicked, and the host migrates.
// The race checks are the TSan build's; every build checks that no thread read the local player
// without playersLock.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/aplayer.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "network/game_session.h"
#include "network/player_join.h"
#include "network/session_records.h"
#include "platform/sdl_libraries.h"

namespace {

// Counts what is sent, by kind, from any thread.
class countingSender_t : public gameSender_t {
public:
    void sendTo(sessionPlayerId_t, std::span<const uint8_t> bytes, bool, uint32_t, uint32_t) override {
        if (bytes.empty()) return;
        std::lock_guard<std::mutex> hold(m);
        ++counts[bytes[0]];
    }
    int count(uint8_t kind) {
        std::lock_guard<std::mutex> hold(m);
        return counts[kind];
    }

private:
    std::mutex m;
    std::map<uint8_t, int> counts;
};

constexpr uint32_t LOCAL_ID = 1;
// Frames of the game and turns of the other thread, each enough to meet the other many times.
constexpr int FRAMES = 40, TURNS = 100;

class PlayersLockContention : public EngineWindowSuite {
protected:
    void TearDown() override {
        if (!e) return;
        std::lock_guard<criticalSection_t> held(e->playersLock);
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->remoteQueues.clear();
        e->playerCount.store(0);
        e->netSender = nullptr;
        e->modeDuel = false;
        e->lanMode = false;
        e->isHost = false;
    }

    // What the session handler does for a player entering and leaving.
    void join(const char* name, uint32_t id) {
        std::lock_guard<criticalSection_t> held(e->playersLock);
        if (onCreatePlayer(*e, name, id)) interlockedIncrement(e->playerCount);
    }
    void leave(const char* name, uint32_t id) {
        std::lock_guard<criticalSection_t> held(e->playersLock);
        if (onDestroyPlayer(*e, name, id)) interlockedDecrement(e->playerCount);
    }
    // A record as the session layer hands it to the handler, from a player of the session.
    template <class R>
    void receive(uint32_t from, const R& record) {
        playerContext_t context = makePlayerContext(from, "loin", 4);
        const netRecordBytes_t b = encodeNetMessage(record);
        sessionMsgReceive_t m{from, &context, b.data.data(), uint32_t(b.size)};
        handleDplayMessage(e, SESSION_MSG_RECEIVE, &m);
    }
};

TEST_F(PlayersLockContention, GameFramesAndTheDispatchThreadShareThePlayersOnlyUnderTheLock) {
    if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
    ASSERT_FALSE(world.spawnsGign.empty());
    ASSERT_TRUE(startBitmapFonts()) << "the names over the players";
    countingSender_t sender;
    e->netSender = &sender;
    e->lanMode = true;
    e->isHost = true;
    e->modeDuel = true;
    {
        std::lock_guard<criticalSection_t> held(e->playersLock);
        e->localDpnid = LOCAL_ID;
        e->hostDpnid = LOCAL_ID;
    }
    join("moi", LOCAL_ID);
    ASSERT_EQ(e->screenState.load(), 51) << "the host's own record starts the game";
    e->menuMode = false;
    e->worldCamera = lookAt({-600, 0, 100}, {0, 0, 100});
    const vec3_t spawn = world.spawnsGign[0] + vec3_t(0, 0, 40);
    e->moveCamera.position = spawn;
    const unsigned unlockedBefore = e->unlockedLocalReads.load();

    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread dispatch([&] {
        for (uint32_t n = 0; !stop.load(); ++n) {
            const uint32_t id = 100 + n % 4;
            join("loin", id);
            netPlayerState_t state;
            state.flags = NET_STATE_ALIVE | (n % 2 ? NET_STATE_TERRO : 0);
            state.tick = n;
            state.position = spawn + vec3_t(float(n % 50), 30, 0);
            state.weapon = uint8_t(n % 5);
            state.outfit = uint8_t(n % 14);
            receive(id, state);
            receive(id, netChat_t{"salut"});
            netDamage_t hit;
            hit.victimId = int32_t(LOCAL_ID);
            hit.damage = uint16_t(n % 16 == 0 ? 1000 : 1);
            {
                std::lock_guard<criticalSection_t> held(e->playersLock);
                const Aplayer* me = e->localPlayer();
                hit.victimDeaths = uint16_t(me ? me->deaths : 0);
            }
            receive(id, hit);
            receive(LOCAL_ID, netDeath_t{50, int32_t(id)});  // the local player's own death comes back
            receive(id, netDeath_t{40, int32_t(LOCAL_ID)});
            receive(id, netScore_t{int32_t(n)});
            receive(LOCAL_ID, netKick_t{int32_t(n % 7 == 0 ? LOCAL_ID : id)});
            if (n % 5 == 0) {
                sessionMsgHostMigrate_t migrate{LOCAL_ID};
                handleDplayMessage(e, SESSION_MSG_HOST_MIGRATE, &migrate);
            }
            if (n % 3 == 2) leave("loin", 100 + (n + 2) % 4);
            turns.fetch_add(1);
            // Paced like a busy session rather than a flood, so that the frames get their turns too.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // Frames until both sides have done enough, within a generous deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int frames = 0, revived = 0;
    bool localRecordKept = true;
    while ((frames < FRAMES || turns.load() < TURNS || sender.count(NETMSG_PLAYERSTATE) < 2) &&
           std::chrono::steady_clock::now() < deadline) {
        {
            // Until the controls, the animation and the respawn land, the test plays their part.
            std::lock_guard<criticalSection_t> held(e->playersLock);
            Aplayer* me = e->localPlayer();
            localRecordKept = me != nullptr;
            if (!me) break;
            if (me->dead) {
                me->dead = false;
                me->health = 100;
                e->roundPhase = 0;
                ++revived;
            }
            me->firing = me->shotStarted = frames % 4 == 0;
            me->inVehicle = false;
            e->lastDuelCheckTick = 0;  // the host's duel count runs every frame
        }
        if (frames % 10 == 9) {
            e->suicidePending = true;
            e->suicideTimer = 5.5f;  // the five seconds have passed
        }
        e->menuMode = false;  // a kick of the local player sends it to the menus
        e->moveVelocity = vec3_t(frames % 2 ? 2.0f : -2.0f, 1, 0);
        e->frame();
        ++frames;
    }
    stop.store(true);
    dispatch.join();

    EXPECT_TRUE(localRecordKept);
    EXPECT_GE(frames, FRAMES);
    EXPECT_GE(turns.load(), TURNS);
    EXPECT_GT(revived, 0) << "the local player died while the frames ran";
    EXPECT_GT(sender.count(NETMSG_DEATH), 0);
    EXPECT_GE(sender.count(NETMSG_PLAYERSTATE), 2) << "the frames sent the local player's state";
    EXPECT_EQ(e->unlockedLocalReads.load(), unlockedBefore) << "a thread read the local player without the lock";
}

}  // namespace
