// load_map.cpp - Engine::loadMap: every game starts on a freshly loaded map with its four flag objects
// set up (at their homes in capture the flag), the round not begun and both scores at zero.
#include <iostream>

#include "core/flag.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_trace.h"
#include "core/teams.h"
#include "graphics/chat_box.h"
#include "map/map_loading.h"
#include "map/world.h"

void Engine::loadMap(const char* name) {
    if (mainChatBox) mainChatBox->addLine("load map", CCHAT_WHITE);
    loadWorldMap(world, name, config.gamma);
    std::cerr << "map " << name << " loaded" << std::endl;
    {
        playersSection_t section(playersLock);
        roundPhase = 0;
        roundElapsed = 0;
        roundStart = 0;
    }
    setupFlags();
    if (modeCtf) sendFlagsHome();
    playersSection_t section(playersLock);
    scoreTerro = scoreGign = 0;
}

bool Engine::loadMapReported(const char* name) {
    try {
        loadMap(name);
        return true;
    } catch (const basic_exception& x) {
        std::cerr << "map " << name << ": " << x.what() << std::endl;
    } catch (const std::exception& x) {
        std::cerr << "map " << name << ": " << x.what() << std::endl;
    }
    world.unloadMap();
    return false;
}
