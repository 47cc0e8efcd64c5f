// engine_seams.cpp - the least bodies of the calls the frame and Engine::init make into code that
// lands later; each stub goes when its own code arrives. They keep the frame running: nothing is
// drawn, sent or played, and no player is read.
#include <GL/gl.h>

#include "core/engine.h"
#include "core/engine_seams.h"
#include "core/frame_trace.h"
#include "map/world.h"

// --- Sound slots and music -------------------------------------------------------------------
void snSound::play() {}
void snSound::playAt(float, float, float) {}
Cmp3::Cmp3(void*) {}
int Cmp3::init(void*) { return 0; }
void Cmp3::handleEvents() {}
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

// --- Network senders ---------------------------------------------------------------------------
int sendNetPlayerState() { return 0; }
int sendNetGameEvent(int) { return 0; }
int sendChatStatus() { return 1; }

// --- Menus, keys, downloader ------------------------------------------------------------------
void Engine::createMenuWidgets() {}
void Engine::runMenus() {}
void Engine::handleCommandKeys() {}
void Engine::downloadStep() {}

// --- Players: models and weapons, controls, death, respawn -------------------------------------
void Engine::loadModelsAndWeapons() {}
void Engine::handlePlayerControls() {}
void Engine::killLocalPlayer() {}
void Engine::respawnPlayer(int) {}

// --- The local player's movement, firing and camera ---------------------------------------------
// Until the movement lands the camera stays where it was put: the view is worldCamera's, and
// the camera counts as outside when its eye lies in no map leaf.
void Engine::stepLocalPlayer() {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldCamera.view.m);
    cameraOutside = world.leafAt(worldCamera.position) == 0;
}
void Engine::applyExplosions() {}
void Engine::playFootsteps() {}
void Engine::fireLocalShot() {}
void Engine::takeAndCaptureFlags() {
    playersSection_t carriedFlags(playersLock);
}

// --- Pieces that read the player records ---------------------------------------------------------
void Engine::updateMoveSpeed() {}
Engine::teamCounts_t Engine::countDuelTeams() { return {}; }
void Engine::listPlayersForEffects() {}
void Engine::drawReadyPlayer(int) {}
void Engine::drawFlags() {}
void Engine::drawPlayerNames() {}
void Engine::clearFlagCarriers() {}
