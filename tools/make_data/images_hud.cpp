// images_hud.cpp - head-up display icons and strip, grade badges, crosshair sheet, scopes, scoreboard.
#include <cmath>

#include "core/exceptions.h"
#include "tools/make_data/makers.h"

namespace {

// Builds the pictures of the head-up display from fixed coordinates, on canvases that start fully
// transparent. Icons are chosen by file name in makeHudIcon and grade badges by number; the strip,
// crosshair sheet, scopes and scoreboard have a maker of their own. Later shapes cover earlier
// ones, so the order of the calls is part of the drawing. Coordinates start at the top left with y
// growing downwards.
constexpr float PI = 3.14159265f;

// Like the other small icons, it is drawn with soft edges. In an 8-bit BMP from bmpBytes, pixels
// with alpha below 128 turn into the transparent key, so outlines end up hard.
picture_t bulletIcon() {
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    for (int i = 0; i < 3; ++i) {
        // Rounds stand at x = 7, 16 and 25; each is 7 pixels wide, from x - 3 up to x + 4, which
        // leaves gaps of 2.
        float x = 7 + i * 9;
        c.fillRect(int(x) - 3, 14, int(x) + 4, 29, rgb(200, 150, 40));
        // The tip sits at x + 0.5, the true middle of that 7-pixel case.
        c.fillPolygon({x - 3, 14, x + 4, 14, x + 0.5f, 3}, rgb(210, 120, 60));
        // Drawn last, so the dark rim covers the bottom two rows of the case.
        c.fillRect(int(x) - 3, 27, int(x) + 4, 29, rgb(120, 90, 20));
    }
    return p;
}

picture_t grenadeIcon() {
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    c.fillCircle(16, 19, 10, rgb(60, 90, 40));
    // Both grooves lie inside the disc of radius 10 and must follow it, or the body would hide
    // them.
    c.line(9, 19, 23, 19, 1.5f, rgb(30, 50, 20));
    c.line(16, 10, 16, 28, 1.5f, rgb(30, 50, 20));
    c.fillRect(13, 5, 20, 10, rgb(150, 150, 150));
    // The pin ring spans 18.25 to 25.75 across, so it overlaps the right edge of the cap and looks
    // attached to it.
    c.ring(22, 6, 3, 1.5f, rgb(200, 200, 200));
    return p;
}

picture_t missileIcon() {
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    c.line(6, 26, 24, 8, 6, rgb(180, 180, 190));
    c.fillPolygon({24, 4, 28, 4, 28, 8, 26, 10, 22, 6}, rgb(220, 40, 40));
    c.fillPolygon({4, 22, 10, 22, 10, 28}, rgb(90, 90, 100));
    c.fillCircle(5, 27, 3, rgb(255, 160, 30));
    return p;
}

picture_t smokeIcon() {
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    c.fillRoundRect(10, 12, 22, 30, 3, rgb(120, 130, 140));
    // The band fills the can's full width but stays clear of its rounded corners, so the square
    // ends do not stick out.
    c.fillRect(10, 17, 22, 20, rgb(240, 240, 240));
    c.fillCircle(12, 7, 4, rgb(200, 200, 200));
    c.fillCircle(19, 5, 4, rgb(220, 220, 220));
    c.fillCircle(24, 9, 3, rgb(190, 190, 190));
    return p;
}

picture_t chargeIcon() {  // C4 block with a laser dot
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    c.fillRect(4, 12, 28, 28, rgb(170, 150, 100));
    c.fillRect(8, 15, 24, 21, rgb(30, 30, 30));
    // The letters go over the dark label, whose opaque pixels take their soft edges as in-between
    // reds rather than as partial alpha.
    c.text("C4", FONT_MONO_BOLD, 9, 16, 14, rgb(255, 60, 60), ALIGN_CENTRE);
    c.line(16, 12, 16, 3, 2, rgb(255, 40, 40));
    c.fillCircle(16, 3, 2.5f, rgb(255, 40, 40));
    return p;
}

picture_t playersIcon() {
    picture_t p{canvas_t(48, 48), 32};
    canvas_t& c = p.canvas;
    // The figure scales from the centre of its head: at s = 1.1 the head has radius 6.6 and the
    // shoulders are 22 wide.
    auto person = [&](float x, float y, float s, colour_t col) {
        c.fillCircle(x, y, 6 * s, col);
        c.fillRoundRect(x - 10 * s, y + 7 * s, x + 10 * s, y + 24 * s, 7 * s, col);
    };
    // The smaller figure comes first so that the larger one overlaps it and seems nearer.
    person(31, 12, 0.9f, rgb(255, 110, 80));
    person(18, 16, 1.1f, rgb(90, 160, 255));
    return p;
}

picture_t healthIcon() {  // a cross in a disc
    picture_t p{canvas_t(48, 48), 8};
    canvas_t& c = p.canvas;
    c.fillCircle(24, 24, 22, rgb(250, 250, 250));
    // Both bars are 10 x 32 and centred on 24, 24. Their corners lie about 17 from the centre,
    // inside the disc of radius 22.
    c.fillRect(19, 8, 29, 40, rgb(220, 20, 30));
    c.fillRect(8, 19, 40, 29, rgb(220, 20, 30));
    return p;
}

}  // namespace

// Names are matched exactly, case included. An unknown name throws rather than yielding a blank
// icon, so a new icon needs its line here.
picture_t makeHudIcon(const std::string& name) {
    if (name == "ammo.bmp") return bulletIcon();
    if (name == "ammog.bmp") return grenadeIcon();
    if (name == "missile.bmp") return missileIcon();
    if (name == "smoke2.bmp") return smokeIcon();
    if (name == "lazer1.bmp") return chargeIcon();
    if (name == "vie.bmp") return healthIcon();
    if (name == "players.png") return playersIcon();
    throw basic_exception(("no maker for HUD icon " + name).c_str());
}

// The strip is drawn over the icons and bars, so it is a frame with clear windows: the players,
// grade and health icons sit at x 35, 95, 155 (y 48 on screen, 32 in the strip), the bars at
// x 180..330, the ammunition icon at 350..382.
picture_t makeHudStrip() {
    picture_t p{canvas_t(450, 64), 32};
    canvas_t& c = p.canvas;
    const colour_t frame = rgb(170, 190, 220, 220), shade = rgb(10, 20, 40, 110);
    // The shade must come first: the windows are cut out of it, and the frames are then drawn
    // around them.
    c.fillRoundRect(0, 2, 450, 62, 14, shade);
    // clear windows for the icons, bars and ammunition
    auto clear = [&](int x0, int y0, int x1, int y1) {
        // Uses set because blending a transparent colour would leave the shade in place.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) c.set(x, y, rgb(0, 0, 0, 0));
    };
    clear(8, 10, 64, 54);
    clear(68, 10, 124, 54);
    clear(128, 10, 178, 54);
    clear(180, 10, 340, 54);
    clear(346, 14, 446, 54);
    // strip row = 63 - (screen y - 16): health bar at screen 36..46, energy at 56..66
    c.ring(35, 32, 21, 2, frame);
    c.ring(95, 32, 21, 2, frame);
    c.ring(155, 32, 21, 2, frame);
    // Four separate strokes; their round ends overlap at the corners and close them.
    auto box = [&](float x0, float y0, float x1, float y1) {
        c.line(x0, y0, x1, y0, 1.5f, frame);
        c.line(x1, y0, x1, y1, 1.5f, frame);
        c.line(x1, y1, x0, y1, 1.5f, frame);
        c.line(x0, y1, x0, y0, 1.5f, frame);
    };
    box(179, 16.5f, 331, 28);
    box(179, 36.5f, 331, 48);
    box(347, 15, 445, 53);
    // A radius of half the height gives both rails half-round ends.
    c.fillRoundRect(0, 0, 450, 4, 2, frame);
    c.fillRoundRect(0, 60, 450, 64, 2, frame);
    return p;
}

// Grade badges 1 to 10: a shield in bronze, silver, gold or (10) platinum, with the grade's
// number and as many chevrons as its rank within its metal.
picture_t makeGradeIcon(int grade) {
    picture_t p{canvas_t(64, 64), 32};
    canvas_t& c = p.canvas;
    // Grades 1 to 3 are bronze, 4 to 6 silver, 7 to 9 gold, and 10 has its own metal.
    colour_t metal = grade <= 3 ? rgb(205, 127, 50) : grade <= 6 ? rgb(200, 200, 215) : grade <= 9 ? rgb(240, 200, 40)
                                                                                                  : rgb(160, 230, 255);
    // Keeps 45 percent of the metal, so a bronze red of 205 becomes 92. The same tone serves the
    // border and the chevrons.
    colour_t dark = mix(metal, rgb(0, 0, 0), 0.55f);
    std::vector<float> shield = {6, 4, 58, 4, 58, 30, 32, 60, 6, 30};
    c.fillPolygon(shield, dark);
    // The smaller shield leaves the dark one showing as a border.
    c.fillPolygon({10, 8, 54, 8, 54, 29, 32, 54, 10, 29}, metal);
    // Grade 5 gives (5 - 1) % 3 + 1 = 2. The formula would give grade 10 a single chevron, hence
    // its own case.
    int chevrons = grade == 10 ? 3 : (grade - 1) % 3 + 1;
    for (int i = 0; i < chevrons; ++i) {
        // Chevrons stack 6 pixels apart, at 36, 42 and 48, below the number.
        float y = 36 + i * 6.0f;
        c.line(20, y - 4, 32, y + 2, 3, dark);
        c.line(32, y + 2, 44, y - 4, 3, dark);
    }
    std::string n = std::to_string(grade);
    // A translucent black copy one pixel right and down acts as a shadow and keeps the white
    // number readable on light metal.
    c.text(n, FONT_DEJAVU_BOLD, 22, 33, 7, rgb(0, 0, 0, 120), ALIGN_CENTRE);
    c.text(n, FONT_DEJAVU_BOLD, 22, 32, 6, rgb(255, 255, 255), ALIGN_CENTRE);
    if (grade == 10) c.fillPolygon({32, 0, 35, 6, 29, 6}, rgb(255, 255, 255));
    return p;
}

// Sixteen crosshair designs in a 4 x 4 sheet of 32-pixel cells, cell 1 at the top left; the blue
// colour key makes everything else transparent.
picture_t makeCrosshairSheet() {
    picture_t p{canvas_t(128, 128), 8};
    canvas_t& c = p.canvas;
    const colour_t g = rgb(60, 255, 60), w = rgb(255, 255, 255), r = rgb(255, 60, 60), y = rgb(255, 230, 40);
    for (int cell = 0; cell < 16; ++cell) {
        // Whole-number division picks the row: cell 6 is column 2, row 1, with its centre at 80,
        // 48. Designs must stay within 16 of the centre or they spill into the next cell; the
        // longest arm, in case 9, reaches 14.75.
        float cx = (cell % 4) * 32 + 16, cy = (cell / 4) * 32 + 16;
        switch (cell) {
        case 0:  // plain cross
            c.line(cx - 10, cy, cx + 10, cy, 2, g), c.line(cx, cy - 10, cx, cy + 10, 2, g);
            break;
        case 1:  // cross with a gap
            c.line(cx - 12, cy, cx - 4, cy, 2, g), c.line(cx + 4, cy, cx + 12, cy, 2, g);
            c.line(cx, cy - 12, cx, cy - 4, 2, g), c.line(cx, cy + 4, cx, cy + 12, 2, g);
            break;
        case 2: c.fillCircle(cx, cy, 3, r); break;                                     // dot
        case 3: c.ring(cx, cy, 9, 2, g); break;                                        // circle
        case 4: c.ring(cx, cy, 10, 2, w), c.fillCircle(cx, cy, 2, r); break;            // circle and dot
        case 5:                                                                         // diagonal cross
            c.line(cx - 9, cy - 9, cx + 9, cy + 9, 2, y), c.line(cx + 9, cy - 9, cx - 9, cy + 9, 2, y);
            break;
        case 6:  // T without its top
            c.line(cx - 12, cy, cx - 4, cy, 2, w), c.line(cx + 4, cy, cx + 12, cy, 2, w);
            c.line(cx, cy + 4, cx, cy + 12, 2, w), c.fillCircle(cx, cy, 1.5f, w);
            break;
        case 7:  // chevron
            c.line(cx - 9, cy + 6, cx, cy - 3, 2, g), c.line(cx, cy - 3, cx + 9, cy + 6, 2, g);
            break;
        case 8:  // square brackets
            c.line(cx - 10, cy - 10, cx - 10, cy + 10, 2, w), c.line(cx + 10, cy - 10, cx + 10, cy + 10, 2, w);
            c.line(cx - 10, cy - 10, cx - 6, cy - 10, 2, w), c.line(cx - 10, cy + 10, cx - 6, cy + 10, 2, w);
            c.line(cx + 10, cy - 10, cx + 6, cy - 10, 2, w), c.line(cx + 10, cy + 10, cx + 6, cy + 10, 2, w);
            c.fillCircle(cx, cy, 1.5f, r);
            break;
        case 9:  // the default: cross in a circle
            c.ring(cx, cy, 11, 1.5f, g), c.line(cx - 14, cy, cx + 14, cy, 1.5f, g);
            c.line(cx, cy - 14, cx, cy + 14, 1.5f, g);
            break;
        case 10:  // diamond
            c.line(cx, cy - 10, cx + 10, cy, 2, y), c.line(cx + 10, cy, cx, cy + 10, 2, y);
            c.line(cx, cy + 10, cx - 10, cy, 2, y), c.line(cx - 10, cy, cx, cy - 10, 2, y);
            break;
        case 11:  // triangle
            c.line(cx, cy - 9, cx + 9, cy + 7, 2, r), c.line(cx + 9, cy + 7, cx - 9, cy + 7, 2, r);
            c.line(cx - 9, cy + 7, cx, cy - 9, 2, r);
            break;
        case 12:  // four dots
            // Quarter turns put the dots right, below, left and above, 8 pixels out.
            for (int k = 0; k < 4; ++k)
                c.fillCircle(cx + 8 * std::cos(k * PI / 2), cy + 8 * std::sin(k * PI / 2), 2, w);
            break;
        case 13: c.ring(cx, cy, 13, 1.5f, r), c.ring(cx, cy, 5, 1.5f, r); break;       // two rings
        case 14:  // thick cross
            c.line(cx - 11, cy, cx + 11, cy, 4, g), c.line(cx, cy - 11, cx, cy + 11, 4, g);
            break;
        case 15:  // dot in a broken ring
            for (int k = 0; k < 4; ++k) {
                // The pieces are centred on the diagonals, which leaves the gaps on the axes. Each
                // is a straight chord spanning 0.4 radians either way, about 9 pixels long, short
                // enough to pass for an arc.
                float a = k * PI / 2 + PI / 4;
                c.line(cx + 12 * std::cos(a - 0.4f), cy + 12 * std::sin(a - 0.4f), cx + 12 * std::cos(a + 0.4f),
                       cy + 12 * std::sin(a + 0.4f), 2, y);
            }
            c.fillCircle(cx, cy, 2, y);
            break;
        }
    }
    return p;
}

// A scope picture of 1024 x 768: black outside the lens, clear inside, a reticle.
picture_t makeScope(bool highZoom) {
    picture_t p{canvas_t(1024, 768), 32};
    canvas_t& c = p.canvas;
    // The radius of 360 is less than half the height, so 24 black rows remain above and below the
    // lens.
    const float cx = 512, cy = 384, r = 360;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The rim darkens over the last 40 pixels: at distance 340 alpha is 127. Nearer than
            // 320 nothing is set, and the canvas stays clear.
            if (d > r) c.set(x, y, rgb(0, 0, 0, 255));
            else if (d > r - 40) c.set(x, y, rgb(0, 0, 0, static_cast<uint8_t>(255 * (d - (r - 40)) / 40)));
        }
    const colour_t k = rgb(0, 0, 0, 255);
    if (highZoom) {  // heavy posts and a fine cross
        // The heavy posts stop 60 pixels short of the centre, left, right and below; above, there
        // is just the fine line.
        c.line(cx - r, cy, cx - 60, cy, 10, k), c.line(cx + 60, cy, cx + r, cy, 10, k);
        c.line(cx, cy + 60, cx, cy + r, 10, k);
        c.line(cx - 60, cy, cx + 60, cy, 1.5f, k), c.line(cx, cy - r, cx, cy + 60, 1.5f, k);
    } else {  // thin cross with range dots
        c.line(cx - r, cy, cx + r, cy, 2, k), c.line(cx, cy - r, cx, cy + r, 2, k);
        // Dots every 40 pixels out to 240, well within the clear part of the lens.
        for (int i = 1; i <= 6; ++i) {
            c.fillCircle(cx + i * 40, cy, 4, k), c.fillCircle(cx - i * 40, cy, 4, k);
            c.fillCircle(cx, cy + i * 40, 4, k), c.fillCircle(cx, cy - i * 40, 4, k);
        }
        c.ring(cx, cy, 12, 1.5f, rgb(200, 0, 0, 255));
    }
    return p;
}

picture_t makeScoreboardBackdrop() {
    picture_t p{canvas_t(256, 256), 32};
    canvas_t& c = p.canvas;
    c.fillRoundRect(0, 0, 256, 256, 16, rgb(20, 40, 70, 200));
    // Blended over the first panel, this raises alpha from 200 to 237 and leaves a lighter 4-pixel
    // border.
    c.fillRoundRect(4, 4, 252, 252, 13, rgb(10, 20, 40, 170));
    // fillRect overwrites, so this rule has alpha 200 exactly, whatever the panels gave.
    c.fillRect(12, 30, 244, 32, rgb(150, 200, 255, 200));
    c.line(128, 36, 128, 244, 2, rgb(150, 200, 255, 150));
    // Thirteen lines, from 48 to 240. A line one pixel thick on a whole coordinate half covers two
    // rows, so it comes out soft and faint.
    for (int y = 48; y < 244; y += 16) c.line(12, y, 244, y, 1, rgb(150, 200, 255, 40));
    // The titles are centred on their columns: 70 is midway between 12 and 128, and 186 between
    // 128 and 244.
    c.text("GIGN", FONT_SANS_BOLD, 16, 70, 10, rgb(120, 170, 255, 230), ALIGN_CENTRE);
    c.text("TERRO", FONT_SANS_BOLD, 16, 186, 10, rgb(255, 130, 100, 230), ALIGN_CENTRE);
    return p;
}
