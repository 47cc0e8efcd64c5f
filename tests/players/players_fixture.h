// players_fixture.h - an Engine with a local player, weapon models filled from the weapons table, posed
// bodies from the outfit files, and a sender that records the game messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/game_sender.h"
#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"

struct sentDamage_t {
    uint32_t to;
    int damage, deaths;
};
struct sentImpact_t {
    vec3_t point, normal, muzzle;
    int flag;
};
struct sentProjectile_t {
    int kind;
    vec3_t start, direction;
};

// Records every message; installed for its lifetime.
class recordingSender : public gameSender_t {
public:
    recordingSender() { setGameSender(this); }
    ~recordingSender() override { setGameSender(nullptr); }
    void damage(uint32_t to, const vec3_t&, int d, int deaths) override { damages.push_back({to, d, deaths}); }
    void impact(const vec3_t& p, const vec3_t& n, const vec3_t& m, int flag) override { impacts.push_back({p, n, m, flag}); }
    void projectile(int kind, const vec3_t& s, const vec3_t& d) override { projectiles.push_back({kind, s, d}); }
    void death(uint32_t, int) override {}
    std::vector<sentDamage_t> damages;
    std::vector<sentImpact_t> impacts;
    std::vector<sentProjectile_t> projectiles;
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

private:
    std::unique_ptr<Engine> e;
};
