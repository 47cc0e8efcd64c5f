// engine_seams.cpp - the least bodies of the calls the frame and Engine::init make into code that
// lands later; each stub goes when its own code arrives. They keep the frame running: nothing is
// drawn, sent or played.
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/engine_seams.h"
#include "core/frame_trace.h"
#include "core/game_seams.h"
#include "core/player_seams.h"
#include "map/coll_move.h"
#include "map/world.h"

// --- Sound slots and music -------------------------------------------------------------------
void snSound::play() {}
void snSound::playAt(float, float, float) {}
Cmp3::Cmp3(void*) {}
int Cmp3::init(void*) { return 0; }
void Cmp3::handleEvents() {}
void Engine::loadSounds() {}

// --- View model, camera shake, energy bar --------------------------------------------------------
void Engine::drawViewModel() {}
void energyBar_t::regenerate() {}
void Engine::updateCameraShake() {}

// --- Effects ------------------------------------------------------------------------------------
void pParticleManager_t::update(float) {}
void pParticleManager_t::draw() {}
void pGrenadeManager_t::update() {}
void pGrenadeManager_t::draw() {}
void pGrenadeManager_t::clear() {}
void mMarkManager_t::update() {}
void mMarkManager_t::draw() {}
void mMarkManager_t::clear() {}
void Engine::clearEffects() {
    if (markManager) markManager->clear();
    if (grenadeManager) grenadeManager->clear();
}

// --- Vehicles -----------------------------------------------------------------------------------
void CPhysEnv::simulate(float) {}
void CPhysEnv::draw() {}

// --- Network senders ---------------------------------------------------------------------------
int sendNetPlayerState() { return 0; }
int sendChatStatus() { return 1; }

// --- Menus, keys, downloader ------------------------------------------------------------------
void Engine::createMenuWidgets() {}
void Engine::runMenus() {}
void Engine::handleCommandKeys() {}
void Engine::downloadStep() {}

// --- Players: models and weapons, controls, death, respawn -------------------------------------
void Engine::handlePlayerControls() {}

// --- The local player's step, shots and players (players code) --------------------------------

// The account.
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
void setSoundSlotVolume(int, double) {}
bool soundSlotPlaying(int) { return true; }
void replaySoundSlot(int) {}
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

// The weapon choice.
void Engine::cycleWeapon(int) {}
