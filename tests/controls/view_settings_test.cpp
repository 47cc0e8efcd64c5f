// view_settings_test.cpp - on bv_testbed: crouching and standing up under the crawl space's low ceiling,
// the zoom with and without smooth zoom, the gamma keys with their repeat and the save, the crosshair cell.
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.h"
#include "core/view_model.h"

namespace {

// Heights for place(), not the two ends of one crouch: a crouch from STAND_Z drops 9 units to
// 21.1, still above CROUCH_Z.
constexpr float STAND_Z = 30.1f, CROUCH_Z = 19.1f;  // the floor's top is z = 0

class ViewSettings : public ControlsTest {
protected:
    // The camera and the player each hold a position, so both are moved together. The ground flag
    // is set by hand because the player is put there without a fall.
    void place(const vec3_t& at) {
        e->moveCamera.position = at;
        e.local().position = at;
        e->onGround = true;
    }
};

TEST_F(ViewSettings, CrouchDropsNineUnitsAndStandsOnlyWithRoomAbove) {
    const int crouch = e->config.keys[CONTROL_CROUCH];
    place({100, 900, STAND_Z});
    controls({crouch});
    EXPECT_TRUE(e->crouched);
    EXPECT_NEAR(e->moveCamera.position.z, STAND_Z - 9, 1e-4);
    EXPECT_EQ(e.local().eyeOffset, -16);
    EXPECT_TRUE(e.local().bodyModel.crouching);
    EXPECT_STREQ(e.local().legsAnim, "crouch_idle");
    controls({crouch, e->config.keys[CONTROL_FORWARD]});
    EXPECT_STREQ(e.local().legsAnim, "crouchrun");
    // Crouched, the frame's way is three quarters of the usual 4 units, so 3.
    EXPECT_NEAR(vec3Length(e->moveVelocity), 0.75f * 0.02f * 200, 1e-3);
    EXPECT_FALSE(e.local().running);
    release({e->config.keys[CONTROL_FORWARD]});

    // Under the crawl space's ceiling the key's release keeps the player down.
    place({400, 700, CROUCH_Z});
    release({crouch});
    controls();
    EXPECT_TRUE(e->crouched) << "no room 13 units above";
    EXPECT_EQ(e.local().eyeOffset, -16);
    // Out in the open it stands.
    place({100, 900, CROUCH_Z});
    controls();
    EXPECT_FALSE(e->crouched);
    EXPECT_EQ(e.local().eyeOffset, 12);
    EXPECT_FALSE(e.local().bodyModel.crouching);
}

// The near plane carries the zoom: 1 without it, the weapon's level with it. The mouse scale is
// divided by the level, so level 4 turns 0.12 into 0.03, and the old scale has to come back
// exactly or each zoom would slow the mouse further.
TEST_F(ViewSettings, ZoomReachesItsLevelAtOnceOrSmoothlyAndGivesTheMouseScaleBack) {
    e->config.zoomToggle = true;
    e.local().selectWeapon(16, e->weaponModels);
    const int level = e.local().weaponModel.zoom;
    ASSERT_GE(level, 4);
    e->mouseScale = 0.12f;
    for (bool smooth : {false, true}) {
        e->config.smoothZoom = smooth;
        e->mouseRight = true;
        controls();
        e->mouseRight = false;
        ASSERT_TRUE(e->zoomActive);
        EXPECT_TRUE(zoomed);
        if (smooth) {
            // A smooth zoom moves by 0.02 * level a frame. At level 4 that is 0.08, so the way
            // from 1 to 4 takes 3 / 0.08 = 37.5, hence 38 frames.
            EXPECT_NEAR(world.nearPlane, 1 + 0.02 * level, 1e-5) << "one frame's way";
            int frames = 1;
            while (world.nearPlane < level && frames < 200) controls(), ++frames;
            EXPECT_NEAR(frames, (level - 1) / (0.02 * level), 1.01) << "a frame's way each, the last clamped";
        }
        EXPECT_EQ(world.nearPlane, level);
        EXPECT_NEAR(e->mouseScale, 0.12f / float(level), 1e-6);
        // Without this frame the second press would look like the first one still held, and the
        // toggle would not switch the zoom off.
        controls();  // the button up
        e->mouseRight = true;
        controls();
        e->mouseRight = false;
        controls();
        EXPECT_FALSE(e->zoomActive);
        EXPECT_FALSE(zoomed);
        EXPECT_EQ(world.nearPlane, 1);
        EXPECT_NEAR(e->mouseScale, 0.12f, 1e-7);
        // 0 means that no scale is put aside, so the next zoom saves the current one afresh.
        EXPECT_EQ(e->savedMouseScale, 0);
    }
    // Held, without the toggle; the wheel changes the level within 2..zoom.
    e->config.zoomToggle = false;
    e->config.smoothZoom = false;
    e->mouseRight = true;
    controls();
    EXPECT_EQ(world.nearPlane, level);
    e->wheelDelta = -120;
    // One notch down per frame, as many as the level, is more than the way to 2 needs; the surplus
    // shows that the level stops there.
    for (int i = 0; i < level; ++i) {
        e->wheelMoved = true;
        controls();
    }
    EXPECT_EQ(e.local().weapon, 16) << "the wheel zooms instead of changing weapon";
    EXPECT_EQ(world.nearPlane, 2);
    e->mouseRight = false;
    controls();
    EXPECT_EQ(world.nearPlane, 1);
    // A weapon of zoom 1 keeps its own level.
    e.local().weaponModel.zoom = 1;
    e.local().weaponModel.zoomLevel = 1;
    e->mouseRight = true;
    controls();
    e->mouseRight = false;
    EXPECT_EQ(e.local().weaponModel.zoomLevel, 1);
    EXPECT_EQ(world.nearPlane, 1);
}

// The start value 5 lies below the range, and the first step leads to 6, not straight to 7. Frames
// last 0.02 s: 24 of them make 0.48 s without a step, 27 make 0.54 s with one.
TEST_F(ViewSettings, GammaKeysStepEveryHalfSecondWithin7To11AndSaveOnRelease) {
    e->config.gamma = 5;
    controls({VK_ADD});
    EXPECT_TRUE(e->gammaKeysHeld);
    for (int i = 0; i < 23; ++i) controls();
    EXPECT_EQ(e->config.gamma, 5) << "0.48 s: not yet";
    for (int i = 0; i < 3; ++i) controls();
    EXPECT_EQ(e->config.gamma, 6);
    // Four more seconds allow about eight steps where five reach 11, so the upper limit is what
    // stops it.
    for (int i = 0; i < 200; ++i) controls();
    EXPECT_EQ(e->config.gamma, 11);
    release({VK_ADD});
    controls();
    EXPECT_FALSE(e->gammaKeysHeld);
    EXPECT_EQ(texts(mainBox).back(), "sauvegarde config");
    // The file is written when the key is let go, so one long hold makes one save, with the last
    // value.
    EXPECT_NE(savedConfig().find("[gamma]\n11\n"), std::string::npos) << savedConfig();
    controls({VK_SUBTRACT});
    for (int i = 0; i < 300; ++i) controls();
    EXPECT_EQ(e->config.gamma, 7);
    release({VK_SUBTRACT});
    controls();
    EXPECT_NE(savedConfig().find("[gamma]\n7\n"), std::string::npos);
}

TEST_F(ViewSettings, CrosshairCellWrapsAndIsSaved) {
    crosshair_t cross;
    e->crosshair = &cross;
    cross.cell = 16;
    tap(e->config.keys[CONTROL_CELL_UP]);
    EXPECT_EQ(cross.cell, 1);
    EXPECT_EQ(e->config.crosshairCell, 1);
    EXPECT_EQ(texts(mainBox).back(), "Sauvegarde config");
    tap(e->config.keys[CONTROL_CELL_DOWN]);
    EXPECT_EQ(cross.cell, 16);
    // Read back from the file by a fresh config_t, which shows that the cell was saved and not
    // just kept in memory.
    EXPECT_EQ(config_t((dir.path() + "/data/config.ini").c_str()).crosshairCell, 16);
    // The crosshair is local to this test, so the engine's pointer is cleared before it goes out
    // of scope.
    e->crosshair = nullptr;
}

}  // namespace
