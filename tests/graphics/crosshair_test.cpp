// crosshair_test.cpp - the crosshair cell and its size from the configuration, the two scope pictures,
// and when the overlay shows neither, against the draw recorder.
#include "core/aplayer.h"
#include "core/engine.h"
#include "graphics/crosshair.h"
#include "recorder_fixture.h"

namespace {

// The base SetUp runs first and the crosshair is built after it. GoogleTest makes a new fixture
// for each test, so a size, cell or mode set in one test does not reach the next.
class crosshairDrawing : public recorderTest {
protected:
    void SetUp() override {
        recorderTest::SetUp();
        crosshair = std::make_unique<crosshair_t>();
    }
    std::unique_ptr<crosshair_t> crosshair;
};

}  // namespace

TEST(crosshairCells, cellsRunFromTheTopLeftAcrossTheSheet) {
    struct row_t {
        // Cells count from 1, four to a row, while t grows upwards. Cell 10 has index 9, so column
        // 1 and row 2 from the top: s0 = 0.25 and t0 = 0.75 - 2 * 0.25 = 0.25. The last two rows
        // pass 0 and 17 and expect the corners of cells 1 and 16, so a number out of range is
        // clamped.
        int cell;
        float s0, t0;  // the cell's lower-left corner
    } rows[] = {{1, 0, 0.75f}, {4, 0.75f, 0.75f}, {5, 0, 0.5f}, {10, 0.25f, 0.25f}, {16, 0.75f, 0},
                {0, 0, 0.75f}, {17, 0.75f, 0}};
    for (const row_t& r : rows) {
        float uv[8];
        crosshairCellCoords(r.cell, uv);
        EXPECT_FLOAT_EQ(uv[0], r.s0) << r.cell;
        EXPECT_FLOAT_EQ(uv[1], r.t0) << r.cell;
        EXPECT_FLOAT_EQ(uv[4], r.s0 + 0.25f) << r.cell;  // upper-right
        EXPECT_FLOAT_EQ(uv[5], r.t0 + 0.25f) << r.cell;
        EXPECT_FLOAT_EQ(uv[6], r.s0) << r.cell;  // upper-left
    }
}

// 13 and 14 sit on both sides of the limit. Without zooming the weapon's zoom has no say: 20 still
// gives the cell.
TEST(crosshairCells, zoomingShowsTheFirstScopeBelowZoomFourteen) {
    EXPECT_EQ(crosshairModeFor(false, 20), CROSSHAIR_MODE_CELL);
    EXPECT_EQ(crosshairModeFor(true, 13), CROSSHAIR_MODE_RIFLE_SCOPE);
    EXPECT_EQ(crosshairModeFor(true, 14), CROSSHAIR_MODE_SNIPER_SCOPE);
    EXPECT_EQ(crosshairModeFor(true, 40), CROSSHAIR_MODE_SNIPER_SCOPE);
}

TEST_F(crosshairDrawing, theCellIsCentredAtItsOwnSizeTimesTheConfiguredSize) {
    // The configuration's size 0 draws a cell of the 128 x 128 sheet at 32 x 32; size 1 twice that.
    struct row_t {
        // The corners are the window's centre less and plus half the cell. At size 1 the cell is
        // 64 wide, so in 800 it runs from 400 - 32 = 368 to 432. The odd 801 x 601 window has to
        // give the same whole pixels as 800 x 600.
        int configSize, w, h;
        float x0, y0, x1, y1;
    } rows[] = {{0, 800, 600, 384, 284, 416, 316}, {1, 800, 600, 368, 268, 432, 332},
                {0, 1280, 1024, 624, 496, 656, 528}, {0, 801, 601, 384, 284, 416, 316}};
    for (const row_t& r : rows) {
        // Calls add up in the recorder, so the single quad asserted below needs an empty list in
        // each round.
        rec.calls.clear();
        // The member is a multiplier, one more than the configuration's value: 0 there means once
        // the 32 pixels.
        crosshair->size = r.configSize + 1;
        crosshair->cell = 16;
        crosshair->mode = CROSSHAIR_MODE_CELL;
        crosshair->draw(r.w, r.h);
        const auto quads = rec.quads();
        ASSERT_EQ(quads.size(), 1u);
        // Corner 0 is the lower-left and corner 2 the upper-right. The uv array holds two numbers
        // per corner, so corner 2 has its pair at 4 and 5.
        EXPECT_EQ(quads[0].x[0], r.x0);
        EXPECT_EQ(quads[0].y[0], r.y0);
        EXPECT_EQ(quads[0].x[2], r.x1);
        EXPECT_EQ(quads[0].y[2], r.y1);
        EXPECT_FLOAT_EQ(quads[0].uv[0], 0.75f);  // cell 16, the bottom-right design
        EXPECT_FLOAT_EQ(quads[0].uv[1], 0);
    }
}

TEST_F(crosshairDrawing, aScopeCoversTheWholeWindowWithThePicturesUpperArea) {
    for (int mode : {CROSSHAIR_MODE_RIFLE_SCOPE, CROSSHAIR_MODE_SNIPER_SCOPE}) {
        rec.calls.clear();
        crosshair->mode = mode;
        crosshair->draw(800, 600);
        const auto quads = rec.quads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].x[2], 800);
        EXPECT_EQ(quads[0].y[2], 600);
        // This is t along the quad's top edge. 0.75 equals 768 / 1024, the height of the rifle
        // picture over its width, both checked after the loop.
        EXPECT_FLOAT_EQ(quads[0].uv[5], 0.75f);
    }
    EXPECT_EQ(crosshair->rifleScope.width, 1024);
    EXPECT_EQ(crosshair->rifleScope.height, 768);
}

namespace {

// An Engine that is not initialised, with one local player and the recorder's crosshair.
class crosshairRules : public crosshairDrawing {
protected:
    void SetUp() override {
        crosshairDrawing::SetUp();
        e = std::make_unique<Engine>();
        e->clientWidth = 800;
        e->clientHeight = 600;
        // The Engine only borrows the crosshair, which the base fixture's unique_ptr owns.
        e->crosshair = crosshair.get();
        me = new Aplayer;
        me->dead = false;
        // 13 is the highest zoom that still gives the rifle scope.
        me->weaponModel.zoom = 13;
        e->players.push_back(me);
        e->playerCount.store(1);
        e->menuMode = false;
    }
    // The Engine outlives this call, as its unique_ptr goes with the fixture. Its borrowed
    // crosshair and the freed player are therefore taken out of it here, before its destructor
    // runs.
    void TearDown() override {
        e->crosshair = nullptr;
        delete me;
        e->players.clear();
        crosshairDrawing::TearDown();
    }
    std::unique_ptr<Engine> e;
    Aplayer* me = nullptr;
};

}  // namespace

TEST_F(crosshairRules, nothingShowsInThirdPersonInTheMenusOrWhileDead) {
    struct row_t {
        const char* what;
        bool thirdPerson, menus, dead, zoomed;
        // The mode is what the step must leave in the crosshair even when no quad is drawn:
        // zooming with the menus open still selects the rifle scope.
        int quads, mode;
    } rows[] = {
        {"playing", false, false, false, false, 1, CROSSHAIR_MODE_CELL},
        {"zooming a zoom 13 weapon", false, false, false, true, 1, CROSSHAIR_MODE_RIFLE_SCOPE},
        {"third person", true, false, false, false, 0, CROSSHAIR_MODE_CELL},
        {"menus", false, true, false, true, 0, CROSSHAIR_MODE_RIFLE_SCOPE},
        {"dead", false, false, true, false, 0, CROSSHAIR_MODE_CELL},
    };
    for (const row_t& r : rows) {
        rec.calls.clear();
        // Overwrites the mode of the row before, so that a stale value cannot pass for one the
        // step has just set.
        crosshair->mode = -1;
        e->thirdPersonView = r.thirdPerson;
        e->menuMode = r.menus;
        me->dead = r.dead;
        e->zoomActive = r.zoomed;
        e->drawCrosshair();
        EXPECT_EQ(rec.quads().size(), size_t(r.quads)) << r.what;
        // For third person only the missing quad is tested; whether the step sets a mode there is
        // left open.
        if (!r.thirdPerson) EXPECT_EQ(crosshair->mode, r.mode) << r.what;
    }
    // No local record: the step is skipped.
    e->players.clear();
    // Both other reasons for drawing nothing are switched off, so an empty recording comes from
    // the empty player list. playerCount still holds 1 here.
    e->thirdPersonView = false;
    e->menuMode = false;
    rec.calls.clear();
    e->drawCrosshair();
    EXPECT_TRUE(rec.quads().empty());
    e->players.push_back(me);
}
