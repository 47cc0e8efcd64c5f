// engine_seams.cpp - the least bodies of calls into code that has not landed yet; each goes when its
// own code replaces it.
#include "core/player_seams.h"

#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "map/coll_move.h"

// --- The local player's step, shots and players (players code) --------------------------------

// Flags and the account.
void returnCarriedFlagHome(uint32_t) {}
int32_t localAccountId() { return 0; }

// Sound slots.
void playSoundRelative(snSound*) {}
void playSoundAt(snSound*, const vec3_t&) {}
void playSoundSlotAt(int, const vec3_t&) {}
void setSoundListener(const vec3_t&, const vec3_t&) {}

// Particles and decals.
void emitPlayerBlood(Aplayer&) {}
void addBloodSplats(const vec3_t&, const vec3_t&) {}
void addShotMark(const vec3_t&, const vec3_t&) {}
void addImpactBurst(const vec3_t&) {}
void addWorldMuzzleFlash(const vec3_t&) {}
void addViewMuzzleFlash(Aplayer&) {}
void addHitParticles(Aplayer&, const vec3_t&) {}

// Projectile manager.
std::function<void(const projectileLaunch_t&)> projectileLaunchWatcher;
void launchProjectile(const projectileLaunch_t& launch) {
    if (projectileLaunchWatcher) projectileLaunchWatcher(launch);
}

// Spawns.
void pickSpawnPoint(World&, vec3_t& out, bool, bool) { out = vec3_t(); }
void Engine::collectPlayerBoxes(std::vector<playerBox_t>& out) { out.clear(); }
void Engine::respawnPlayer(int) {}

// Damage and death, head-up display.
void Engine::onLocalPlayerKilled() {}
void Engine::addDamageIndicator(float) {}

// Vehicles.
void Engine::blastParkedVehicles(const vec3_t&) {}

// Vehicles, particle managers and animation of a player.
void Aplayer::createVehicleAndParticles() {}
void destroyVehicleAndParticles(Aplayer&) {}
void Aplayer::updateAndDraw(float) {}
