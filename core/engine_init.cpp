// engine_init.cpp - Engine::init, Engine::resize and Engine::onUserMessage.
#include <GL/gl.h>

#include "core/engine.h"
#include "map/world.h"

namespace {
// The fixed OpenGL state every frame relies on.
void setFixedGlState() {
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthRange(0.0, 0.5);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_DITHER);
    glDisable(GL_NORMALIZE);
    glDisable(GL_COLOR_LOGIC_OP);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
}

void placeCamera(camera_t& c, float ax, float ay, float az) {
    c.position = {388, 545, -73};
    c.angles[0] = ax;
    c.angles[1] = ay;
    c.angles[2] = az;
}
}  // namespace

void Engine::init() {
    // The splash screen, the session addresses, the music player, the account, the fonts,
    // the news ticker, the text boxes, the overlays, the effect managers, the models,
    // weapons and sounds and the menu widgets are made here by their own code as it lands.
    setFixedGlState();
    players.clear();
    playerCount.store(0);
    mapName[0] = '\0';
    downloadHost[0] = '\0';
    explosionPoints.clear();
    explosionOwners.clear();
    damageMode = DAMAGE_FRIENDLY;
    mouseYSign = 1;
    mouseScale = float(config.mouseSensitivity / 1000.0);
    placeCamera(worldCamera, 0, 0, 90);
    placeCamera(viewCamera, 0, 0, 90);
    placeCamera(moveCamera, 0, 0, 0);
    infoLineShown = true;
    menuMode = true;
    screenState.store(SCREEN_HOME);
}

void Engine::resize() {
    world.setProjection(clientWidth, clientHeight);
    halfWidth = int(clientWidth * 0.5);
    halfHeight = int(clientHeight * 0.5);
}

void Engine::onUserMessage() {
    // The music player's end-of-track notice: Cmp3::handleEvents on musicPlayer, with the
    // music code.
}
