// engine.cpp - Engine construction, destruction and shut-down, and the global engine.
#include "core/engine.h"

#include <cstring>

#include "core/frame_limiter.h"
#include "platform/clock.h"

Engine* engine = nullptr;
criticalSection_t* playerContextLock = nullptr;

Engine::Engine() {
    // The base, the scalar defaults, config (read from data/config.ini), the by-value records
    // and the cameras are built by their declarations, in the order they are declared.
    std::memset(weaponAvailability, '*', sizeof weaponAvailability - 1);
    weaponAvailability[sizeof weaponAvailability - 1] = '\0';
    lastStatusTick = tickCount() + 5000;
    // Last, so that its stamps are the construction time.
    frameLimiter = new frameLimiter_t(config.fps);
}

Engine::~Engine() {
    // energyBar and the parked vehicles are deleted here once their types exist; until
    // then nothing makes them.
    delete frameLimiter;
    frameLimiter = nullptr;
    destroy();
}

void Engine::shutdown() {
    // Network first: the chat socket is closed and its receive thread and the web-service
    // threads are waited for (with the chat and web-service code). Then, in order: the
    // texture cache, the vehicle texture, the marks, the music player, the particle and
    // projectile managers, the overlays, the widgets, the session addresses, the account,
    // the fonts, the news ticker, the text boxes (each deleted with its type's code and
    // set to null here), the players' storage and the loaded models.
    chatSocket = 0;
    buttons.clear();
    textPanels.clear();
    inputBoxes.clear();
    weaponToggles.clear();
    players.clear();
    playerCount.store(0);
    for (Model_MDL& m : outfitModels) m = Model_MDL();
    for (Model_MDL& m : weaponModels) m = Model_MDL();
    for (Model_MDL& m : flagModels) m = Model_MDL();
}
