// game_receivers.cpp - fuzz target: arbitrary payloads from the players of a small game into the session handler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>
#include <span>
#include <sstream>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "graphics/chat_box.h"
#include "map/world.h"
#include "network/game_message_senders.h"
#include "network/game_session.h"
#include "network/session_records.h"

namespace {

class nullSender_t final : public gameSender_t {
public:
    void sendTo(sessionPlayerId_t, std::span<const uint8_t>, bool, uint32_t, uint32_t) override {}
};

struct game_t {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    nullSender_t sender;
    Cchat chat{0, 0, 10, nullptr};
    Cchat feed{0, 0, 10, nullptr};
    playerContext_t contexts[3];

    game_t() {
        std::cerr.rdbuf(nullptr);  // the dropped-message lines
        e->netSender = &sender;
        e->mainChatBox = &chat;
        e->feedChatBox = &feed;
        static const auto body = readStudioFiles(BV_SOURCE_DIR "/data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
        for (Model_MDL& m : e->outfitModels) m.attachFiles(body, true);
        // The projectile records land in the managers; the frame's update then flies them.
        e->particles = new pParticleManager_t;
        e->grenadeManager = new pGrenadeManager_t(&world, e->particles);
        engine = e.get();
    }
    ~game_t() {
        engine = nullptr;
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        delete e->grenadeManager;
        delete e->particles;
    }
    // A few frames of the projectiles a message added, as the frame runs them (under playersLock).
    void flyProjectiles() {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        std::vector<vec3_t> positions;
        std::vector<uint32_t> ids;
        for (Aplayer* p : e->players) positions.push_back(p->position), ids.push_back(p->dpnid);
        frameTime = 0.05f;
        for (int frame = 0; frame < 3; ++frame) {
            e->explosionPoints.clear();
            e->explosionOwners.clear();
            e->grenadeManager->update(e->explosionPoints, e->explosionOwners, positions, ids, e->players, {});
            e->particles->update(frameTime);
        }
        e->grenadeManager->clear();
        e->particles->clear();
    }
    // Three players: the local one (1, host), a team-mate (2) and an enemy (3), all alive.
    void reset(uint8_t modes) {
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->remoteQueues.clear();
        const char* names[3] = {"moi", "ami", "ennemi"};
        for (uint32_t id = 1; id <= 3; ++id) {
            auto* p = new Aplayer;
            p->dpnid = id;
            std::snprintf(p->name, sizeof p->name, "%s", names[id - 1]);
            p->team = id == 3;
            p->ready = true;
            p->dead = false;
            e->players.push_back(p);
            contexts[id - 1] = makePlayerContext(id, names[id - 1], std::strlen(names[id - 1]));
        }
        e->players[0]->isLocal = true;
        e->playerCount.store(3);
        e->localIndex = 0;
        e->localDpnid = 1;
        e->hostDpnid = 1 + (modes & 1);
        e->modeCtf = modes & 2;
        e->modeDuel = modes & 4;
        e->headshotOnly = modes & 8;
        e->menuMode = modes & 16;
        e->operatorMode = modes & 32;
        e->followDpnid = 2;
    }
};

}  // namespace

// Byte 0: the game's modes; byte 1: the sender (1 to 3, or 4: a player outside the session) and
// whether that player leaves after the message; the rest is the payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static game_t game;
    if (size < 2) return 0;
    game.reset(data[0]);
    const uint32_t sender = 1 + data[1] % 4;
    void* context = sender <= 3 ? &game.contexts[sender - 1] : nullptr;
    sessionMsgReceive_t m{sender, context, data + 2, uint32_t(size - 2)};
    handleDplayMessage(game.e.get(), SESSION_MSG_RECEIVE, &m);
    if (data[1] & 0x80) {
        sessionMsgDestroyPlayer_t leave{sender, nullptr, SESSION_DESTROY_NORMAL};
        handleDplayMessage(game.e.get(), SESSION_MSG_DESTROY_PLAYER, &leave);
        handleDplayMessage(game.e.get(), SESSION_MSG_RECEIVE, &m);
    }
    game.flyProjectiles();
    return 0;
}
