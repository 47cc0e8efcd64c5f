// news_ticker_test.cpp - the ticker's slide, scrolling line, one-off messages and colour cycle.
#include <gtest/gtest.h>

#include <thread>

#include "graphics/news_ticker.h"
#include "platform/clock.h"
#include "recorder_fixture.h"

namespace {

// Runs the ticker on a fake clock and the draw recorder, so that text, positions and colours can
// be compared with exact numbers. The scrolling text follows clock milliseconds, set through at()
// or handed straight to lineAt(), while the background slides by the frame time given to draw().
// The fake clock is installed before the ticker is built, and the ticker is destroyed before the
// clock source and the recorder are taken away.
class tickerTest : public recorderTest {
protected:
    fakeClock_t clock;
    std::unique_ptr<news_ticker> ticker;
    void SetUp() override {
        recorderTest::SetUp();
        setClockSource(&clock);
        ticker = std::make_unique<news_ticker>(800, fontFile("DejaVuSansMono-Bold.ttf").c_str(),
                                               "data/img/no_background.png");
    }
    void TearDown() override {
        ticker.reset();
        setClockSource(nullptr);
        recorderTest::TearDown();
    }
    void at(uint32_t ms) { clock.now = int64_t(ms) * 1000; }
};

// The cases fit a cycle of 1024 ms in four ramps of 256: red rises, green falls, green rises, red
// falls. So 300 gives green 511 - 300 = 211, 600 gives green 600 - 512 = 88, and 800 gives red
// 1023 - 800 = 223.
TEST_F(tickerTest, colourCycle) {
    const struct {
        uint32_t t;
        unsigned char r, g;
    } cases[] = {{600, 255, 88}, {100, 100, 255}, {1024 + 100, 100, 255}, {0, 0, 255},
                 {300, 255, 211}, {800, 223, 255}, {1023, 0, 255}};
    for (const auto& c : cases) {
        unsigned char rgb[3];
        news_ticker::lineColour(c.t, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.t;
        EXPECT_EQ(rgb[1], c.g) << c.t;
        EXPECT_EQ(rgb[2], 0) << c.t;
    }
}

TEST_F(tickerTest, textScrollsOneCharacterPer100Ms) {
    const std::string text = ticker->currentText();
    ASSERT_EQ(text.substr(0, 11), " Bienvenue ");
    // One character more than fits whole, because the line is shifted left by part of a character
    // and would otherwise leave a gap at the right.
    const size_t length = size_t(800 / ticker->charWidth + 1);
    at(0);
    const std::string line = ticker->lineAt(0);
    ASSERT_EQ(line.size(), length);
    EXPECT_EQ(line.substr(0, 10), text.substr(0, 10));
    EXPECT_EQ(ticker->lineAt(399).substr(0, 5), text.substr(3, 5));
    const uint32_t wrap = uint32_t(text.size()) * 100;
    EXPECT_EQ(ticker->lineAt(wrap - 100)[1], text[0]);  // the line wraps round the text

    // 1250 ms is 12 whole characters gone and 50 ms left over, so the line starts half a character
    // left of the edge.
    at(1250);
    ticker->draw(800, 600, 0);
    const auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].x[0], float(-50 * ticker->charWidth / 100));
    EXPECT_FLOAT_EQ(texts[0].y[0], 16);
    EXPECT_FLOAT_EQ(texts[0].size, 16);
    EXPECT_EQ(texts[0].str, ticker->lineAt(1250));
}

TEST_F(tickerTest, aMessageShowsAtOnceAndScrollsOutThenTheTextResumes) {
    const std::string message = "Serveur redemarre dans 5 min!";  // 29 characters + 1 below
    at(5000);
    ticker->setMessage((message + "!").c_str());
    EXPECT_EQ(ticker->lineAt(5000).substr(0, 30), message + "!");
    EXPECT_EQ(ticker->lineAt(5000 + 2900).substr(0, 2), "! ");
    EXPECT_TRUE(ticker->messageActive());
    // This call itself ends the message, since 30 characters at 100 ms each have gone by. The text
    // comes back at the place the clock gives, character 80 modulo its length.
    const std::string after = ticker->lineAt(5000 + 3000);
    EXPECT_FALSE(ticker->messageActive());
    EXPECT_EQ(after, ticker->lineAt(8000));
    EXPECT_NE(after.find(ticker->currentText().substr(((8000 / 100) % ticker->currentText().size()), 4)), std::string::npos);

    at(0xFFFFFFA0u);  // a message across the tick counter's wrap
    ticker->setMessage("abc");
    // In unsigned 32-bit arithmetic 0x10 - 0xFFFFFFA0 is 0x70, or 112 ms, so one character has
    // gone.
    EXPECT_EQ(ticker->lineAt(0x00000010u).substr(0, 3), "bc ");
}

TEST_F(tickerTest, backgroundSlidesInAndOutWithinHeightOver500Seconds) {
    EXPECT_EQ(ticker->state, TICKER_OPENING);
    int frames = 0;
    while (ticker->state == TICKER_OPENING && frames < 1000) {
        ticker->draw(800, 600, 0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 12);  // 600 / 500 s at 0.1 s a frame
    EXPECT_FLOAT_EQ(ticker->slide, 600);
    rec.calls.clear();
    ticker->draw(800, 600, 0.1f);
    const auto q = rec.quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].y[0], 0);  // covers the window
    EXPECT_FLOAT_EQ(q[0].y[2], 600);
    EXPECT_FLOAT_EQ(q[0].x[1], 800);
    EXPECT_FLOAT_EQ(q[0].colour[3], 0.5f);

    ticker->state = TICKER_CLOSING;
    frames = 0;
    while (ticker->state == TICKER_CLOSING && frames < 1000) {
        ticker->draw(800, 600, 0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_FLOAT_EQ(ticker->slide, 0);
    rec.calls.clear();
    ticker->draw(800, 600, 0.1f);
    EXPECT_TRUE(rec.quads().empty());
}

TEST_F(tickerTest, messagesFromTheChatThreadWhileDrawing) {
    std::thread chat([&] {
        for (int i = 0; i < 300; ++i) ticker->setMessage("news from the server");
    });
    for (int i = 0; i < 300; ++i) ticker->draw(800, 600, 0.01f);
    chat.join();
    // The clock stands still in this test, so the last message cannot have scrolled out however
    // long the frames took.
    EXPECT_TRUE(ticker->messageActive());
}

}  // namespace
