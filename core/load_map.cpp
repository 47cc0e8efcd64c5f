// load_map.cpp - Engine::loadMap and the flags' set-up: every game starts on a freshly loaded map with
// its four flag objects at their homes, the round not begun and both scores at zero.
#include <iostream>

#include "core/aflag.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_trace.h"
#include "core/teams.h"
#include "graphics/chat_box.h"
#include "map/map_loading.h"
#include "map/world.h"

namespace {
constexpr int SOUND_FLAG_RETURN = 35, SOUND_FLAG_TAKE = 36, SOUND_FLAG_SCORE = 37;

struct flagSetup_t {
    int model;  // index in flagModels: the two flag.mdl copies, then the two base.mdl copies
    int team;
    vec3_t World::*home;
    bool sounds;
    int skin;
};
const flagSetup_t flagSetups[4] = {
    {0, TEAM_GIGN, &World::flagHomeGign, true, 2},
    {1, TEAM_TERRO, &World::flagHomeTerro, true, 1},
    {2, TEAM_GIGN, &World::flagCaptureGign, false, 1},
    {3, TEAM_TERRO, &World::flagCaptureTerro, false, 2},
};

int skinFamiliesOf(const Model_MDL& m) {
    const studioFile_t* f = m.file();
    if (!f) return 0;
    return f->fileTextures.skinFamilies > 0 ? f->fileTextures.skinFamilies : f->ownTextures.skinFamilies;
}
}  // namespace

void Engine::setupFlags() {
    playersSection_t section(playersLock);
    for (int i = 0; i < 4; ++i) {
        const flagSetup_t& s = flagSetups[i];
        AFlag& flag = flags[i];
        flag.model = flagModels[s.model];
        flag.model.sequenceA = flag.model.sequenceB = 0;
        flag.model.frameA = flag.model.frameB = 0;
        flag.model.currentSequence = 0;
        flag.model.currentFrame = 0;
        flag.team = s.team;
        flag.home = world.*s.home;
        if (skinFamiliesOf(flag.model) > s.skin) flag.model.skinFamily = s.skin;
        if (s.sounds) {
            flag.returnSound = sounds[SOUND_FLAG_RETURN];
            flag.takeSound = sounds[SOUND_FLAG_TAKE];
            flag.scoreSound = sounds[SOUND_FLAG_SCORE];
        }
    }
}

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
    playersSection_t section(playersLock);
    if (modeCtf) {
        for (int i = 0; i < 2; ++i) {
            flags[i].carrier = 0;
            flags[i].returnSound.play();
        }
        for (AFlag& flag : flags) flag.position = flag.home;
    }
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
