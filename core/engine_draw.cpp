// engine_draw.cpp - the game pass's drawing: the map and sky, parked vehicles, the player pass,
// flags, projectiles, marks, brush entities, particles, names and the first-person weapon.
#include <GL/gl.h>

#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "map/world.h"

void Engine::drawMap() {
    traceFrameStep("drawMap");
    world.collectVisibleFaces(worldCamera);
    if (cameraOutside) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glColor4f(1, 1, 1, 1);
    if (stormActive || config.debug) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        world.drawSky(worldCamera.position.x, worldCamera.position.y, worldCamera.position.z);
    }
    glEnable(GL_TEXTURE_2D);
    world.drawFaces(worldCamera.position, lightningFlash);
}

void Engine::drawParkedVehicles() {
    for (CPhysEnv* vehicle : parkedVehicles) {
        if (!vehicle) continue;
        vehicle->simulate(frameTime * 10);
        vehicle->draw();
    }
}

void Engine::drawPlayerPass() {
    playersSection_t playerPass(playersLock);
    traceFrameStep("drawPlayerPass");
    cameraGlobal = worldCamera;
    applyExplosions();
    for (size_t i = 0; i < players.size(); ++i) drawReadyPlayer(int(i));
}

void Engine::drawEffectsAndView() {
    traceFrameStep("drawEffects");
    if (modeCtf) drawFlags();
    if (grenadeManager) grenadeManager->draw();
    if (markManager) markManager->draw();
    world.drawBrushEntities();
    if (particles) {
        particles->update(frameTime);
        particles->draw();
    }
    if (infoLineShown && !cameraOutside) drawPlayerNames();
    glClear(GL_DEPTH_BUFFER_BIT);
    traceFrameStep("drawViewModel");
    drawViewModel();
    if (cameraOutside) glClear(GL_COLOR_BUFFER_BIT);
}
