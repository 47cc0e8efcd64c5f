// engine_overlay.cpp - the 2D overlay drawn over the menus and the game, in window pixels, y up.
#include <GL/gl.h>

#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/menu_widgets.h"
#include "core/widget_visibility.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/input_box.h"
#include "graphics/news_ticker.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"

namespace {
// Draws the 2D layer back to front: with the depth test off, later items cover earlier ones, and
// the menu cursor comes last. drawOverlay works between pushOverlayProjection and
// popOverlayProjection, and decides on the way which panels and input boxes the current screen
// shows. Player data is read under playersLock, held only around the steps that need it. The
// widgets get the mouse state through their draw calls, so drawing also feeds them input.
constexpr size_t BTN_MAP_PICTURE = 40;
}

// Each call needs its popOverlayProjection. OpenGL guarantees only two levels on the projection
// stack, so these pushes should not be nested. Culling is not part of the saved matrices;
// drawOverlay turns it back on itself.
void Engine::pushOverlayProjection() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, clientWidth, 0, clientHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
}

// Each matrix mode has its own stack, so both are popped, and the modelview is left as the current
// mode.
void Engine::popOverlayProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Engine::drawOverlay() {
    traceFrameStep("drawOverlay");
    pushOverlayProjection();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // This only stores the background colour for a later glClear; nothing is cleared here.
    if (stormActive && !lightningFlash) glClearColor(0.6f, 0.5f, 0.5f, 1);
    else glClearColor(0, 0, 0, 1);
    glDisable(GL_DEPTH_TEST);

    const bool debug = config.debug;
    if (playerCount.load() > 0) {
        traceFrameStep("drawCrosshair");
        drawCrosshair();
    }
    if (!menuMode && newsTicker) newsTicker->draw(clientWidth, clientHeight, frameTime);
    if (infoLineShown || debug) {
        traceFrameStep("drawInfoLine");
        drawInfoLine();
    }
    if (chatInputOpen && !menuMode && size_t(BOX_CHAT_MESSAGE) < inputBoxes.size() && inputBoxes[BOX_CHAT_MESSAGE])
        inputBoxes[BOX_CHAT_MESSAGE]->draw(clientWidth, clientHeight, mouseX, mouseY, mouseLeft, debug, frameTime);
    if (!menuMode) {
        // drawHud takes no lock of its own. The block ends the hold before the scoreboard takes
        // its own.
        playersSection_t hudDrawing(playersLock);
        traceFrameStep("drawHud");
        drawHud();
    }
    if (playerCount.load() > 0 && scoreBoard) {
        playersSection_t scores(playersLock);
        traceFrameStep("scoreBoard_t::draw");
        scoreBoard->draw(clientWidth, clientHeight, players, scoreGign, scoreTerro, modeCtf, modeDuel, modeTeam,
                         roundPhase, roundElapsed, damageMode, modeSniper, thirdPersonAllowed, headshotOnly,
                         autoBalance);
    }
    // The chat boxes take height before width, the reverse of the other widgets; both are
    // integers, so a swap would still compile.
    if (feedChatBox) feedChatBox->draw(clientHeight, clientWidth, frameTime);

    // Loaded once, so the panels and input boxes of one frame follow the same screen even if it
    // changes meanwhile.
    const int screen = screenState.load();
    for (size_t i = 0; i < textPanels.size(); ++i) {
        text_panel* panel = textPanels[i];
        if (!panel) continue;
        // Worked out afresh each frame, so a value set elsewhere does not last past this line.
        panel->visible = menuMode && textPanelShownOn(int(i), screen, tournaments.empty());
        // The damage label follows the friendly-fire box, which follows the mode pictures.
        if (i == size_t(pnlDamageLabel) && size_t(optFriendly) < buttons.size() && buttons[optFriendly])
            panel->visible = panel->visible && static_cast<option_bouton*>(buttons[optFriendly])->shown;
        if (panel->visible) panel->draw(clientWidth, clientHeight, frameTime);
    }
    for (size_t i = 0; i < inputBoxes.size(); ++i) {
        input_box* box = inputBoxes[i];
        // The chat message box has its own rule above, for play rather than menus, so it must not
        // be handled again here.
        if (!box || i == size_t(BOX_CHAT_MESSAGE)) continue;
        box->visible = menuMode && inputBoxShownOn(int(i), screen, privateGame);
        if (box->arrow.clicked) inputFocus = int(i);
        box->focusShown = int(i) == inputFocus;
        if (box->visible) box->draw(clientWidth, clientHeight, mouseX, mouseY, mouseLeft, debug, frameTime);
    }
    for (option_bouton* toggle : weaponToggles)
        if (toggle) toggle->draw(mouseX, mouseY, clientWidth, clientHeight, mouseLeft, debug, frameTime);
    if (BTN_MAP_PICTURE < buttons.size() && buttons[BTN_MAP_PICTURE] && buttons[BTN_MAP_PICTURE]->visible)
        buttons[BTN_MAP_PICTURE]->draw(mouseX, mouseY, clientWidth, clientHeight, mouseLeft, debug, frameTime);
    if (mainChatBox) mainChatBox->draw(clientHeight, clientWidth, frameTime);
    if (centreChatBox) centreChatBox->draw(clientHeight, clientWidth / 4, frameTime);
    glDisable(GL_BLEND);

    if (menuMode) {
        traceFrameStep("drawCursor");
        // The mouse counts y downwards and the overlay upwards: mouseY 100 in a window 600 high
        // becomes 500. The triangle's tip is at that point and its body hangs below.
        const float x = float(mouseX), y = float(clientHeight - mouseY);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 0, 0);
        glBegin(GL_TRIANGLES);
        glVertex3f(x + 2, y - 16, 0.1f);
        glVertex3f(x, y, 0.1f);
        glVertex3f(x + 15, y - 15, 0.1f);
        glEnd();
    }
    // White again, or the cursor's red could tint textured drawing that follows.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    popOverlayProjection();
}
