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

// --- Head-up display, crosshair, scoreboard, view model, camera shake -------------------------
void hud_t::update() {}
scoreBoard_t::scoreBoard_t(sessionPeer_t*, font_t*) {}
void scoreBoard_t::draw(int, int, const std::vector<Aplayer*>&, int, int, bool, bool, bool, int, int, int, bool, bool,
                        bool, bool) {}
void Engine::drawHud() {}
void Engine::drawInfoLine() {}
void Engine::drawCrosshair() {}

// --- Vehicles -----------------------------------------------------------------------------------
void CPhysEnv::simulate(float) {}
void CPhysEnv::draw() {}
CPhysEnv* placeParkedVehicle(const vec3_t&, const vec3_t&, const vec3_t&) { return new CPhysEnv; }

// --- Network senders ---------------------------------------------------------------------------
int sendChatStatus() { return 1; }

// --- Menus, keys, downloader ------------------------------------------------------------------
void Engine::createMenuWidgets() {}
void Engine::runMenus() {}
void Engine::handleCommandKeys() {}
void Engine::downloadStep() {}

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
// Marks and particles of a replayed shot.
void addMarkOfKind(int, float, const vec3_t&, const vec3_t&) {}
void addBoomParticles(const vec3_t&, const vec3_t&) {}
void addBurstParticles(const vec3_t&, const vec3_t&) {}

// Damage and death, head-up display.
void Engine::addDamageIndicator(float) {}

// Vehicles.
void Engine::blastParkedVehicles(const vec3_t&) {}

// The player's own vehicle.
void createPlayerVehicle(Aplayer&) {}
void destroyPlayerVehicle(Aplayer&) {}

// --- The session, the receivers and the damage code (network and game rules) ------------------


// Capture the flag, duel rounds and the weapon choice.
void onNetGameEvent(Engine&, uint32_t, const netGameEvent_t&) {}
std::function<void(const netFlagSync_t&)> flagSyncWatcher;
void onNetFlagSync(Engine&, const netFlagSync_t& record) {
    if (flagSyncWatcher) flagSyncWatcher(record);
}
void Engine::cycleWeapon(int) {}
