// chat_box_test.cpp - text boxes: line limits, bursts, rising, expiry, colours, and adds from threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/chat_box.h"
#include "recorder_fixture.h"

namespace {

// Checks the text box through the lines it keeps and the draw calls a recorder captures, so
// positions and colours are compared as numbers. Time enters only through the last argument of
// draw, which lets the tests age lines exactly. Adding a line also ages the older ones, and expiry
// happens inside draw, so the order of adds and draws decides each expected value. The last test
// runs adds, clears and draws at once from several threads.
TEST(chatBox, limitsOf20LinesAnd255Characters) {
    Cchat box(10, 120, 10, nullptr);
    // Of the 21 lines "0" to "20", the oldest is dropped to make room for the last.
    for (int i = 0; i < 21; ++i) box.addLine(std::to_string(i).c_str(), CCHAT_GREEN);
    auto lines = box.lines();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front().text, "1");
    EXPECT_EQ(lines.back().text, "20");
    box.clear();
    box.addLine(std::string(300, 'x').c_str(), CCHAT_RED);
    // A null text still takes a place in the box, as an empty line.
    box.addLine(nullptr, CCHAT_RED);
    lines = box.lines();
    EXPECT_EQ(lines[0].text.size(), 255u);
    EXPECT_EQ(lines[1].text, "");
}

TEST(chatBox, colourCodes) {
    const struct {
        int code;
        unsigned char r, g, b;
    } cases[] = {{0, 0, 255, 0}, {1, 255, 0, 0}, {2, 255, 255, 255}, {3, 128, 128, 255},
                 {4, 253, 47, 237}, {7, 255, 255, 255}, {-1, 255, 255, 255}};
    // Codes 7 and -1 come out as the same white as code 2.
    for (const auto& c : cases) {
        unsigned char rgb[3];
        chatColour(c.code, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.code;
        EXPECT_EQ(rgb[1], c.g) << c.code;
        EXPECT_EQ(rgb[2], c.b) << c.code;
    }
}

TEST_F(recorderTest, chatLinesRiseWithAgeAndABurstPushesOlderLinesUp) {
    Cchat box(10, 120, 10, font.get());
    box.addLine("first", CCHAT_GREEN);
    box.draw(600, 800, 0.5f);  // first is now 0.5 s old
    box.addLine("second", 7);
    rec.calls.clear();
    // No time passes in this draw, so the offsets come only from the earlier half second and from
    // the second add.
    box.draw(600, 800, 0.f);
    auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(font->size, 12);
    EXPECT_FLOAT_EQ(texts[1].y[0], 600 - 120);
    // Half a second of age gives 5 pixels, or 10 a second, so the burst's 15 pixels equal 1.5 s of
    // age: 480 + 15 + 5 = 500.
    EXPECT_FLOAT_EQ(texts[0].y[0], 600 - 120 + 15 + 5);  // the burst's 15 pixels plus its own rise
    EXPECT_FLOAT_EQ(texts[0].x[0], 10);
    EXPECT_FLOAT_EQ(texts[0].colour[1], 1);
    EXPECT_FLOAT_EQ(texts[0].colour[0], 0);
    EXPECT_FLOAT_EQ(texts[1].colour[0], 1);  // code 7 prints white
    EXPECT_FLOAT_EQ(texts[1].colour[2], 1);
    EXPECT_FALSE(rec.blend);

    Cchat still(0, 0, 6, font.get());
    still.ageing = false;
    still.addLine("a", CCHAT_WHITE);
    for (int i = 0; i < 5; ++i) still.draw(600, 800, 1.f);
    EXPECT_FLOAT_EQ(still.lines()[0].age, 0);
}

TEST_F(recorderTest, chatLinesExpireOnePerFrame) {
    Cchat box(10, 120, 10, font.get());
    box.addLine("only", CCHAT_WHITE);
    int frames = 0;
    // The limit of 100 frames ends the loop if the line never expires.
    while (!box.lines().empty() && frames < 100) {
        box.draw(600, 800, 0.5f);
        ++frames;
    }
    EXPECT_EQ(frames, 22);  // 10.0 s after 20 frames, more than 10 after 21, gone in the 22nd

    for (int i = 0; i < 10; ++i) box.addLine("old", CCHAT_WHITE);
    // Nine later adds at 1.5 s each put the oldest line at 13.5 s before this draw, so it goes
    // now, and only that one.
    box.draw(600, 800, 30.f);  // the burst aged the oldest past 10 s; now every line is expired
    EXPECT_EQ(box.lines().size(), 9u);
    for (int left = 8; left >= 0; --left) {
        // With no time passing, each further removal is due to the draw itself, one line per call.
        box.draw(600, 800, 0.f);
        EXPECT_EQ(box.lines().size(), size_t(left));
    }
}

TEST_F(recorderTest, linesFromOtherThreadsWhileTheBoxDraws) {
    Cchat box(10, 120, 10, font.get());
    std::atomic<bool> stop{false};
    std::thread adders[2];
    for (auto& t : adders)
        t = std::thread([&] {
            for (int i = 0; i < 500; ++i) box.addLine("from a peer", CCHAT_BLUE);
        });
    std::thread clearer([&] {
        while (!stop) box.clear();
    });
    for (int i = 0; i < 200; ++i) box.draw(600, 800, 0.01f);
    for (auto& t : adders) t.join();
    // Set only after both adders are joined, so clearing overlaps their adds. Every thread uses
    // the box by reference and must be joined before it is destroyed.
    stop = true;
    clearer.join();
    // How many lines remain depends on thread timing, so only the upper limit can be checked.
    EXPECT_LE(box.lines().size(), 20u);
}

}  // namespace
