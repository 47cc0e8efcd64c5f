// font_test.cpp - glyph atlases of the game's fonts, print layout, missing glyphs, lit pixels.
#include <gtest/gtest.h>

#include <memory>

#include "font_files.h"
#include "gl_test_context.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/image.h"

namespace {

// Builds fonts without a window: the recorder keeps the atlas off the GPU.
class fontNoGl : public testing::Test {
protected:
    drawRecorder_t rec;
    void SetUp() override { setDrawRecorder(&rec); }
    // The recorder is a member, so it must be withdrawn before the fixture is destroyed or the
    // global pointer would dangle.
    void TearDown() override { setDrawRecorder(nullptr); }
};

TEST_F(fontNoGl, everyGameFontHasAGlyphForEveryPrintableLatin1Byte) {
    for (const char* name : gameFonts) {
        SCOPED_TRACE(name);
        font_t font(fontFile(name).c_str());
        const auto& glyphs = font.pen.charset.glyphs;
        // The counter is an int because an unsigned char would wrap from 255 to 0 and never end
        // the loop.
        for (int c = 32; c <= 255; ++c) {
            if (c >= 127 && c < 160) continue;  // DEL and the C1 controls print nothing
            EXPECT_TRUE(glyphs.count(static_cast<unsigned char>(c))) << "byte " << c;
        }
        // A new font prints at size 16 until its size is changed.
        EXPECT_EQ(font.size, 16);
    }
}

TEST_F(fontNoGl, printLayout) {
    font_t font(fontFile("DejaVuSansMono-Bold.ttf").c_str());
    auto& cs = font.pen.charset;
    // Advances are read from the loaded font rather than written as numbers, so the test checks
    // the layout's arithmetic and not one font file's metrics.
    const float a16 = cs.advance('A', 16);
    ASSERT_GT(a16, 0);

    struct layoutCase_t {
        const char* name;
        const char* text;
        float x, y, size;
        // Only bytes that print have an entry. "ab\ncd" gives four quads, not five, and its second
        // line starts at y = 100 - 12 = 88.
        std::vector<std::pair<float, float>> starts;  // each quad's (x0, y0)
    };
    const float a12 = cs.advance('a', 12);
    const layoutCase_t cases[] = {
        {"line feed returns to x and goes down by size", "ab\ncd", 10, 100, 12,
         {{10, 100}, {10 + a12, 100}, {10, 88}, {10 + a12, 88}}},
        {"advance scales with size", "AA", 0, 0, 32, {{0, 0}, {2 * a16, 0}}},
        {"accented letters print from the atlas", "\xe9\xe8", 5, 5, 16, {{5, 5}, {5 + cs.advance(0xe9, 16), 5}}},
        {"empty text", "", 0, 0, 16, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quads = cs.layout(c.text, c.x, c.y, c.size);
        ASSERT_EQ(quads.size(), c.starts.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].x0, c.starts[i].first) << i;
            EXPECT_FLOAT_EQ(quads[i].y0, c.starts[i].second) << i;
            // A quad's height is the requested size for every glyph; only its width depends on the
            // letter.
            EXPECT_FLOAT_EQ(quads[i].y1 - quads[i].y0, c.size) << i;
        }
    }
    const auto big = cs.layout("W", 0, 0, 32), small = cs.layout("W", 0, 0, 16);
    EXPECT_FLOAT_EQ(big[0].x1 - big[0].x0, 2 * (small[0].x1 - small[0].x0));
}

TEST_F(fontNoGl, byteWithoutGlyphPrintsAQuestionMarkAndIsReportedOnce) {
    font_t font(fontFile("arialbd.ttf").c_str());
    auto& cs = font.pen.charset;
    // The test rests on this byte having no glyph in the atlas.
    ASSERT_FALSE(cs.glyphs.count(0x01));
    testing::internal::CaptureStderr();
    // The literal is split because a hex escape takes all the hex digits that follow: "\x01b"
    // would be the single byte 0x1b.
    const auto quads = cs.layout("a\x01" "b\x01", 0, 0, 16);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[1].code, '?');
    // The replacement also takes the question mark's width, so the text after it is spaced for
    // what is seen.
    EXPECT_FLOAT_EQ(quads[1].x1 - quads[1].x0, cs.advance('?', 16));
    EXPECT_NE(err.find("byte 1"), std::string::npos);
    // Searches again from one past the first hit. The byte occurs twice in the text but may be
    // reported once.
    EXPECT_EQ(err.find("byte 1", err.find("byte 1") + 1), std::string::npos);  // once
}

TEST(fontAtlas, rowsOf512AndPowerOfTwoRounding) {
    // 500 x 130: five rows of five 98 x 24 glyphs, each followed by its 2-pixel gap.
    const std::vector<std::pair<int, int>> sizes(25, {98, 24});
    // True keeps the exact size and false rounds both sides up. With its gap a glyph takes 100
    // pixels, so five fit in 512 and a sixth would not. Each row is 24 + 2 = 26 high, which makes
    // 130, rounded up to 256.
    const auto npot = packGlyphRows(sizes, true);
    EXPECT_EQ(npot.width, 500);
    EXPECT_EQ(npot.height, 5 * 26);
    const auto pot = packGlyphRows(sizes, false);
    EXPECT_EQ(pot.width, 512);
    EXPECT_EQ(pot.height, 256);
    // A glyph that does not fit opens a new row.
    const auto two = packGlyphRows({{300, 10}, {300, 10}}, true);
    // The first glyph and its gap take 302 pixels, and another 300 would pass 512. The second
    // therefore starts at x = 0, below the first row's 10 + 2 pixels.
    EXPECT_EQ(two.places[1].x, 0);
    EXPECT_EQ(two.places[1].y, 12);
    EXPECT_EQ(two.width, 302);
    // 1 becomes 2, although 1 is itself a power of two.
    EXPECT_EQ(nextPowerOfTwo(1), 2);
    EXPECT_EQ(nextPowerOfTwo(130), 256);
    // A missing file is an exception from the constructor, not an empty font.
    EXPECT_THROW(font_t("data/polices/no_such_font.ttf"), std::runtime_error);
}

TEST(fontGl, litPixelsFallInsideTheGlyphQuads) {
    // The context has to exist before the font is built, because the constructor uploads the
    // atlas; a texture of 0 would mean it did not.
    glTestContext ctx(320, 200);
    REQUIRE_GL(ctx);
    font_t font(fontFile("arialbd.ttf").c_str());
    ASSERT_NE(font.pen.charset.texture, 0u);
    pixelProjection(320, 200);
    glColor4f(1, 1, 1, 1);
    font.size = 32;
    font.print(40, 80, "HIH\nE\xc9");
    // Same text, position and size as the print above, so these are the quads it should have
    // filled.
    const auto quads = font.pen.charset.layout("HIH\nE\xc9", 40, 80, 32);
    int lit = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Faint edge pixels, under half brightness, count as dark.
            if (ctx.pixel(x, y).r < 128) continue;
            ++lit;
            bool in = false;
            // One pixel of slack on each side allows for rounding at the quads' edges.
            for (const auto& q : quads) in |= x >= q.x0 - 1 && x <= q.x1 + 1 && y >= q.y0 - 1 && y <= q.y1 + 1;
            outside += !in;
        }
    // A blank window has no pixel outside the quads either, so a minimum of lit ones is needed.
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
    // The H's middle bar is lit; the gap above it between the posts is dark.
    const auto& h = quads[0];
    // The bar is sought about 35% up the glyph: 32 * 0.35 = 11.2 pixels above its lower edge. Its
    // exact row depends on the font, so three rows either way are tried.
    const int midX = int((h.x0 + h.x1) / 2), midY = int(h.y0 + 32 * 0.35f);
    bool barLit = false;
    for (int dy = -3; dy <= 3; ++dy) barLit |= ctx.pixel(midX, midY + dy).r > 128;
    EXPECT_TRUE(barLit);
}

}  // namespace
