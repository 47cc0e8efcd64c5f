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
void Cmp3::play(const char*) {}
void Cmp3::stop() {}
void Engine::loadSounds() {}

// --- Head-up display, crosshair, scoreboard, view model, camera shake -------------------------
void hud_t::update() {}
scoreBoard_t::scoreBoard_t(sessionPeer_t*, font_t*) {}
void scoreBoard_t::draw(int, int, const std::vector<Aplayer*>&, int, int, bool, bool, bool, int, int, int, bool, bool,
                        bool, bool) {}
void Engine::drawHud() {}
void Engine::drawInfoLine() {}
void Engine::drawCrosshair() {}
void Engine::drawViewModel() {}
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
CPhysEnv* placeParkedVehicle(const vec3_t&, const vec3_t&, const vec3_t&) { return new CPhysEnv; }

// --- Network senders ---------------------------------------------------------------------------
int sendNetPlayerState() { return 0; }

// --- Menus, keys ------------------------------------------------------------------------------
void Engine::createMenuWidgets() {}
void Engine::runMenus() {}
void Engine::handleCommandKeys() {}

// --- Players: models and weapons, controls, death, respawn -------------------------------------
void Engine::handlePlayerControls() {}

// --- Capture the flag: taking, capturing and carrying the flags -------------------------------------
void Engine::takeAndCaptureFlags() {
    playersSection_t carriedFlags(playersLock);
}

// --- Capture-the-flag flags (the flag code) --------------------------------------------------------
void Engine::drawFlags() {}
void Engine::clearFlagCarriers() {}

// --- The local player's step, shots and players (players code) --------------------------------

// Flags.
void returnCarriedFlagHome(uint32_t) {}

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

// Animation of a remote record on the dispatch thread.
void advancePlayerAnimationState(Aplayer&, float) {}

// Capture the flag, duel rounds and the weapon choice.
void onNetGameEvent(Engine&, uint32_t, const netGameEvent_t&) {}
void onNetFlagSync(Engine&, const netFlagSync_t&) {}
void Engine::cycleWeapon(int) {}
