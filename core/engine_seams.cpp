// engine_seams.cpp - the least bodies of calls into code that has not landed yet; each goes when its
// own code replaces it.
#include "core/player_seams.h"

#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/game_seams.h"
#include "core/game_sender.h"
#include "map/coll_move.h"

// --- The local player's step, shots and players (players code) --------------------------------

namespace {
// The session's sender until the session's game messages exist: sends nothing.
class sessionSenderSeam_t final : public gameSender_t {
public:
    void damage(uint32_t, const vec3_t&, int, int) override {}
    void impact(const vec3_t&, const vec3_t&, const vec3_t&, int) override {}
    void projectile(int, const vec3_t&, const vec3_t&) override {}
    void death(uint32_t, int) override {}
};
}  // namespace

gameSender_t& sessionGameSender() {
    static sessionSenderSeam_t sender;
    return sender;
}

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
void Engine::addDamageIndicator(float) {}

// Vehicles.
void Engine::blastParkedVehicles(const vec3_t&) {}

// Vehicles, particle managers and animation of a player.
void Aplayer::createVehicleAndParticles() {}
void destroyVehicleAndParticles(Aplayer&) {}
void Aplayer::updateAndDraw(float) {}

// --- The session, the receivers and the damage code (network and game rules) ------------------

// Sounds, effects and the head-up display.
void playSoundSlot(int) {}
snSound* soundOfSlot(int) { return nullptr; }
void emitPlayerSmoke(Aplayer&) {}
void addRemoteProjectile(int, const vec3_t&, const vec3_t&, uint32_t) {}

// The account record.
const char* accountName(const Engine&) { return nullptr; }
int accountCamp(const Engine&) { return 0; }
void setAccountOutfit(Engine&, int) {}
void addAccountScore(Engine&, int) {}

// The web service (never called in LAN mode).
void registerHostedGame(Engine&) {}
void joinRegisteredGame(Engine&) {}
void startKillReport(Engine&, int32_t, int32_t, bool) {}
void startGradeThread(Engine&) {}

// Animation of a remote record on the dispatch thread.
void advancePlayerAnimationState(Aplayer&, float) {}

// Capture the flag, duel rounds and the weapon choice.
void onNetGameEvent(Engine&, uint32_t, const netGameEvent_t&) {}
void onNetFlagSync(Engine&, const netFlagSync_t&) {}
void Engine::returnFlagHome(DPNID) {}
void Engine::cycleWeapon(int) {}
