// sky_after_faces_test.cpp - the sky drawn after the map's faces fills what they leave uncovered and
// nothing else: the picture of the sky drawn first, on every map, whatever the depth range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// Draws a map view twice with the same camera, the sky before the faces and then after them, and
// compares the two pictures and their depth buffers. A frame goes through startMapFrame, which
// clears, sets projection and view and collects the visible faces, then through drawSky and
// drawFaces in the chosen order, and is read back from the back buffer. The second test sets up GL
// state by hand, calls drawSky alone and checks that the state is unchanged.
constexpr int W = 320, H = 240;

// Both arrays run in the same pixel order, so pixel p has its colour at rgb[p * 3] to rgb[p * 3 +
// 2] and its depth at depth[p].
struct frame_t {
    std::vector<unsigned char> rgb;
    std::vector<float> depth;
};

frame_t drawnFrame(World& w, const camera_t& camera, bool skyFirst) {
    startMapFrame(w, camera, W, H);
    if (skyFirst) w.drawSky(camera.position.x, camera.position.y, camera.position.z);
    glEnable(GL_TEXTURE_2D);
    w.drawFaces(camera.position, false);
    if (!skyFirst) w.drawSky(camera.position.x, camera.position.y, camera.position.z);
    glFinish();
    frame_t f{readPicture(W, H), std::vector<float>(size_t(W) * H)};
    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, f.depth.data());
    return f;
}

TEST(SkyAfterFaces, GivesThePictureOfTheSkyDrawnFirst) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    struct skyView_t {
        mapView_t view;
        double farDepth;  // the far end of the depth range: the frame's 0.5 or OpenGL's default 1
    };
    const skyView_t views[] = {
        {{"bv_testbed", {1700, 900, 200}, {1950, 900, 383}}, 1.0},
        {{"bv_testbed", {1700, 900, 200}, {1950, 900, 383}}, 0.5},
        {{"bv_testbed", {500, 900, 100}, {0, 900, 60}}, 0.5},
        {{"bv_arena", {0, 0, 60}, {300, 100, 600}}, 0.5},
        {{"bv_arena", {-600, -300, 100}, {600, 300, 0}}, 1.0},
        {{"bv_ctf", {-850, 0, 100}, {-600, 0, 500}}, 0.5},
        {{"bv_ctf", {-850, 0, 100}, {1000, 0, 100}}, 1.0},
    };
    int viewsWithSky = 0;
    for (const skyView_t& sv : views) {
        const mapView_t& v = sv.view;
        SCOPED_TRACE(::testing::Message() << v.map << " towards " << v.target.x << ", " << v.target.y << ", "
                                          << v.target.z << ", depth range 0.." << sv.farDepth);
        applyFixedGlState();
        // The range scales the depths of what is drawn but not the value glClear writes. With 0.5,
        // a face at the far plane stores 0.5 while an untouched pixel keeps the clear depth.
        glDepthRange(0.0, sv.farDepth);
        World w;
        loadWorldMap(w, v.map, 3);
        const camera_t camera = lookAt(v.eye, v.target);
        const frame_t first = drawnFrame(w, camera, true);
        const frame_t after = drawnFrame(w, camera, false);
        int differing = 0, skyPixels = 0, clearPixels = 0;
        // Counts differing bytes, not pixels, so one wrong pixel can add up to 3.
        for (size_t i = 0; i < first.rgb.size(); ++i) differing += first.rgb[i] != after.rgb[i];
        for (size_t p = 0; p < after.depth.size(); ++p) {
            // Depth exactly 1 marks a pixel no face covered. This works after the sky is drawn
            // only because the sky writes no depth.
            skyPixels += after.depth[p] == 1.0f;
            // Magenta is the clear colour, so a pixel that still has it was reached by neither the
            // faces nor the sky.
            clearPixels += after.rgb[p * 3] == 255 && after.rgb[p * 3 + 1] == 0 && after.rgb[p * 3 + 2] == 255;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(after.depth, first.depth) << "the sky writes no depth either way";
        EXPECT_LT(skyPixels, W * H) << "the faces cover part of the view";
        EXPECT_EQ(clearPixels, 0) << "the sky fills every pixel the faces leave";
        // A view without sky would give equal pictures in either order, so views that really show
        // some are counted.
        viewsWithSky += skyPixels > 0;
    }
    glDepthRange(0.0, 1.0);
    EXPECT_GE(viewsWithSky, 3) << "the views must show the sky on each map";
}

TEST(SkyAfterFaces, LeavesTheStateItFound) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    applyFixedGlState();
    World w;
    loadWorldMap(w, "bv_testbed", 0);
    // A far end of 0.5 differs from OpenGL's default 1, so a drawSky that reset the range instead
    // of restoring it would be caught. 0.5 is exact in a float, which allows the plain comparison
    // below.
    glDepthRange(0.0, 0.5);
    glDepthFunc(GL_LESS);
    glDisable(GL_TEXTURE_2D);
    w.drawSky(0, 0, 0);
    GLfloat range[2] = {0, 0};
    glGetFloatv(GL_DEPTH_RANGE, range);
    GLint func = 0;
    GLboolean writes = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.5f);
    EXPECT_EQ(func, GL_LESS);
    EXPECT_EQ(writes, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDepthRange(0.0, 1.0);
}

}  // namespace
