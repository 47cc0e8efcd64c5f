// engine_frame_test.cpp - Engine::init and whole frames in a real window: the splash, the home screen,
// the order of a menu frame and of a game frame with its playersLock sections, the cursor, and a
// game frame on bv_arena probed by pixels.
#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/aplayer.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "frame_trace_recorder.h"
#include "graphics/chat_box.h"
#include "graphics/input_box.h"
#include "graphics/news_ticker.h"
#include "graphics/text_panel.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "network/game_session.h"
#include "platform/session/session_address.h"
#include "platform/clock.h"

namespace {

// The trace without the steps that follow the real tick clock (tested on a fake clock).
std::vector<std::string> untimed(const std::vector<std::string>& steps) {
    std::vector<std::string> out;
    for (const std::string& s : steps)
        if (s != "sendNetPlayerState" && s != "sendChatStatus") out.push_back(s);
    return out;
}

// Every "lock" is followed by its "unlock" before the next "lock".
bool sectionsNeverNest(const std::vector<std::string>& steps, int* sections) {
    bool held = false;
    *sections = 0;
    for (const std::string& s : steps) {
        if (s == "lock") {
            if (held) return false;
            held = true;
            ++*sections;
        } else if (s == "unlock") {
            if (!held) return false;
            held = false;
        }
    }
    return !held;
}

class EngineFrame : public EngineWindowSuite {
protected:
    // A hosted capture-the-flag duel in its running phase, one player in the session.
    void startGame() {
        if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
        e->screenState.store(51);
        e->menuMode = false;
        // The pointer rests at the window's centre: the controls turn the view by nothing.
        e->mouseX = e->halfWidth;
        e->mouseY = e->halfHeight;
        e->isHost = true;
        e->modeCtf = true;
        e->modeDuel = true;
        e->roundPhase = 2;
        e->playerCount.store(1);
        // The menus closed the ticker's backdrop before the game began.
        e->newsTicker->state = TICKER_STILL;
        e->newsTicker->slide = 0;
        // The scoreboard shows for its first seconds; nobody called it up here.
        e->scoreBoard->shownTime = 30;
    }
    void placeCamera(const vec3_t& eye, const vec3_t& target) { e->worldCamera = lookAt(eye, target); }
};

TEST_F(EngineFrame, InitLeavesTheHomeScreenReady) {
    EXPECT_EQ(e->screenState.load(), SCREEN_HOME);
    EXPECT_TRUE(e->menuMode);
    EXPECT_EQ(e->damageMode, DAMAGE_FRIENDLY);
    ASSERT_NE(e->mainChatBox, nullptr);
    ASSERT_NE(e->feedChatBox, nullptr);
    EXPECT_TRUE(e->mainChatBox->lines().empty());
    EXPECT_TRUE(e->feedChatBox->lines().empty());
    ASSERT_NE(e->centreChatBox, nullptr);
    EXPECT_EQ(world.messageBox, e->centreChatBox);
    EXPECT_FALSE(e->centreChatBox->ageing);
    for (font_t* f : e->fonts) EXPECT_NE(f, nullptr);
    EXPECT_NE(e->newsTicker, nullptr);
    EXPECT_NE(e->hud, nullptr);
    EXPECT_NE(e->scoreBoard, nullptr);
    ASSERT_NE(e->crosshair, nullptr);
    EXPECT_EQ(e->crosshair->size, e->config.crosshairSize + 1);
    EXPECT_NE(e->vehicleTexture, 0u);
    EXPECT_FLOAT_EQ(e->worldCamera.position.z, -73);
    EXPECT_FLOAT_EQ(e->moveCamera.angles[2], 0);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(viewModelScaledMatrix[i], 0.3f * viewModelMatrix[i], 1e-6f) << i;
}

TEST_F(EngineFrame, SplashPictureIsShownDuringLoading) {
    // A fresh init: the picture it swaps to the screen before loading the rest.
    frameTraceRecorder trace;
    e->shutdown();
    e->init();
    const auto corner = frameTraceRecorder::pixel(2, 2);
    const auto middle = frameTraceRecorder::pixel(width / 2, height / 2);
    EXPECT_GT(corner.r + corner.g + corner.b, 20) << "the splash's dark gradient";
    EXPECT_LT(corner.r + corner.g + corner.b, 400) << "a white quad means the picture did not load";
    EXPECT_GT(middle.b, middle.r) << "the blue glow in the middle";
}

TEST_F(EngineFrame, MenuFrameRunsTheJobsKeysDownloaderMenusAndOverlayInOrder) {
    frameTraceRecorder trace;
    e->frame();
    const std::vector<std::string> expected = {
        "lock", "hud_t::update", "unlock", "updateCameraShake", "handleCommandKeys", "downloadStep", "runMenus",
        "drawOverlay", "drawInfoLine", "drawCursor", "swapBuffers"};
    EXPECT_EQ(untimed(trace.steps()), expected);
}

TEST_F(EngineFrame, GameFrameRunsThePassInOrderWithSeparateLockSections) {
    startGame();
    placeCamera({-600, 0, 100}, {0, 0, 100});
    e->lastDuelCheckTick = tickCount() - 6000;  // the host's duel check is due
    e->stateInterval = UINT32_MAX;              // the state message, timed, is tested on a fake clock
    frameTraceRecorder trace;
    e->frame();
    e->stateInterval = 100;
    // Every take of playersLock shows, a section's, a lock_guard's or a callee's: whatever reads a
    // player does it inside one.
    const std::vector<std::string> expected = {
        "lock", "hud_t::update", "unlock", "updateCameraShake", "lock", "countDuelTeams", "unlock",
        "updateMoveSpeed", "lock", "unlock", "handleCommandKeys", "downloadStep", "handlePlayerControls",
        "lock", "unlock", "stepLocalPlayer", "lock", "unlock", "lock", "listPlayersForEffects", "unlock", "drawMap", "lock",
        "drawPlayerPass", "unlock", "drawEffects", "drawViewModel", "lock", "unlock", "playFootsteps", "lock",
        "unlock", "fireLocalShot", "lock", "unlock", "takeAndCaptureFlags", "lock", "unlock", "drawOverlay",
        "drawCrosshair", "lock", "unlock", "drawInfoLine", "lock", "drawHud", "unlock", "lock",
        "scoreBoard_t::draw", "unlock", "swapBuffers"};
    EXPECT_EQ(untimed(trace.steps()), expected);
    int sections = 0;
    EXPECT_TRUE(sectionsNeverNest(trace.steps(), &sections));
    EXPECT_EQ(sections, 14);
    EXPECT_FALSE(e->cameraOutside);
}

TEST_F(EngineFrame, CountdownKeepsTheLocalPlayerStill) {
    startGame();
    placeCamera({-600, 0, 100}, {0, 0, 100});
    e->roundPhase = 1;
    e->roundElapsed = 0;
    e->roundStart = tickCount();
    e->moveVelocity = {5, 0, 0};
    e->frame();
    EXPECT_EQ(e->roundPhase, 1);
    EXPECT_EQ(e->moveVelocity.x, 0);
}

TEST_F(EngineFrame, CursorIsARedTriangleUnderThePointerInTheMenus) {
    frameTraceRecorder trace;
    e->mouseX = 100;
    e->mouseY = 60;  // window pixels from the top
    e->frame();
    const int x = 100, y = height - 60;
    const auto inside = frameTraceRecorder::pixel(x + 6, y - 9);
    const auto beside = frameTraceRecorder::pixel(x - 20, y + 20);
    EXPECT_GT(inside.r, 200);
    EXPECT_LT(inside.g + inside.b, 40);
    EXPECT_LT(beside.r, 60);
    // In a game there is no cursor.
    startGame();
    placeCamera({5000, 5000, 5000}, {5000, 5000, 4000});  // outside: a blank picture
    e->frame();
    const auto noCursor = frameTraceRecorder::pixel(x + 6, y - 9);
    EXPECT_LT(noCursor.r, 60);
}

TEST_F(EngineFrame, GameFrameOnArenaDrawsTheMapFromACameraInside) {
    frameTraceRecorder trace;
    startGame();
    placeCamera({-600, 0, 100}, {0, 0, 100});
    e->frame();
    EXPECT_FALSE(e->cameraOutside);
    // The arena's walls and floor: lit texture, not the clear colour, across the view.
    int drawn = 0;
    const int probes[][2] = {{width / 2, height / 2}, {width / 4, height / 4}, {3 * width / 4, height / 4},
                             {width / 2, height / 8}, {width / 2, 5 * height / 8}};
    for (const auto& p : probes) {
        const auto c = frameTraceRecorder::pixel(p[0], p[1]);
        if (c.r + c.g + c.b > 30) ++drawn;
    }
    EXPECT_GE(drawn, 4);
}

TEST_F(EngineFrame, CameraOutsideTheMapShowsOnlyTheOverlayOverTheClearColour) {
    frameTraceRecorder trace;
    startGame();
    placeCamera({5000, 5000, 5000}, {5000, 5000, 4000});
    e->frame();
    EXPECT_TRUE(e->cameraOutside);
    const auto centre = frameTraceRecorder::pixel(width / 2, height / 2);
    EXPECT_LT(centre.r + centre.g + centre.b, 30);
    // During a storm without a flash the background is (0.6, 0.5, 0.5) from the next frame on.
    e->stormActive = true;
    e->lightningLevel = 0;
    e->frame();
    e->frame();
    const auto storm = frameTraceRecorder::pixel(width / 2, height / 2);
    if (!e->lightningFlash) {
        EXPECT_NEAR(storm.r, 153, 2);
        EXPECT_NEAR(storm.g, 128, 2);
        EXPECT_NEAR(storm.b, 128, 2);
    }
    e->stormActive = false;
    e->frame();
}

}  // namespace

namespace {

class PlayerPass : public EngineWindowSuite {};

TEST_F(PlayerPass, ReadyPlayersGetTheirTintDrawTypeAndAnnouncedWeapon) {
    struct row_t {
        bool local, dead, thirdPerson;
        int team, outfit;
        float tint[3];
        int drawType;
    } rows[] = {
        {true, false, false, TEAM_GIGN, 3, {0, 0, 0}, 5},    // first person: posed, not drawn
        {true, false, true, TEAM_GIGN, 3, {0, 0, 0}, 2},     // third person: drawn
        {true, true, false, TEAM_GIGN, 3, {0, 0, 0}, 2},     // dead: drawn
        {false, false, false, TEAM_TERRO, 20, {1, 0, 0}, 2}, // special outfit on TERRO: red
        {false, false, false, TEAM_GIGN, 14, {0, 0, 1}, 2},  // special outfit on GIGN: blue
        {false, false, false, TEAM_TERRO, 13, {0, 0, 0}, 2}, // plain outfit: no tint
    };
    for (const row_t& r : rows) {
        // Index 0 is the local player, 1 a remote one.
        e->players = {new Aplayer, new Aplayer};
        e->playerCount.store(2);
        e->localIndex = 0;
        for (Aplayer* q : e->players) q->ready = true;
        Aplayer* p = e->players[r.local ? 0 : 1];
        p->dead = r.dead;
        p->team = r.team;
        p->outfit = p->pendingOutfit = r.outfit;
        p->pendingWeapon = p->weapon;
        if (!r.local) p->pendingWeapon = 2;  // announced by its state messages
        e->thirdPersonView = r.thirdPerson;
        e->drawPlayerPass();
        EXPECT_EQ(p->drawType, r.drawType) << r.local << r.dead << r.thirdPerson << r.outfit;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p->bodyModel.tint[i], r.tint[i]) << r.outfit << " " << i;
        if (!r.local) EXPECT_EQ(p->weapon, 2) << "the announced weapon is taken";
        for (Aplayer* q : e->players) delete q;
        e->players.clear();
    }
    e->thirdPersonView = false;
    e->playerCount.store(0);
}

}  // namespace

namespace {

class OverlayWidgets : public EngineWindowSuite {
protected:
    void SetUp() override {
        EngineWindowSuite::SetUp();
        if (!e) return;
        for (int i = 0; i < 18; ++i) {
            auto* panel = new text_panel;
            panel->font = e->fonts[0];
            e->textPanels.push_back(panel);
        }
        for (int i = 0; i < 12; ++i) {
            auto* box = new input_box;
            box->setFont(e->fonts[0]);
            e->inputBoxes.push_back(box);
        }
    }
    void TearDown() override {
        if (!e) return;
        for (text_panel* p : e->textPanels) delete p;
        for (input_box* b : e->inputBoxes) delete b;
        e->textPanels.clear();
        e->inputBoxes.clear();
        e->chatInputOpen = false;
        e->privateGame = false;
        e->inputFocus = 0;
    }
    std::vector<int> shownPanels() const {
        std::vector<int> shown;
        for (size_t i = 0; i < e->textPanels.size(); ++i)
            if (e->textPanels[i]->visible) shown.push_back(int(i));
        return shown;
    }
    std::vector<int> shownBoxes() const {
        std::vector<int> shown;
        for (size_t i = 0; i < e->inputBoxes.size(); ++i)
            if (e->inputBoxes[i]->visible) shown.push_back(int(i));
        return shown;
    }
};

TEST_F(OverlayWidgets, EachScreenShowsItsPanelsAndBoxesAndTheGameShowsNone) {
    struct row_t {
        int screen;
        bool privateGame;
        std::vector<int> panels, boxes;
    } rows[] = {
        {SCREEN_HOME, false, {0, 2}, {}},
        {444, false, {0, 2}, {0, 1}},
        {555, false, {0, 2}, {2, 3, 4}},
        {151, false, {0, 5, 6, 7, 9, 17}, {5, 6}},  // free-for-all: no friendly-fire choice, no damage label
        {110, false, {0, 4}, {}},  // the join password shows once a private game is listed (session rows)
        {990, false, {0, 2}, {7, 8}},
        {2, false, {0, 3, 15}, {}},
    };
    for (const row_t& r : rows) {
        e->screenState.store(r.screen);
        e->privateGame = r.privateGame;
        e->frame();
        EXPECT_EQ(shownPanels(), r.panels) << r.screen;
        EXPECT_EQ(shownBoxes(), r.boxes) << r.screen;
    }
    // In the game nothing of the menus shows, not even on the hosting screen's own panels.
    e->screenState.store(51);
    e->menuMode = false;
    e->chatInputOpen = true;
    e->frame();
    EXPECT_TRUE(shownPanels().empty());
    EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(OverlayWidgets, JoinPasswordFollowsTheSessionsFoundWhileTheListScreenDraws) {
    // The enumeration's answers arrive on the session's thread while the frames draw the list.
    sessionAddress_t from, device;
    from.SetSP(sessionSpUdp);
    from.AddComponent(SESSION_KEY_HOSTNAME, "127.0.0.1");
    device.SetSP(sessionSpUdp);
    sessionAppDesc_t desc;
    desc.instanceGuid = sessionGuid_t::random();
    desc.sessionName = "partie";
    e->screenState.store(110);
    e->sessionListExpiry = 60000;  // the list screen expires what it has not heard of lately
    std::atomic<int> answers{0};
    std::atomic<bool> stop{false};
    std::thread dispatch([&] {
        for (int n = 0; !stop.load() || n % 2 == 1; ++n) {  // ends after a private session (n odd)
            sessionAppDesc_t d = desc;
            d.flags = n % 2 ? SESSION_FLAG_REQUIRE_PASSWORD : 0;
            sessionMsgEnumHostsResponse_t m{&d, &from, &device, 12, nullptr};
            handleDplayMessage(e, SESSION_MSG_ENUM_HOSTS_RESPONSE, &m);
            answers.fetch_add(1);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20 || answers.load() < 20; ++i) e->frame();
    stop.store(true);
    dispatch.join();
    e->frame();
    EXPECT_EQ(shownBoxes(), std::vector<int>{10}) << "the last session found is private";
    freeSessionList(*e);
}

TEST_F(OverlayWidgets, FocusFollowsInputFocusAndAClickedArrow) {
    e->screenState.store(444);
    e->inputFocus = 1;
    e->frame();
    EXPECT_FALSE(e->inputBoxes[0]->focusShown);
    EXPECT_TRUE(e->inputBoxes[1]->focusShown);
    e->inputBoxes[0]->arrow.clicked = true;  // the last draw completed a click on its arrow
    e->frame();
    EXPECT_EQ(e->inputFocus, 0);
    EXPECT_TRUE(e->inputBoxes[0]->focusShown);
    EXPECT_FALSE(e->inputBoxes[1]->focusShown);
}

}  // namespace
