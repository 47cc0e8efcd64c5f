// engine_test.cpp - the Engine's defaults, the window procedure's effects, init, resize, frames and quitting.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "core/startup.h"
#include "platform/quit_signals.h"
#include "platform/window_messages.h"
#include "program_process.h"
#include "wait_until.h"

TEST(Engine, DefaultsAfterConstruction) {
    auto made = std::make_unique<Engine>();  // megabytes of models: not on the stack
    Engine& e = *made;
    EXPECT_EQ(e.screenState.load(), 0);
    EXPECT_FALSE(e.menuMode);
    EXPECT_EQ(std::string(e.weaponAvailability), std::string(29, '*'));
    EXPECT_EQ(e.stateInterval, 100u);
    EXPECT_TRUE(e.chatShown);
    EXPECT_TRUE(e.infoLineShown);
    EXPECT_TRUE(e.onGround);
    EXPECT_FLOAT_EQ(e.mouseScale, 0.12f);
    EXPECT_EQ(e.flashThresholds[4], 13.0f);
    EXPECT_EQ(e.chatSocket, -1);  // no socket: 0 is a descriptor like any other
    EXPECT_EQ(e.mapDigest[0], '\0');
    ASSERT_NE(e.frameLimiter, nullptr);
    EXPECT_EQ(e.playerCount.load(), 0);
    EXPECT_EQ(e.config.chatPort, 3159);
}

namespace {
// Counts the resize calls that the window procedure makes.
class countingWindow : public GLWindow {
public:
    int resizes = 0;
    int users = 0;
    void resize() override { ++resizes; }
    void onUserMessage() override { ++users; }
};
}  // namespace

TEST(WindowProcedure, MessagesChangeTheInputState) {
    countingWindow w;
    currentWindow = &w;
    glWindowProc(WM_SIZE, SIZE_RESTORED, packWords(1024, 768));
    EXPECT_EQ(w.clientWidth, 1024);
    EXPECT_EQ(w.clientHeight, 768);
    EXPECT_EQ(w.resizes, 1);
    glWindowProc(WM_SIZE, SIZE_MINIMIZED, 0);  // minimising keeps the sizes and does not resize
    EXPECT_EQ(w.clientWidth, 1024);
    EXPECT_EQ(w.resizes, 1);
    glWindowProc(WM_SIZE, SIZE_RESTORED, packWords(1024, 768));
    EXPECT_EQ(w.resizes, 2);

    const struct { uint32_t msg; uintptr_t wParam; bool GLWindow::*flag; bool value; } buttons[] = {
        {WM_LBUTTONDOWN, 0, &GLWindow::mouseLeft, true},   {WM_LBUTTONUP, 0, &GLWindow::mouseLeft, false},
        {WM_RBUTTONDOWN, 0, &GLWindow::mouseRight, true},  {WM_RBUTTONUP, 0, &GLWindow::mouseRight, false},
        {WM_MBUTTONDOWN, 0, &GLWindow::mouseMiddle, true}, {WM_MBUTTONUP, 0, &GLWindow::mouseMiddle, false},
    };
    for (const auto& b : buttons) {
        glWindowProc(b.msg, b.wParam, 0);
        EXPECT_EQ(w.*b.flag, b.value) << b.msg;
    }
    glWindowProc(WM_KEYDOWN, 'Z', 0);
    EXPECT_TRUE(w.keyDown['Z']);
    glWindowProc(WM_KEYDOWN, 'Z', 0);  // a repeat sets it again
    EXPECT_TRUE(w.keyDown['Z']);
    glWindowProc(WM_SYSKEYDOWN, VK_MENU, 0);  // system keys never reach the key array
    EXPECT_FALSE(w.keyDown[VK_MENU]);
    glWindowProc(WM_KEYUP, 'Z', 0);
    EXPECT_FALSE(w.keyDown['Z']);
    glWindowProc(WM_KEYDOWN, 300, 0);  // out of the array: ignored
    glWindowProc(WM_MOUSEWHEEL, uintptr_t(uint16_t(-120)) << 16, 0);
    EXPECT_EQ(w.wheelDelta, -120);
    EXPECT_TRUE(w.wheelMoved);
    glWindowProc(WM_MOUSEMOVE, 0, packWords(33, 44));
    EXPECT_EQ(w.mouseX, 33);
    EXPECT_EQ(w.mouseY, 44);
    glWindowProc(WM_USER, 0, 0);
    EXPECT_EQ(w.users, 1);
    currentWindow = nullptr;
    EXPECT_EQ(glWindowProc(WM_USER, 0, 0), 0);  // no window: the default does nothing
    EXPECT_EQ(w.users, 1);
}

class EngineWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        try {
            e.create(320, 240, 24, 0, false);
        } catch (const basic_exception& x) {
            GTEST_SKIP() << "no window: " << x.what();
        }
    }
    void TearDown() override { e.shutdown(); }
    Engine e;
};

TEST_F(EngineWindow, InitPutsTheHomeScreenAndTheCameras) {
    EXPECT_EQ(e.screenState.load(), SCREEN_HOME);
    EXPECT_TRUE(e.menuMode);
    EXPECT_EQ(e.damageMode, DAMAGE_FRIENDLY);
    EXPECT_FLOAT_EQ(e.mouseScale, e.config.mouseSensitivity / 1000.0f);
    EXPECT_FLOAT_EQ(e.worldCamera.position.x, 388);
    EXPECT_FLOAT_EQ(e.viewCamera.angles[2], 90);
    EXPECT_FLOAT_EQ(e.moveCamera.angles[2], 0);
    EXPECT_EQ(e.halfWidth, 160);
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_FRONT);
}

TEST_F(EngineWindow, ResizeSetsTheCentreAndTheViewport) {
    e.handleMessage(WM_SIZE, SIZE_RESTORED, packWords(1024, 768));
    EXPECT_EQ(e.halfWidth, 512);
    EXPECT_EQ(e.halfHeight, 384);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 1024);
    EXPECT_EQ(vp[3], 768);
}

TEST_F(EngineWindow, FrameClearsAndCountsTheFrame) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    e.frame();
    unsigned char p[4] = {9, 9, 9, 9};
    glReadBuffer(GL_FRONT);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(p[0], 0);  // the cleared frame was swapped to the front
    e.frame();
    EXPECT_EQ(e.framesRun, 2u);
    EXPECT_EQ(e.frameLimiter->framesThisSecond >= 1, true);
}

TEST_F(EngineWindow, QuitSignalEndsTheLoopWithTheQuitState) {
    clearQuitSignal();
    installQuitSignalHandlers();
    std::raise(SIGTERM);
    runMessageLoop(e);
    EXPECT_EQ(e.screenState.load(), SCREEN_QUIT);
    clearQuitSignal();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

// A pointer move turns the view by the whole move, once: made after a frame has read its messages, it is
// neither undone by the frame putting the pointer back at the centre nor counted again by the frames
// that read its message afterwards.
TEST_F(EngineWindow, APointerMoveTurnsTheViewByTheWholeMoveOnceWheneverItsMessageComes) {
    auto* me = new Aplayer;
    me->isLocal = me->ready = true;
    me->dead = false;
    me->dpnid = 1;
    e.players.push_back(me);
    e.playerCount.store(1);
    e.localIndex = 0;
    e.localDpnid = 1;
    e.mouseScale = 0.1f;
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return waitUntil([&] {
            while (e.dispatchNextMessage()) {
            }
            return done();
        }, 10000, 10);
    };
    e.warpPointer(e.halfWidth, e.halfHeight);
    ASSERT_TRUE(pumpUntil([&] { return e.pointerInside() && e.mouseX == e.halfWidth && e.mouseY == e.halfHeight; }))
        << e.mouseX << "," << e.mouseY;
    e.handlePlayerControls();
    runCommand("xdotool mousemove_relative -- 40 0");
    float turned = 0;
    e.handlePlayerControls();  // its messages were read before the move
    turned += e.viewKick.z;
    EXPECT_TRUE(pumpUntil([&] {
        e.handlePlayerControls();
        turned += e.viewKick.z;
        return turned >= 40 * 0.1f - 1e-4;
    })) << turned;
    for (int i = 0; i < 5; ++i) {  // the move's messages, and the pointer's way back, turn nothing more
        pumpUntil([] { return true; });
        e.handlePlayerControls();
        turned += e.viewKick.z;
    }
    EXPECT_NEAR(turned, 40 * 0.1f, 1e-4);
    e.players.clear();
    e.playerCount.store(0);
    delete me;
}
