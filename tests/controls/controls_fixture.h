// controls_fixture.h - an Engine with a local player (players_fixture.h), the three text boxes, the
// chat input box, the crosshair and the energy bar, on a fake clock; the key array driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/energy_bar.h"
#include "core/frame_limiter.h"
#include "core/player_controls.h"
#include "gl_test_context.h"
#include "graphics/chat_box.h"
#include "graphics/crosshair.h"
#include "graphics/input_box.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "platform/clock.h"
#include "platform/window_messages.h"
#include "players/players_fixture.h"

class ControlsTest : public ::testing::Test {
protected:
    // A GL context (the input boxes load their pictures) and bv_testbed in the world, once per suite.
    static void SetUpTestSuite() {
        gl = new glTestContext;
        if (!gl->ok()) return;
        applyFixedGlState();
        loadWorldMap(world, "bv_testbed", 0);
        loaded = true;
    }
    static void TearDownTestSuite() {
        if (loaded) world.unloadMap();
        loaded = false;
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        if (!loaded) GTEST_SKIP() << "no GL context: " << gl->error();
        setClockSource(&clock);
        clock.now = 5'000'000'000;
        frameTime = 0.02f;
        e->screenState.store(51);
        e->menuMode = false;
        e->lanMode = true;
        e.local().dead = false;
        e.local().selectWeapon(0, e->weaponModels);
        e.local().weaponModel.ammoInClip = 5;
        e->mainChatBox = &mainBox;
        e->centreChatBox = &centreBox;
        e->feedChatBox = &feedBox;
        for (int i = 0; i < 12; ++i) boxes.push_back(new input_box);
        boxes[CHAT_INPUT_BOX]->maxLength = 60;
        e->inputBoxes = boxes;
        e->energyBar = new energyBar_t;  // the Engine deletes it
        e->moveSpeed = 200;
        e->halfWidth = 320;
        e->halfHeight = 240;
        e->mouseX = 320;
        e->mouseY = 240;
        // data/config.ini of the test's own folder takes what the controls save.
        saved = std::filesystem::current_path();
        std::filesystem::create_directories(dir.path() + "/data");
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        if (!loaded) return;
        std::filesystem::current_path(saved);
        e->mainChatBox = e->centreChatBox = e->feedChatBox = nullptr;
        e->inputBoxes.clear();
        for (input_box* b : boxes) delete b;
        setClockSource(nullptr);
    }
    // One frame of the controls with these keys held (others as they were left).
    void controls(std::initializer_list<int> held = {}, int ms = 20) {
        clock.advanceMs(ms);
        frameTime = float(ms) / 1000.0f;
        for (int k : held) e->keyDown[k] = true;
        e->handlePlayerControls();
    }
    void release(std::initializer_list<int> keys) {
        for (int k : keys) e->keyDown[k] = false;
    }
    // A press: one frame held, one frame released.
    void tap(int key) {
        controls({key});
        release({key});
        controls();
    }
    static std::vector<std::string> texts(const Cchat& box) {
        std::vector<std::string> out;
        for (const chatLine_t& l : box.lines()) out.push_back(l.text);
        return out;
    }
    // The configuration file's text as the controls saved it.
    std::string savedConfig() const {
        std::ifstream in(dir.path() + "/data/config.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static inline glTestContext* gl = nullptr;
    static inline bool loaded = false;
    fakeClock_t clock;
    engineWithPlayers e;
    Cchat mainBox{0, 0, 100, nullptr}, centreBox{0, 0, 100, nullptr}, feedBox{0, 0, 100, nullptr};
    std::vector<input_box*> boxes;
    tempDir dir;
    std::filesystem::path saved;
};
