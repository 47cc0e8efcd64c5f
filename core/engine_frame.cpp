// engine_frame.cpp - Engine::frame: the order of one frame's work, from the clear to the swap.
#include <GL/gl.h>

#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "map/world.h"

// Jobs and key commands run before any drawing. Then either the menus or the game pass draws, and
// the overlay goes on top of both.
void Engine::frame() {
    world.setProjection(clientWidth, clientHeight);
    // The menus clear colour and depth; the game pass only the depth (the sky or a colour clear follows).
    // One clear: a second depth clear straight after it would change nothing.
    glClear(menuMode ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    updateFrameTime(*frameLimiter);

    // Timed jobs.
    runGradeNews();
    webClient.showPendingBoxes();
    runSuicideCountdown();
    runStorm();
    if (hud) {
        playersSection_t hudUpdate(playersLock);
        traceFrameStep("hud_t::update");
        hud->update();
    }
    if (markManager) markManager->update();
    // The count stops at the first value of 10 or more: 9.99 plus a 0.02 frame gives 10.01 and
    // stays there.
    if (scoreBoard && scoreBoard->shownTime < 10) scoreBoard->shownTime += frameTime;
    traceFrameStep("updateCameraShake");
    updateCameraShake();
    updateFrameClock();
    runPlayerStateJob();
    runDuelCheck();
    runChatStatusJob();
    if (inGame() && playerCount.load() > 0) {
        traceFrameStep("updateMoveSpeed");
        updateMoveSpeed();
    }

    traceFrameStep("handleCommandKeys");
    handleCommandKeys();
    traceFrameStep("downloadStep");
    downloadStep();
    runRoundCountdown();
    runRequestedRespawn();

    if (menuMode) {
        // The game pass loads this view in drawMap, which does not run while a menu is up.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(worldCamera.view.m);
        traceFrameStep("runMenus");
        runMenus();
    } else {
        runGamePass();
    }
    drawOverlay();
    purgeStoppedVoices(*this);

    glMatrixMode(GL_MODELVIEW);
    ++framesRun;
    frameLimiter->countFrame();
    frameLimiter->waitForNextFrame();
    traceFrameStep("swapBuffers");
    swapBuffers();
}

void Engine::runGamePass() {
    traceFrameStep("handlePlayerControls");
    handlePlayerControls();
    // Sits between the controls and the step, so movement keys have no effect before phase 2. A
    // flag score sets the phase to 0, which holds the player again from the next frame.
    if ((modeCtf || modeDuel) && roundPhase < 2) moveVelocity = vec3_t();
    traceFrameStep("stepLocalPlayer");
    stepLocalPlayer();
    // Leaf 0 is the space outside the map. Once true, the flag stays true here, and drawMap then
    // only clears the colour.
    cameraOutside = cameraOutside || world.leafAt(worldCamera.position) == 0;

    if (inGame()) {
        explosionPoints.clear();
        playerPositions.clear();
        playerDpnids.clear();
        explosionOwners.clear();
        // Held through the grenade update too, since that receives the player records themselves.
        playersSection_t lists(playersLock);
        traceFrameStep("listPlayersForEffects");
        listPlayersForEffects();
        if (grenadeManager)
            grenadeManager->update(explosionPoints, explosionOwners, playerPositions, playerDpnids, players,
                                   parkedVehicles);
    }
    if (inGame()) drawMap();
    drawParkedVehicles();
    drawPlayerPass();
    drawEffectsAndView();
    traceFrameStep("playFootsteps");
    playFootsteps();
    traceFrameStep("fireLocalShot");
    fireLocalShot();
    // Runs after drawFlags, so a flag moved here is seen at its new place one frame later.
    if (modeCtf && roundPhase == 2) {
        traceFrameStep("takeAndCaptureFlags");
        takeAndCaptureFlags();
    }
}
