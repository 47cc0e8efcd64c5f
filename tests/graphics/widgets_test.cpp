// widgets_test.cpp - buttons (hover, clicks, drawing), text panels, input boxes and option boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bouton.h"
#include "graphics/input_box.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"
#include "recorder_fixture.h"

namespace {

// Drives the widgets through their draw calls and checks the outcome from two sides: the state
// they expose, such as hovered and clickState, and the quads and texts that the fixture's recorder
// collects. Drawing also handles the mouse, so a sequence of draw calls acts as a sequence of
// frames and its order matters. The recorder keeps adding to its list, which is why rec.calls is
// cleared before a new picture is examined. Quads without area are left out of visibleQuads, since
// a picture of size zero can still be recorded. Row breaking and font sizes are tested as plain
// functions without a recorder.
size_t visibleQuads(const drawRecorder_t& rec) {
    size_t n = 0;
    for (const auto& q : rec.quads()) n += q.x[0] != q.x[2] && q.y[0] != q.y[2];
    return n;
}

// One step of a mouse sequence: the pointer and mouse button given to draw, then the state
// expected after it.
struct frame_t {
    int mx, my;
    bool down;
    bool hovered, clicked;
    int state;
};

// clickState is 0 when idle, -1 once a press began over the button and 2 in the frame that reports
// the click. Leaving the button or releasing elsewhere keeps -1, so coming back with the mouse up
// still completes the click.
TEST_F(recorderTest, clickStateMachineKeepsThePressUntilReleasedOverTheButton) {
    bouton b;
    givePicture(b, 100, 40);  // covers units x 100..250, y 140..200
    b.x = 100, b.y = 200;
    b.visible = true;
    // The rows share one button, so each expectation depends on the rows before it. The last three
    // lie one unit outside the left, right and top edges; the press at x 99 must not start a
    // click.
    const frame_t frames[] = {
        {150, 170, false, true, false, 0},  {150, 170, true, true, false, -1},  // press over it
        {500, 500, true, false, false, -1}, {500, 500, false, false, false, -1},  // leave, release away
        {150, 170, false, true, true, 2},   // come back with the mouse up: the click
        {150, 170, false, true, false, 0},  {150, 170, true, true, false, -1}, {150, 170, false, true, true, 2},
        {150, 170, true, true, false, 0},   // the frame after a click only goes idle
        {99, 170, true, false, false, 0},   {251, 170, false, false, false, 0}, {150, 139, false, false, false, 0},
    };
    int i = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(i++);
        // A window of 1000x1000 makes one pixel equal one unit.
        b.draw(f.mx, f.my, 1000, 1000, f.down, false, 0.016f);
        EXPECT_EQ(b.hovered, f.hovered);
        EXPECT_EQ(b.clicked, f.clicked);
        EXPECT_EQ(b.clickState, f.state);
    }
}

TEST_F(recorderTest, buttonHoverFollowsTheWindowScaleAndTextWidth) {
    struct hoverCase_t {
        const char* name;
        bool picture;
        int w, h, mx, my;
        bool hovered;
    };
    // The pointer is converted to units before the test: at 800 wide, 85 becomes 106.25 and 79
    // becomes 98.75, either side of the left edge at 100. The text button reaches from 100 to 290
    // and, with a font of size 16, from 184 to 200, so x 291 and y 183 just miss it.
    const hoverCase_t cases[] = {
        {"picture at 800x600, inside", true, 800, 600, 85, 100, true},  // units 106, 167
        {"picture at 800x600, left of it", true, 800, 600, 79, 100, false},
        {"picture at 1280x1024, inside", true, 1280, 1024, 300, 190, true},
        {"text button of 3 letters spans 190 units", false, 1000, 1000, 280, 195, true},
        {"text button ends at 190 units", false, 1000, 1000, 291, 195, false},
        {"text button is font size high", false, 1000, 1000, 150, 183, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bouton b;
        b.x = 100, b.y = 200;
        b.visible = true;
        b.font = font.get();
        font->size = 16;
        // The picture rows have a label too, which shows that the picture's size decides: unit
        // height 167 is inside the picture but above the 16 units of the text.
        b.setLabel("abc");
        if (c.picture) givePicture(b, 100, 40);
        b.draw(c.mx, c.my, c.w, c.h, false, false, 0);
        EXPECT_EQ(b.hovered, c.hovered);
    }
}

TEST_F(recorderTest, buttonDrawing) {
    bouton b;
    givePicture(b, 100, 40);
    b.x = 100, b.y = 200;
    b.hoverTime = 10;
    b.draw(150, 170, 1000, 1000, false, false, 1);  // hidden: nothing drawn, hover time still grows
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_FLOAT_EQ(b.hoverTime, 11);
    b.visible = true;
    b.hoverTest = false;
    b.draw(150, 170, 1000, 1000, false, false, 0);
    auto quads = rec.quads();
    // Index 0 is drawn first and so lies beneath index 1.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1].x[0], 100);  // (px, H - py) to (px + pw, H - py + ph)
    EXPECT_FLOAT_EQ(quads[1].y[0], 800);
    EXPECT_FLOAT_EQ(quads[1].x[2], 250);
    EXPECT_FLOAT_EQ(quads[1].y[2], 860);
    EXPECT_FLOAT_EQ(quads[1].colour[1], 1);  // not hovered: white
    EXPECT_FLOAT_EQ(quads[0].colour[1], 0.8f);
    // The pointer is inside the picture, but with hoverTest off the button does not react to it.
    EXPECT_FALSE(b.hovered);

    struct tint_t {
        bool down;
        float g, a;
    };
    b.hoverTest = true;
    for (const auto& t : {tint_t{false, 1, 0.9f}, tint_t{true, 0, 1}}) {  // hovered yellow, pressed red
        rec.calls.clear();
        b.draw(150, 170, 1000, 1000, t.down, false, 0.1f);
        quads = rec.quads();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[1].colour[0], 1);
        EXPECT_FLOAT_EQ(quads[1].colour[1], t.g);
        EXPECT_FLOAT_EQ(quads[1].colour[2], 0);
        EXPECT_FLOAT_EQ(quads[1].colour[3], t.a);
    }
    // hoverTime stood at 11 and passing time only adds to it, so a value below 7 means that it was
    // set anew when the hover started.
    EXPECT_LT(b.hoverTime, 7);  // the hover began: the wobble runs
    EXPECT_NE(quads[0].x[1], quads[1].x[1]);

    bouton text;
    text.visible = true;
    text.font = font.get();
    text.setLabel("attente");
    // Taking the blue out of the caption colour shows below that this colour reaches the printed
    // text.
    text.captionColour[2] = 0;
    text.x = 250, text.y = 500;
    rec.calls.clear();
    text.draw(0, 0, 800, 600, false, false, 0);
    const auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].str, "attente");
    // Units become pixels and y is turned over: 250 of 800 gives 200, and 600 minus half of 600
    // gives 300.
    EXPECT_FLOAT_EQ(texts[0].x[0], 200);
    EXPECT_FLOAT_EQ(texts[0].y[0], 300);
    EXPECT_FLOAT_EQ(texts[0].colour[2], 0);
}

TEST(textPanel, rowBreaking) {
    struct rowCase_t {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // The lengths lie on both sides of the limit of 56 characters a row. A '*' in the 56th place
    // ends the row itself, so no empty row follows it.
    const std::string a55(55, 'a'), a56(56, 'a'), a60(60, 'a');
    const rowCase_t cases[] = {
        {"'*' breaks", "ab*cd", {"ab", "cd"}},
        {"60 characters make 56 and 4", a60, {a56, "aaaa"}},
        {"'*' after 55 closes the row unprinted", a55 + "*x", {a55, "x"}},
        {"'**' makes an empty row", "a**b", {"a", "", "b"}},
        {"56 exactly", a56, {a56}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_panel::rows(c.text.c_str()), c.rows);
    }
    // A hundred breaks would otherwise make far more rows than the limit.
    EXPECT_EQ(text_panel::rows(std::string(100, '*').c_str()).size(), 30u);  // at most 30 rows
}

TEST(textPanel, fontSizeByWindowWidth) {
    // The size moves in steps, not smoothly: widths 1000 and 1024 both give 16.
    const std::pair<int, int> cases[] = {{1280, 22}, {1024, 16}, {1000, 16}, {800, 14}, {640, 10}, {1920, 32}};
    for (const auto& [width, size] : cases) EXPECT_EQ(text_panel::fontSizeFor(width, 575), size) << width;
}

TEST_F(recorderTest, textPanelPrintsRowsDownwardsAndSizesItsFontEvenWhenHidden) {
    text_panel p;
    p.font = font.get();
    p.sizeBase = 575;
    p.x = 350, p.y = 100;
    p.setText("BRENNAVOLT*ligne deux");
    p.draw(1280, 1024, 0);
    // The font is shared through a pointer, so a hidden panel's draw still changes the size that
    // other users of the font see.
    EXPECT_EQ(font->size, 22);
    EXPECT_TRUE(rec.calls.empty());
    p.visible = true;
    p.draw(800, 600, 0);
    const auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].str, "ligne deux");
    EXPECT_FLOAT_EQ(texts[0].x[0], 280);
    EXPECT_FLOAT_EQ(texts[0].y[0], 540);
    // The next row sits one font size lower, 14 at a width of 800.
    EXPECT_FLOAT_EQ(texts[1].y[0], 540 - 14);
    EXPECT_TRUE(texts[0].blend);
    EXPECT_TRUE(rec.depthWrites);  // back on afterwards
}

TEST_F(recorderTest, inputBoxLayoutPasswordAndFocus) {
    input_box box;
    box.setFont(font.get());
    box.setPosition(300, 400);
    // setPosition places the parts relative to the box: the typed text 71 right and 40 down, the
    // field background 50 down.
    EXPECT_EQ(box.typed.x, 371);
    EXPECT_EQ(box.typed.y, 440);
    EXPECT_EQ(box.background.y, 450);
    EXPECT_EQ(box.typed.sizeBase, 575);
    EXPECT_EQ(box.maxLength, 15);
    box.label.setText("mot de passe");
    // The '*' is a row break for a text panel, so this prints as "se" and "cret", which with the
    // label makes three texts.
    box.typed.setText("se*cret");
    givePicture(box.background, 100, 20);
    givePicture(box.arrow, 0, 0);  // whatever the data tree holds, only the field has a size
    box.draw(1000, 1000, 0, 0, false, false, 0);
    EXPECT_EQ(visibleQuads(rec), 0u);  // no focus: no field background
    auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].str, "cret");

    box.password = true;
    box.focusShown = true;
    rec.calls.clear();
    box.draw(1000, 1000, 0, 0, false, false, 0);
    texts = rec.texts();
    ASSERT_EQ(texts.size(), 2u);
    // Seven characters give seven stars on a single row; the stars of the mask are not taken as
    // row breaks.
    EXPECT_EQ(texts[1].str, "*******");
    // One picture is drawn as two quads, and the arrow has no area, so both belong to the field
    // background.
    EXPECT_EQ(visibleQuads(rec), 2u);
    EXPECT_STREQ(box.text(), "se*cret");  // the text itself is unchanged
}

TEST_F(recorderTest, optionBoxTogglesOncePerPressAndRelease) {
    option_bouton opt;
    EXPECT_TRUE(opt.checked());
    EXPECT_STREQ(opt.labelPanel.text, "ARME1");
    opt.setFont(font.get());
    opt.setPosition(750, 250, 575);
    // The label sits 45 units right of the box and 15 above its position.
    EXPECT_EQ(opt.labelPanel.x, 795);
    EXPECT_EQ(opt.labelPanel.y, 235);
    // At 1.5 units a pixel the box covers 750..780 by 220..250, so the pointer at (760, 240) is
    // over it.
    givePicture(opt.checkedButton, 20, 20);
    givePicture(opt.uncheckedButton, 20, 20);
    opt.draw(760, 240, 1000, 1000, true, false, 0);
    EXPECT_TRUE(opt.checked());  // not shown: nothing happens
    EXPECT_TRUE(rec.calls.empty());
    opt.shown = true;
    // Holding the mouse down changes nothing; the toggle comes in the first frame with the mouse
    // up, and further frames with it up leave the box alone.
    const struct {
        bool down;
        bool checked;
    } frames[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, false}, {false, true},
                  {false, true}};
    int i = 0;
    for (const auto& f : frames) {
        opt.draw(760, 240, 1000, 1000, f.down, false, 0.016f);
        EXPECT_EQ(opt.checked(), f.checked) << "frame " << i++;
    }
}

TEST_F(recorderTest, panelRectIsTwoQuadsInsetByFive) {
    drawPanelRect(10, 20, 110, 220);
    const auto q = rec.quads();
    ASSERT_EQ(q.size(), 2u);
    // The inner quad is the outer one moved in by 5 on each side: 10 becomes 15 and 220 becomes
    // 215.
    EXPECT_FLOAT_EQ(q[1].x[0], 15);
    EXPECT_FLOAT_EQ(q[1].y[2], 215);
    EXPECT_FLOAT_EQ(q[0].colour[2], 0.3f);
    EXPECT_FLOAT_EQ(q[1].colour[3], 0.1f);
    EXPECT_TRUE(q[0].blend);
}

}  // namespace
