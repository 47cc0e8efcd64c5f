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

// --- Sound slots and music -------------------------------------------------------------------
void snSound::play() {}
void snSound::playAt(float, float, float) {}
Cmp3::Cmp3(void*) {}
int Cmp3::init(void*) { return 0; }
void Cmp3::handleEvents() {}
void Cmp3::play(const char*) {}
void Cmp3::stop() {}
bool mp3FileExists(const char*) { return false; }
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
void CPhysEnv::setTexture(unsigned, World&) {}

// --- Network senders ---------------------------------------------------------------------------
int sendNetPlayerState() { return 0; }
int sendChatStatus() { return 1; }

// --- Keys, downloader --------------------------------------------------------------------------
// Only the hand-over to the text entry on the screens that type, until the command keys land.
void Engine::handleCommandKeys() {
    const int s = screenState.load();
    if (s == 444 || s == 555 || s == 151 || s == 110 || s == 990 || chatInputOpen) handleTextEntry(frameTime);
}
void Engine::downloadStep() {}
void Engine::drawDownloadProgress() {}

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
const char* accountName(const Engine& e) { return e.account ? e.account->name : nullptr; }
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
void Engine::cycleWeapon(int) {}

// --- The account file, the web service and digests (web-service code) ------------------------------
bool account_t::load() { return true; }
bool account_t::save() { return true; }
void xml_layer_t::setHost(const char* webHost) { std::snprintf(baseUrl, sizeof baseUrl, "http://%s", webHost); }
void xml_layer_t::startLoginInfo(int* result, account_t*, char*, const char*) {
    *result = offline ? LOGIN_OFFLINE : LOGIN_NO_CONNECTION;
    loginState = 2;
}
int xml_layer_t::get_id(const char*, const char*) { return 0; }
int xml_layer_t::nouveaujoueur(char*, char*, const char*, const char*) { return 0; }
// Offline, the maps are the map folder's WAD files, in the order the folder gives them.
void xml_layer_t::get_map(account_t*, mediaList_t* list) {
    list->count = 0;
    if (!offline) return;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(resolvePath(DATA_MAP_FOLDER), failed)) {
        const std::string file = entry.path().filename().string();
        if (list->count >= 100 || file.size() < 5 || file.compare(file.size() - 4, 4, ".wad") != 0) continue;
        mediaEntry_t& e = list->entries[list->count++];
        e = mediaEntry_t();
        copyText(e.name, file.substr(0, file.size() - 4).c_str());
    }
}
void xml_layer_t::get_mp3(account_t*, mediaList_t* list) { list->count = 0; }
int xml_layer_t::get_server(gameServer_t*, account_t*, int, int, int* count) {
    if (count) *count = 0;
    return 1;
}
int xml_layer_t::set_server(const char*, account_t*, const char*, int, int, int, int, const char*, bool, const char*,
                            bool, bool, bool) {
    return 0;
}
int xml_layer_t::quitter_server(int, int, account_t*, int) { return 1; }
int xml_layer_t::delete_server(int, account_t*) { return 1; }
int xml_layer_t::get_tournois(account_t*, std::vector<tournament_t>*) { return 1; }
int xml_layer_t::info_tournois(account_t*, std::vector<team_t>*, int, int) { return 1; }
int xml_layer_t::get_objet(const char*, std::vector<CPhysEnv*>*, account_t*) { return 0; }
bool md5File(char*, const char*) { return false; }

// --- The chat server (chat-server code) ---------------------------------------------------------------
int connectChatServer(int*, const char*, int) { return 4; }
int sendChatLine(const char*) { return 1; }
int sendPrivateChatLine(const char*) { return 1; }
