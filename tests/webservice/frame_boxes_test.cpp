// frame_boxes_test.cpp - a box that a web-service worker raises waits for the main thread's next
// frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "map/world.h"

// Needs a real window, so it is skipped where there is no display or the window cannot be made.
TEST(FrameBoxes, BoxFromAWorkerIsShownByTheNextFrame) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto e = std::make_unique<Engine>();
    try {
        e->create(320, 240, 24, 0, false);
    } catch (const basic_exception& x) {
        GTEST_SKIP() << "no window: " << x.what();
    }
    e->frameLimiter->msPerFrame = 0;
    std::vector<std::string> shown;
    e->webClient.showBox = [&](const char* caption, const char* text) {
        shown.push_back(std::string(caption) + "|" + text);
    };
    std::thread worker([&] { e->webClient.accessErrorBox(); });
    // Joining first means that the box has certainly been raised before shown is examined, and
    // that no other thread touches the vector from here on.
    worker.join();
    EXPECT_TRUE(shown.empty()) << "never shown from the worker itself";
    e->frame();
    EXPECT_EQ(shown, std::vector<std::string>{"BRENNAVOLT|erreur acc\xe9s xml"});
    // A box is taken off the waiting list once shown, so a second frame must not show it again.
    e->frame();
    EXPECT_EQ(shown.size(), 1u);
    world.unloadMap();
    e->shutdown();
}
