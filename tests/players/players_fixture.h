// players_fixture.h - an Engine with a local player, weapon models filled from the weapons table, posed
// bodies from the outfit files, and a sender that records the game messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"

// Records the game messages sent, decoded by kind.
class recordingSender : public gameSender_t {
public:
    void sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool, uint32_t, uint32_t) override {
        if (bytes.empty()) return;
        if (bytes[0] == NETMSG_DAMAGE) {
            netDamage_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) damages.push_back(m), damageTo.push_back(to);
        } else if (bytes[0] == NETMSG_IMPACT) {
            netImpact_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) impacts.push_back(m);
        } else if (bytes[0] == NETMSG_PROJECTILE) {
            netProjectile_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) projectiles.push_back(m);
        } else if (bytes[0] == NETMSG_DEATH) {
            netDeath_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) deaths.push_back(m);
        }
    }
    std::vector<netDamage_t> damages;
    std::vector<sessionPlayerId_t> damageTo;
    std::vector<netImpact_t> impacts;
    std::vector<netProjectile_t> projectiles;
    std::vector<netDeath_t> deaths;
    void clear() { damages.clear(), damageTo.clear(), impacts.clear(), projectiles.clear(), deaths.clear(); }
};

// The weapon models as loading fills them, without their files.
inline void fillWeaponModelsFromTable(Model_MDL weaponModels[56]) {
    arme_t records[WEAPON_COUNT];
    buildWeaponRecords(records);
    for (int i = 0; i < WEAPON_COUNT; ++i)
        copyWeaponRecordIntoModels(records[i], weaponModels[i], weaponModels[WEAPON_COUNT + i]);
}

inline std::shared_ptr<studioFile_t> outfitFiles(const char* file) {
    return readStudioFiles(std::string("data/model/tenues/") + file, readStudioFileFromDisk);
}

// Poses a body as a player standing at its position: idle legs, rifle aim above.
inline void poseBody(Aplayer& p) {
    Model_MDL& m = p.bodyModel;
    for (int i = 0; i < 3; ++i) m.origin[i] = p.position[i];
    for (int pass = 0; pass < 2; ++pass) {
        m.currentSequence = pass == 0 ? 0 : 29;
        m.currentFrame = 0;
        m.buildPlayerBoneTransforms(pass, 2);
    }
}

// An Engine (megabytes: on the heap) whose players it deletes with itself.
class engineWithPlayers {
public:
    engineWithPlayers() : e(std::make_unique<Engine>()) {
        e->netSender = &sent;
        fillWeaponModelsFromTable(e->weaponModels);
        Aplayer* me = addPlayer(1, 0);
        me->isLocal = true;
        e->localIndex = 0;
        e->localDpnid = 1;
    }
    ~engineWithPlayers() {
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
    }
    Aplayer* addPlayer(uint32_t dpnid, int team) {
        Aplayer* p = new Aplayer;
        p->dpnid = dpnid;
        p->team = team;
        p->ready = true;
        p->dead = false;
        e->players.push_back(p);
        e->playerCount.store(int(e->players.size()));
        return p;
    }
    Aplayer& local() { return *e->players[0]; }
    Engine* operator->() { return e.get(); }
    Engine& operator*() { return *e; }
    recordingSender sent;  // every message the Engine sends

private:
    std::unique_ptr<Engine> e;
};
