// engine.cpp - Engine construction, destruction and shut-down, and the global engine.
#include "core/engine.h"

#include <cstring>

#include "core/aplayer.h"
#include "core/energy_bar.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/player_array.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/input_box.h"
#include "graphics/news_ticker.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"
#include "graphics/texture_cache.h"
#include "map/phys_env.h"
#include "map/world.h"
#include "network/game_session.h"
#include "platform/clock.h"
#include "platform/session/session_address.h"

Engine* engine = nullptr;
criticalSection_t* playerContextLock = nullptr;

namespace {
template <class T>
void deleteOwned(T*& p) {
    delete p;
    p = nullptr;
}
template <class T>
void deleteAll(std::vector<T*>& list) {
    for (T*& p : list) deleteOwned(p);
    list.clear();
}
}  // namespace

Engine::Engine() {
    // The base, the scalar defaults, config (read from data/config.ini), the by-value records
    // and the cameras are built by their declarations, in the order they are declared.
    std::memset(weaponAvailability, '*', sizeof weaponAvailability - 1);
    weaponAvailability[sizeof weaponAvailability - 1] = '\0';
    lastStatusTick = tickCount() + 5000;
    playersLock.setObserver(&tracePlayersLockTurn);
    webClient.serverCount = &gameServerCount;
    // Last, so that its stamps are the construction time.
    frameLimiter = new frameLimiter_t(config.fps);
}

Engine::~Engine() {
    closeChatConnection();  // a receive thread still running is joined (shutdown does it first)
    freeSessionList(*this);  // an Engine ended without shutdown may still hold the sessions found
    deleteOwned(energyBar);
    deleteAll(parkedVehicles);
    deleteOwned(frameLimiter);
    destroy();
}

void Engine::shutdown() {
    // Network first: the chat socket is shut down, its receive thread joined and the socket
    // closed; a download under way is dropped; the web-service client's login thread and report
    // worker end. Then what init made, each pointer cleared, so that a second call or a partly
    // made Engine is safe.
    closeChatConnection();
    closeDownload();
    downloadState = DL_IDLE;
    webClient.stopThreads();
    if (textureManager) textureManager->clear();
    deleteOwned(textureManager);
    deleteOwned(vehicleTextureObject);
    vehicleTexture = 0;
    deleteOwned(markManager);
    deleteOwned(musicPlayer);
    deleteOwned(particles);
    deleteOwned(viewParticles);
    deleteOwned(grenadeManager);
    deleteOwned(crosshair);
    deleteOwned(hud);
    deleteOwned(scoreBoard);
    deleteAll(buttons);
    deleteAll(textPanels);
    deleteAll(inputBoxes);
    deleteAll(weaponToggles);
    deleteAll(sessionRows);
    delete static_cast<sessionAddress_t*>(deviceAddress);
    delete static_cast<sessionAddress_t*>(hostAddress);
    deviceAddress = hostAddress = nullptr;
    deleteOwned(account);
    deleteOwned(newsTicker);
    if (world.messageBox == centreChatBox) world.messageBox = nullptr;
    deleteOwned(mainChatBox);
    deleteOwned(centreChatBox);
    deleteOwned(feedChatBox);
    for (font_t*& f : fonts) deleteOwned(f);
    {
        playersSection_t records(playersLock);
        for (Aplayer*& p : players) deleteOwned(p);
        resizePlayers(players, 0, nullptr);
        remoteQueues.clear();
        playerCount.store(0);
    }
    freeSessionList(*this);
    for (Model_MDL& m : outfitModels) m = Model_MDL();
    for (Model_MDL& m : weaponModels) m = Model_MDL();
    for (Model_MDL& m : flagModels) m = Model_MDL();
    for (AFlag& f : flags) f.model = Model_MDL();
}
