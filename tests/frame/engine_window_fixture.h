// engine_window_fixture.h - an Engine with its real window and data tree, made once for a suite.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "map/world.h"

struct pixel_t {
    int r, g, b;
};

// Reads one pixel of a buffer, (0, 0) at the bottom-left as OpenGL counts.
inline pixel_t readPixel(GLenum buffer, int x, int y) {
    unsigned char p[4] = {};
    glReadBuffer(buffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

class EngineWindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        made = new Engine;
        try {
            made->create(width, height, 24, 0, false);
        } catch (const basic_exception& x) {
            delete made;
            made = nullptr;
        }
    }
    static void TearDownTestSuite() {
        if (!made) return;
        world.unloadMap();
        made->shutdown();
        delete made;
        made = nullptr;
    }
    void SetUp() override {
        if (!made) GTEST_SKIP() << "no display or no window";
        e = made;
        // Each test starts on the home screen with nothing playing.
        e->screenState.store(SCREEN_HOME);
        e->menuMode = true;
        e->stormActive = false;
        e->lightningFlash = false;
        e->modeCtf = e->modeDuel = false;
        e->playerCount.store(0);
        e->cameraOutside = false;
        e->frameLimiter->msPerFrame = 0;  // frames run unlimited
    }
    // A local player alone in a game, alive and holding the first weapon; leavePlayingAlone deletes it.
    Aplayer* playAlone() {
        Aplayer* me = new Aplayer;
        me->isLocal = true;
        me->ready = true;
        me->dead = false;
        me->selectWeapon(0, e->weaponModels);
        e->players = {me};
        e->playerCount.store(1);
        e->localIndex = 0;
        e->screenState.store(51);
        e->menuMode = false;
        return me;
    }
    void leavePlayingAlone(Aplayer* me) {
        e->players.clear();
        delete me;
        e->playerCount.store(0);
    }
    static constexpr int width = 320, height = 240;
    static inline Engine* made = nullptr;
    Engine* e = nullptr;
};
