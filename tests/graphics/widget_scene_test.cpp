// widget_scene_test.cpp - a menu scene drawn with OpenGL: button, panel, input box, option box,
// map list box and text box, probed by pixels at two window sizes.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "font_files.h"
#include "gl_test_context.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/font.h"
#include "graphics/input_box.h"
#include "graphics/map_box.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"
#include "image_fixtures.h"

namespace {

// Builds six widgets, draws them once into an OpenGL context and reads pixels back to see whether
// each landed where its position says. The pictures are plain coloured files written to a
// temporary folder, so a probe knows a picture widget by its colour, while text is found by
// counting lit pixels. Most positions are in thousandths of the window, measured from the top
// left, so one set of numbers serves both sizes. The widgets have to be created while the
// temporary folder is the working directory, because that is when they read their pictures.
void writePng(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

void writeBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> row;
    // A 24-bit BMP stores its pixels as blue, green, red, and its rows fill up to a multiple of
    // four bytes.
    for (int x = 0; x < w; ++x) row.insert(row.end(), {b, g, r});
    while (row.size() % 4) row.push_back(0);
    writeBytes(path, makeBmp(w, h, 24, std::vector<std::vector<uint8_t>>(size_t(h), row)));
}

// The list handed to setMapList; count has to agree with the number of names filled in.
struct mapNames_t {
    struct {
        char name[50];
    } entries[3] = {{"bv_arena"}, {"bv_ctf"}, {"bv_testbed"}};
    int count = 3;
};

class widgetScene : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(widgetScene, probesFindEveryWidget) {
    const auto [W, H] = GetParam();
    glTestContext ctx(W, H);
    REQUIRE_GL(ctx);
    // Made absolute because the working directory changes below, where a relative path would no
    // longer lead to the font.
    const std::string fontPath = std::filesystem::absolute(fontFile("arialbd.ttf")).string();
    font_t font(fontPath.c_str());

    // The widgets read their pictures from data/img/btn under the working directory.
    tempDir dir;
    const std::string btn = dir.path() + "/data/img/btn/";
    std::filesystem::create_directories(btn);
    writePng(btn + "vert.png", 64, 32, 0, 255, 0);
    writePng(btn + "case_pleine.png", 16, 16, 255, 0, 0);
    writePng(btn + "case_vide.png", 16, 16, 0, 0, 255);
    writeBmp(btn + "suivant_droite.bmp", 16, 16, 0, 255, 255);
    writeBmp(btn + "fond.bmp", 64, 16, 255, 255, 0);
    writeBmp(btn + "suivant.bmp", 16, 16, 255, 255, 255);
    writeBmp(btn + "precedent.bmp", 16, 16, 255, 255, 255);
    const std::string home = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    auto button = std::make_unique<bouton>();
    // The result is only kept here and asserted after the way back, so a failed load does not
    // leave later tests in the temporary folder.
    const bool loaded = button->loadImage("vert.png");
    auto input = std::make_unique<input_box>();
    auto option = std::make_unique<option_bouton>();
    auto maps = std::make_unique<MapBox>();
    ASSERT_EQ(chdir(home.c_str()), 0);
    ASSERT_TRUE(loaded);

    button->x = 100, button->y = 200, button->visible = true;
    text_panel panel;
    panel.font = &font, panel.sizeBase = 575, panel.x = 350, panel.y = 100, panel.visible = true;
    panel.setText("PANNEAU");
    input->setFont(&font);
    input->setPosition(300, 400);
    input->focusShown = true;
    input->typed.setText("abc");
    option->setFont(&font);
    option->setPosition(750, 250, 575);
    option->shown = true;
    maps->font = &font;
    maps->layout();
    mapNames_t list;
    maps->setMapList(&list);
    Cchat chat(10, 120, 10, &font);
    chat.addLine("bonjour", CCHAT_GREEN);

    pixelProjection(W, H);
    // Half blue reads back as about 128, the value the background probe expects.
    glClearColor(0, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A hovered button is drawn in another tint, which would spoil the colours probed below.
    const int mx = W - 1, my = H - 1;  // the pointer away from every widget
    button->draw(mx, my, W, H, false, false, 0.016f);
    panel.draw(W, H, 0.016f);
    input->draw(W, H, mx, my, false, false, 0.016f);
    option->draw(mx, my, W, H, false, false, 0.016f);
    maps->draw(mx, my, W, H, false, false, 0.016f);
    // Height comes before width here, unlike in the other draw calls.
    chat.draw(H, W, 0.016f);

    // A pixel at unit position (ux, uy) from the top-left.
    auto at = [&](float ux, float uy) { return ctx.pixel(int(ux * W / 1000), int(H - uy * H / 1000)); };
    // A tolerance of 40 per channel absorbs rounding and still tells the black track from the half
    // blue background.
    auto near = [](rgba_t p, int r, int g, int b) {
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    };
    // A picture pixel takes 1.5 units and the button grows right and up from (100, 200), so 64x32
    // covers 100..196 by 152..200 and this is its middle.
    EXPECT_TRUE(near(at(148, 176), 0, 255, 0)) << "picture button";
    EXPECT_TRUE(near(at(312, 438), 0, 255, 255)) << "input box arrow";
    EXPECT_TRUE(near(at(455, 447), 255, 255, 0)) << "input field background";
    // The 16-pixel box is 24 units wide, so its middle lies 12 right of and 12 above (750, 250).
    EXPECT_TRUE(near(at(762, 238), 255, 0, 0)) << "checked option box";
    EXPECT_TRUE(near(at(222, 373), 255, 0, 0)) << "selected map row";
    EXPECT_TRUE(near(at(270, 600), 0, 0, 0)) << "scroll track";
    EXPECT_TRUE(near(at(600, 900), 0, 0, 128)) << "background";

    // Text: lit pixels inside each text's box, none in the empty band beside it.
    auto litIn = [&](int x0, int y0, int x1, int y1, bool greenOnly) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rgba_t p = ctx.pixel(x, y);
                // White text needs all three channels above 150, which the half blue background
                // cannot reach; green text is told by its weak red.
                n += greenOnly ? (p.g > 150 && p.r < 80) : (p.r > 150 && p.g > 150 && p.b > 150);
            }
        return n;
    };
    const int size = text_panel::fontSizeFor(W, 575);
    // Pixel rows count from the bottom: at 800x600 the text starts at x 280, y 540.
    const int px = 350 * W / 1000, py = H - 100 * H / 1000;
    EXPECT_GT(litIn(px, py, px + 8 * size, py + size, false), 10) << "panel text";
    EXPECT_EQ(litIn(px - 3 * size, py, px - 2, py + size, false), 0) << "left of the panel text";
    // The text box is placed in pixels, not units, so 10 and 120 stay unscaled at both window
    // sizes.
    EXPECT_GT(litIn(10, H - 120, 90, H - 120 + 12, true), 5) << "text box line";
    const int rowX = 35 * W / 1000, rowY = H - 400 * H / 1000;
    EXPECT_GT(litIn(rowX, rowY, rowX + 80, rowY + int(H / 1000.0 * 24), false), 10) << "second map row";
}

// The two sizes differ in shape, 4:3 and 5:4, so mixing up the horizontal and vertical scales
// would show.
INSTANTIATE_TEST_SUITE_P(windowSizes, widgetScene,
                         testing::Values(std::pair{800, 600}, std::pair{1280, 1024}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // 800x600 with a plain x.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
