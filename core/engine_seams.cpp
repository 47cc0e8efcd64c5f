// engine_seams.cpp - the least bodies of the calls the frame and Engine::init make into code that
// lands later; each stub goes when its own code arrives. They keep the frame running: nothing is
// drawn, sent or played.
#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/engine_seams.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/game_seams.h"
#include "core/player_seams.h"
#include "core/data_files.h"
#include "graphics/bouton.h"
#include "map/coll_move.h"
#include "map/world.h"
#include "platform/paths.h"


// --- Vehicles -----------------------------------------------------------------------------------
void CPhysEnv::simulate(float) {}
void CPhysEnv::draw() {}
CPhysEnv* placeParkedVehicle(const vec3_t&, const vec3_t&, const vec3_t&) { return new CPhysEnv; }
void CPhysEnv::setTexture(unsigned, World&) {}

// --- Keys ------------------------------------------------------------------------------------
// Only the hand-over to the text entry on the screens that type, until the command keys land.
void Engine::handleCommandKeys() {
    const int s = screenState.load();
    if (s == 444 || s == 555 || s == 151 || s == 110 || s == 990 || chatInputOpen) handleTextEntry(frameTime);
}

// --- Players: models and weapons, controls, death, respawn -------------------------------------
void Engine::handlePlayerControls() {}

// --- The local player's step, shots and players (players code) --------------------------------

// Vehicles.
void Engine::blastParkedVehicles(const vec3_t&) {}

// The player's own vehicle.
void createPlayerVehicle(Aplayer&) {}
void destroyPlayerVehicle(Aplayer&) {}

// --- The session, the receivers and the damage code (network and game rules) ------------------

void Engine::cycleWeapon(int) {}

