// menu_fixture.h - the Engine with its real window and widgets, driven one menu frame at a time with the
// mouse and keys set by the test.
#pragma once

#include <string>

#include "core/menu_widgets.h"
#include "frame/engine_window_fixture.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/input_box.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"
#include "platform/clock.h"
#include "platform/window_messages.h"

class MenuFrames : public EngineWindowSuite {
protected:
    void SetUp() override {
        EngineWindowSuite::SetUp();
        if (IsSkipped()) return;
        e->mouseLeft = false;
        e->mouseX = e->mouseY = 0;
        for (bool& k : e->keyDown) k = false;
        e->modeCtf = e->modeDuel = e->modeSniper = e->modeTeam = false;
        e->lanMode = false;
        e->config.debug = false;
        e->mapList.count = 0;
        // A closed port of the loopback: a web-service call fails at once and nothing leaves the machine.
        e->webClient.setHost("127.0.0.1:9");
        e->webClient.offline = false;
        e->tournaments.clear();
        e->leaveRequested = false;
        if (e->mainChatBox) e->mainChatBox->clear();
    }
    void TearDown() override {
        if (e) e->mouseLeft = false;
    }
    // One menu frame: the button pass, the options and the screen's handler, then the overlay.
    void frame() {
        e->runMenus();
        e->drawOverlay();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until the screen leaves `screen` (a login thread's answer), at most ten seconds.
    void framesWhileOn(int screen) {
        const int64_t end = nowMs() + 10000;
        while (e->screenState.load() == screen && nowMs() < end) {
            frame();
            sleepMs(5);
        }
    }
    // Starts on a screen with its buttons shown (a screen's buttons show from its second frame).
    void enter(int screen) {
        e->screenState = screen;
        e->setButtonVisibility();
    }
    // The pointer over a button of `buttons` (its picture or its caption), pressed for one frame and
    // released in the next: the release's frame is the one whose handler sees the click.
    // A button takes a new press one frame after its last click: the pointer rests over it first.
    void click(int index) {
        bouton* b = e->buttons[size_t(index)];
        pointAt(*b);
        frame();
        e->mouseLeft = true;
        frame();
        e->mouseLeft = false;
        frame();
    }
    void pointAt(const bouton& b) {
        const double sx = width / 1000.0, sy = height / 1000.0;
        const double ux = b.texture ? b.x + 0.75 * b.imageWidth : b.x + 20;
        const double uy = b.texture ? b.y - 0.75 * b.imageHeight : b.y - 2;
        e->mouseX = int(ux * sx) + 1;
        e->mouseY = int(uy * sy);
    }
    bool said(const std::string& text) {
        for (const auto& l : e->mainChatBox->lines())
            if (l.text == text) return true;
        return false;
    }
    option_bouton& option(int index) { return *static_cast<option_bouton*>(e->buttons[size_t(index)]); }
    input_box& box(int index) { return *e->inputBoxes[size_t(index)]; }
    text_panel& panel(int index) { return *e->textPanels[size_t(index)]; }
};
