// gl_window_test.cpp - the real window under Xvfb: title and size, keys and mouse through X, posted messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/exceptions.h"
#include "core/gl_window.h"
#include "platform/clock.h"
#include "platform/gl_window_sdl.h"
#include "wait_until.h"
#include "platform/window_messages.h"
#include "private_display.h"
#include "program_process.h"

namespace {
// A window that records the calls of its three virtual operations.
class recordingWindow : public GLWindow {
public:
    std::vector<std::string> calls;
    int userMessages = 0;
    void init() override { calls.push_back("init"); }
    void resize() override { calls.push_back("resize " + std::to_string(clientWidth) + "x" + std::to_string(clientHeight)); }
    void onUserMessage() override { ++userMessages; }
};

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// Dispatches messages until done() holds or timeoutMs pass (generous: the X server may be slow).
template <class F> bool pumpUntil(GLWindow& w, F done, int timeoutMs = 60000) {
    const int64_t end = nowMs() + timeoutMs;
    while (nowMs() < end) {
        while (w.dispatchNextMessage()) {
        }
        if (done()) return true;
        sleepMs(10);
    }
    return done();
}

// Sends an X input command until the window shows its effect: a window that has just been
// mapped may miss the first events, and sending a press or a release again is harmless.
template <class F> bool sendUntil(GLWindow& w, const std::string& command, F done) {
    const int64_t end = nowMs() + 60000;
    while (nowMs() < end) {
        if (std::system(command.c_str()) != 0) return false;
        if (pumpUntil(w, done, 500)) return true;
    }
    return false;
}
}  // namespace

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "no display";
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        try {
            window.create(320, 240, 24, 0, false);
        } catch (const basic_exception& e) {
            GTEST_SKIP() << "no window: " << e.what();
        }
    }
    privateDisplay x;  // made before the window, gone after it
    recordingWindow window;
};

TEST_F(RealWindow, CreateStoresSizesThenResizesThenInits) {
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0], "resize 320x240");
    EXPECT_EQ(window.calls[1], "init");
    EXPECT_EQ(currentWindow, &window);
    std::string found = run("xdotool search --name '^BRENNAVOLT$' getwindowgeometry 2>/dev/null");
    EXPECT_NE(found.find("Geometry: 320x240"), std::string::npos) << found;
    window.destroy();
    EXPECT_EQ(currentWindow, nullptr);
    EXPECT_EQ(window.clientWidth, 0);
}

TEST_F(RealWindow, PhysicalKeysGiveAzertyCodesThroughX) {
    // Xvfb's keymap is US: keycode 25 is US 'w', where AZERTY has Z; keycode 24 is US 'q'
    // (AZERTY A); keycode 38 is US 'a' (AZERTY Q). Keycode 9 is Escape, whose number xdotool would
    // read as the name of the digit key 9; 108 is the right Alt, AltGr on AZERTY (Ctrl + Alt).
    const struct { int keycode; int vk; } keys[] = {
        {25, 'Z'}, {24, 'A'}, {38, 'Q'}, {65, VK_SPACE}, {9, VK_ESCAPE}, {10, '1'}, {19, '0'},
        {11, '2'}, {36, VK_RETURN}, {69, VK_F1 + 2}, {108, VK_MENU}, {108, VK_CONTROL}};
    for (const auto& k : keys) {
        std::string code = xdotoolKey(k.keycode);
        EXPECT_TRUE(sendUntil(window, "xdotool keydown " + code, [&] { return window.keyDown[k.vk]; })) << code;
        EXPECT_TRUE(sendUntil(window, "xdotool keyup " + code, [&] { return !window.keyDown[k.vk]; })) << code;
    }
}

TEST_F(RealWindow, MouseMoveAndButtonThroughX) {
    EXPECT_TRUE(sendUntil(window, "xdotool mousemove 100 80",
                          [&] { return window.mouseX == 100 && window.mouseY == 80; }))
        << window.mouseX << "," << window.mouseY;
    EXPECT_TRUE(sendUntil(window, "xdotool mousedown 1", [&] { return window.mouseLeft; }));
    EXPECT_TRUE(sendUntil(window, "xdotool mouseup 1", [&] { return !window.mouseLeft; }));
    EXPECT_TRUE(sendUntil(window, "xdotool click 5", [&] { return window.wheelMoved; }));
    EXPECT_EQ(window.wheelDelta, -120);  // button 5: one notch towards the user
}

TEST_F(RealWindow, WarpedPointerIsReportedInClientPixels) {
    window.warpPointer(160, 120);
    EXPECT_TRUE(pumpUntil(window, [&] { return window.mouseX == 160 && window.mouseY == 120; }))
        << window.mouseX << "," << window.mouseY;
}

// The controls turn the view by the pointer's distance from the centre and then warp it back: a move
// made after the messages were read must still count, or the warp drops it.
TEST_F(RealWindow, PointerPositionCountsAMoveWhoseMessageIsNotDispatchedYet) {
    // The window's corner on the screen, once the window can be found.
    std::string geometry;
    const int64_t end = nowMs() + 60000;
    while (geometry.find("X=") == std::string::npos && nowMs() < end) {
        while (window.dispatchNextMessage()) {
        }
        geometry = run("xdotool search --name '^BRENNAVOLT$' getwindowgeometry --shell 2>/dev/null");
    }
    const size_t gx = geometry.find("X="), gy = geometry.find("Y=");
    ASSERT_TRUE(gx != std::string::npos && gy != std::string::npos) << geometry;
    const int left = std::atoi(geometry.c_str() + gx + 2), top = std::atoi(geometry.c_str() + gy + 2);
    const auto moveTo = [&](int x, int y) {
        return "xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y);
    };
    ASSERT_TRUE(sendUntil(window, moveTo(160, 120), [&] { return window.mouseX == 160 && window.mouseY == 120; }));
    // The pointer moves on the server; its message waits, not dispatched.
    const std::string there = "X=" + std::to_string(left + 200) + "\nY=" + std::to_string(top + 150) + "\n";
    ASSERT_EQ(std::system(moveTo(200, 150).c_str()), 0);
    ASSERT_TRUE(waitUntil([&] { return run("xdotool getmouselocation --shell").find(there) != std::string::npos; },
                          60000, 10))
        << "the server never put the pointer there";
    int x = 0, y = 0;
    window.pointerPosition(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(window.mouseX, 160) << "the move's message is not dispatched yet";
    // Over another window: no position, whether or not the leaving has been dispatched.
    ASSERT_EQ(std::system(moveTo(400, 150).c_str()), 0);
    const std::string outside = "X=" + std::to_string(left + 400) + "\n";
    ASSERT_TRUE(waitUntil([&] { return run("xdotool getmouselocation --shell").find(outside) != std::string::npos; },
                          60000, 10))
        << "the server never put the pointer outside";
    EXPECT_FALSE(window.pointerPosition(x, y)) << x << "," << y;
}

TEST_F(RealWindow, UserMessagesPostedFromThreadsAllArrive) {
    constexpr int threads = 4, each = 25;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([] {
            for (int i = 0; i < each; ++i) postUserMessage();
        });
    for (auto& p : posters) p.join();
    EXPECT_TRUE(pumpUntil(window, [&] { return window.userMessages == threads * each; })) << window.userMessages;
}

TEST_F(RealWindow, EscapeAndCloseQueueAQuitMessageThatEndsNothing) {
    window.handleMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    window.handleMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.keyDown[VK_ESCAPE]);
    int quits = 0;
    windowMessage_t m;
    for (const int64_t end = nowMs() + 60000; quits < 2 && nowMs() < end;) {
        while (window.window->peekMessage(m))
            if (m.message == WM_QUIT) ++quits;
        sleepMs(10);
    }
    EXPECT_EQ(quits, 2);
    glWindowProc(WM_QUIT, 0, 0);
    EXPECT_EQ(currentWindow, &window);
    EXPECT_TRUE(window.window->isOpen());
}

TEST(FullScreenWindow, TakesTheDisplayModeOfThatSizeOrFails) {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
    privateDisplay x;
    if (!x.ok()) GTEST_SKIP() << "no X server of our own";
    recordingWindow w;
    // No display mode is 1000 x 700: the window is not opened, nothing is called.
    try {
        w.create(1000, 700, 24, 0, true);
        ADD_FAILURE() << "a missing display mode was accepted";
    } catch (const basic_exception& e) {
        EXPECT_STREQ(e.what(), "fullscreen failed");
    }
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(currentWindow, nullptr);
    // The screen's own size is a display mode (a frequency the display lacks is refused).
    try {
        w.create(1280, 1024, 24, 1, true);
        ADD_FAILURE() << "a missing frequency was accepted";
    } catch (const basic_exception& e) {
        EXPECT_STREQ(e.what(), "fullscreen failed");
    }
    try {
        w.create(1280, 1024, 24, 0, true);
    } catch (const basic_exception& e) {
        GTEST_SKIP() << "the screen is not 1280 x 1024: " << e.what();
    }
    EXPECT_TRUE(w.fullscreen);
    EXPECT_EQ(w.calls.size(), 2u);
    w.destroy();
}

TEST_F(RealWindow, HeldKeyRepeatsWithoutReleases) {
    // X repeats a held key after about half a second; the releases of those repeats never
    // reach the game: one release when the key is let go.
    ASSERT_TRUE(sendUntil(window, "xdotool keydown 40", [&] { return window.keyDown['D']; }));
    int downs = 0, ups = 0;
    windowMessage_t m;
    // Counts the messages until enough() holds (a minute at most).
    auto countUntil = [&](auto enough) {
        for (const int64_t end = nowMs() + 60000; !enough() && nowMs() < end;) {
            while (window.window->peekMessage(m)) {
                if (m.message == WM_KEYDOWN && m.wParam == 'D') ++downs;
                if (m.message == WM_KEYUP && m.wParam == 'D') ++ups;
            }
            sleepMs(10);
        }
    };
    countUntil([&] { return downs >= 3 || ups > 0; });
    EXPECT_GE(downs, 3) << "no repeats";
    EXPECT_EQ(ups, 0) << downs << " repeats";
    ASSERT_EQ(std::system("xdotool keyup 40"), 0);
    countUntil([&] { return ups > 0; });
    EXPECT_EQ(ups, 1);
}
