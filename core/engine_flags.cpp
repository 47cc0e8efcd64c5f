// engine_flags.cpp - capture the flag on the Engine: setting up the four objects, taking, carrying and
// scoring, flags going home, new rounds and the team announcements.
#include <GL/gl.h>

#include <cstdio>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/flag.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/player_lookup.h"
#include "core/engine_flags.h"
#include "core/teams.h"
#include "graphics/chat_box.h"
#include "map/world.h"
#include "network/game_messages.h"

namespace {
constexpr int SOUND_FLAG_RETURN = 35, SOUND_FLAG_TAKE = 36, SOUND_FLAG_SCORE = 37;
constexpr float CARRY_HEIGHT = 60;

void printLine(Cchat* box, const char* text) {
    if (box) box->addLine(text, CCHAT_WHITE);
}

// The record of a ready player with that id, or null (under playersLock).
Aplayer* readyPlayer(Engine& e, int32_t id) {
    const int i = indexOfPlayer(e, uint32_t(id));
    Aplayer* p = i >= 0 ? e.players[size_t(i)] : nullptr;
    return p && p->ready ? p : nullptr;
}
}  // namespace

void Engine::setupFlags() {
    struct row_t {
        int team;
        const vec3_t World::*home;
        bool sounds;
        int skin;
    };
    static const row_t rows[FLAG_OBJECT_COUNT] = {{TEAM_GIGN, &World::flagHomeGign, true, 2},
                                                  {TEAM_TERRO, &World::flagHomeTerro, true, 1},
                                                  {TEAM_GIGN, &World::flagCaptureGign, false, 1},
                                                  {TEAM_TERRO, &World::flagCaptureTerro, false, 2}};
    std::lock_guard<criticalSection_t> hold(playersLock);
    for (int i = 0; i < FLAG_OBJECT_COUNT; ++i) {
        AFlag& f = flags[i];
        const row_t& r = rows[i];
        f.model = flagModels[i];
        f.model.sequenceA = f.model.sequenceB = f.model.currentSequence = 0;
        f.model.frameA = f.model.frameB = f.model.currentFrame = 0;
        const studioTextures_t* skins = f.model.textureHeader;
        if (skins && skins->skinFamilies > r.skin) f.model.skinFamily = r.skin;
        f.team = r.team;
        f.home = world.*r.home;
        if (r.sounds) {
            f.returnSound = sounds[SOUND_FLAG_RETURN];
            f.takeSound = sounds[SOUND_FLAG_TAKE];
            f.scoreSound = sounds[SOUND_FLAG_SCORE];
        }
    }
}

void Engine::sendFlagsHome() {
    std::lock_guard<criticalSection_t> hold(playersLock);
    for (int i : {FLAG_GIGN, FLAG_TERRO}) {
        flags[i].carrier = 0;
        playGameEventSound(flags[i].returnSound);
    }
    for (AFlag& f : flags) f.position = f.home;
}

void Engine::clearFlagCarriers() {
    std::lock_guard<criticalSection_t> hold(playersLock);
    flags[FLAG_GIGN].carrier = 0;
    flags[FLAG_TERRO].carrier = 0;
}

void Engine::startNewRound() {
    std::lock_guard<criticalSection_t> hold(playersLock);
    printLine(mainChatBox, "NOUVELLE PARTIE");
    if (modeCtf) sendFlagsHome();
    respawnPlayer(localIndex);
}

void Engine::returnFlagHome(int32_t id) {
    if (id == 0) return;  // 0 is nobody: no flag is carried by it
    std::lock_guard<criticalSection_t> hold(playersLock);
    AFlag* f = nullptr;
    if (flags[FLAG_TERRO].carrier == id) {
        f = &flags[FLAG_TERRO];
        printLine(mainChatBox, "-->Le Flag des TERRO est replace");
    } else if (flags[FLAG_GIGN].carrier == id) {
        f = &flags[FLAG_GIGN];
        printLine(mainChatBox, "-->Le Flag des COUNTER est replace");
    }
    if (!f) return;
    f->carrier = 0;
    playGameEventSound(f->returnSound);
    f->position = f->home;
}

void Engine::announce(const char* text, int playerIndex) {
    std::lock_guard<criticalSection_t> hold(playersLock);
    if (!mainChatBox || playerIndex < 0 || playerIndex >= playerLimit(*this)) return;
    const Aplayer* p = players[size_t(playerIndex)];
    if (!p) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %.*s", p->team == TEAM_TERRO ? "TERRO" : "GIGN", int(sizeof p->name),
                  p->name);
    mainChatBox->addLine(line, CCHAT_WHITE);
    mainChatBox->addLine(text, CCHAT_WHITE);
}

// While the round runs: the living local player takes the enemy flag within reach; each carried flag
// floats over its carrier; a carrier at his own base scores.
void Engine::takeAndCaptureFlags() {
    playersSection_t carriedFlags(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    const int id = int32_t(localDpnid);
    if (!me->dead) {
        AFlag& enemy = flags[me->team == TEAM_TERRO ? FLAG_GIGN : FLAG_TERRO];
        if (enemy.tryTake(id, me->position.x, me->position.y, me->position.z, me->team))
            sendGameEvent(GAMEEVENT_FLAG_TAKEN);
    }
    for (int i : {FLAG_GIGN, FLAG_TERRO}) {
        AFlag& f = flags[i];
        f.position = f.home;
        const Aplayer* carrier = f.carrier != 0 ? readyPlayer(*this, f.carrier) : nullptr;
        if (carrier) f.position = carrier->position + vec3_t(0, 0, CARRY_HEIGHT);
    }
    AFlag* scored = nullptr;
    if (me->team == TEAM_TERRO && flags[FLAG_GIGN].carrier == id && flags[BASE_TERRO].isAtBase(me->position, me->team))
        scored = &flags[FLAG_GIGN];
    if (me->team == TEAM_GIGN && flags[FLAG_TERRO].carrier == id && flags[BASE_GIGN].isAtBase(me->position, me->team))
        scored = &flags[FLAG_TERRO];
    if (!scored) return;
    sendGameEvent(GAMEEVENT_FLAG_SCORED);
    playGameEventSound(scored->scoreSound);
    roundPhase = 0;
}

// Under the player pass's section: the receivers send flags home from the dispatch thread.
void Engine::drawFlags() {
    // A studio model culls back faces when it is done; the map culls front faces.
    GLint culled = GL_FRONT;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    for (AFlag& f : flags) f.animSpeed = frameTime;
    for (int i : {BASE_GIGN, BASE_TERRO, FLAG_TERRO, FLAG_GIGN}) flags[i].animateAndDraw();
    glCullFace(GLenum(culled));
}

// A carrier that died or left: its flag goes home (once: the carrier is cleared).
void returnCarriedFlagHome(uint32_t dpnid) {
    if (engine) engine->returnFlagHome(int32_t(dpnid));
}
