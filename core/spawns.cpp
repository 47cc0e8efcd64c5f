// spawns.cpp - spawn points, a player's respawn, and the other players near the local one for the
// movement's collision.
#include <cstring>
#include <thread>

#include "core/aplayer.h"
#include "core/diagnostics.h"
#include "core/energy_bar.h"
#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/player_lookup.h"
#include "core/spawns.h"
#include "core/random.h"
#include "core/teams.h"
#include "core/weapons_table.h"
#include "map/coll_move.h"
#include "map/world.h"

namespace {
constexpr float NEARBY_PLAYER_DISTANCE = 200;

// Entry trunc(draw / 32767 x n) of a non-empty list; the largest draw gives the last entry.
const vec3_t& drawSpawn(const std::vector<vec3_t>& list) {
    const size_t n = list.size();
    size_t i = size_t(float(gameRand() & 0x7FFF) / 32767.0f * float(n));
    if (i >= n) i = n - 1;
    return list[i];
}
}  // namespace

void pickSpawnPoint(World& w, vec3_t& out, bool gign, bool freeForAll) {
    out = vec3_t();
    if (freeForAll && !w.spawnsFfa.empty()) {
        out = drawSpawn(w.spawnsFfa);
        return;
    }
    const std::vector<vec3_t>& team = gign ? w.spawnsGign : w.spawnsTerro;
    if (!team.empty()) out = drawSpawn(team);
}

bool Engine::freeForAllSpawns() const {
    return !modeCtf && !modeDuel && !modeSniper && !modeTeam && damageMode == DAMAGE_NORMAL;
}

void Engine::respawnPlayer(int index) {
    playersSection_t section(playersLock);
    if (index == localIndex && std::this_thread::get_id() != frameThread) {
        // A receiver's request: the energy bar and the cameras belong to the frame, which carries it out.
        localRespawnPending = true;
        return;
    }
    respawnUnderLock(index);
}

void Engine::runRequestedRespawn() {
    if (!localRespawnPending.load()) return;
    playersSection_t section(playersLock);
    // A death since the request has cleared it.
    if (localRespawnPending.exchange(false)) respawnUnderLock(localIndex);
}

void Engine::respawnUnderLock(int index) {
    if (index < 0 || index >= int(players.size()) || !players[size_t(index)]) return;
    Aplayer& p = *players[size_t(index)];
    const bool local = index == localIndex;
    if (local) localRespawnPending = false;
    p.velocity = vec3_t();
    p.lastLegsAnim[0] = 0;
    p.lastBodyAnim[0] = 0;
    const Aplayer* me = localPlayer();
    vec3_t spawn;
    pickSpawnPoint(world, spawn, (me ? me->team : p.team) == TEAM_GIGN, freeForAllSpawns());
    if (local) {
        if (energyBar) energyBar->energy = 100;
        moveCamera.position = spawn;
        p.health = 100;
        p.reloading = false;
        for (int i = 0; i < WEAPON_COUNT; ++i) weaponModels[i].ammoInClip = weaponModels[i].magazineSize;
        p.weaponModel.ammoInClip = p.weaponModel.magazineSize;
        // Where the local player comes back and which way it looks (yaw, pitch, in degrees).
        diagnostic("spawn %.1f %.1f %.1f %.3f %.3f\n", spawn.x, spawn.y, spawn.z, moveCamera.angles[2],
                   viewCamera.angles[0]);
    }
    p.position = spawn;
    p.dead = false;
    std::strcpy(p.bodyAnim, "aim");
    std::strcpy(p.legsAnim, "idle1");
}

void Engine::collectPlayerBoxes(std::vector<playerBox_t>& out) {
    out.clear();
    playersSection_t section(playersLock);
    const Aplayer* me = localPlayer();
    if (!me) return;
    const int n = playerLimit(*this);
    for (int i = 0; i < n; ++i) {
        const Aplayer* p = players[size_t(i)];
        if (i == localIndex || !p || p->dead) continue;
        if (vec3Length(p->position - me->position) >= NEARBY_PLAYER_DISTANCE) continue;
        playerBox_t box;
        box.position = p->position;
        box.crouching = p->bodyModel.crouching;
        out.push_back(box);
    }
}
