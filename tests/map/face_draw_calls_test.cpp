// face_draw_calls_test.cpp - the map's faces drawn with a chain's faces batched give the picture of one
// draw call per face (base textures, then each face's lightmap multiplied over them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "face_by_face_draw.h"
#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

constexpr int W = 320, H = 240;

std::vector<unsigned char> drawnPicture(World& w, const camera_t& camera, bool batched) {
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w.setProjection(W, H);
    glLoadMatrixf(camera.view.m);
    w.collectVisibleFaces(camera);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    if (batched)
        w.drawFaces(camera.position, false);
    else
        drawFacesOneByOne(w);
    glFinish();
    std::vector<unsigned char> rgb(size_t(W) * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

TEST(MapFaceDrawing, BatchedChainsGiveThePictureOfOneCallPerFace) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    struct view_t {
        const char* map;
        vec3_t eye, target;
    };
    const view_t views[] = {
        {"bv_arena", {-600, -300, 100}, {600, 300, 0}},
        {"bv_arena", {0, 0, 60}, {-500, 200, 40}},
        {"bv_ctf", {-850, 0, 100}, {-1200, 0, 100}},
        {"bv_ctf", {-850, 0, 100}, {1000, 0, 100}},
        {"bv_testbed", {500, 900, 100}, {0, 900, 60}},
        {"bv_testbed", {500, 900, 100}, {900, 300, 20}},
    };
    for (const view_t& v : views) {
        SCOPED_TRACE(::testing::Message() << v.map << " from " << v.eye.x << ", " << v.eye.y);
        applyFixedGlState();
        World w;
        loadWorldMap(w, v.map, 3);
        const camera_t camera = lookAt(v.eye, v.target);
        const std::vector<unsigned char> oneByOne = drawnPicture(w, camera, false);
        const std::vector<unsigned char> batched = drawnPicture(w, camera, true);
        int differing = 0, worst = 0, drawn = 0;
        for (size_t i = 0; i < batched.size(); ++i) {
            const int d = std::abs(int(batched[i]) - int(oneByOne[i]));
            differing += d > 0;
            worst = std::max(worst, d);
        }
        for (size_t i = 0; i < oneByOne.size(); i += 3)
            drawn += !(oneByOne[i] == 255 && oneByOne[i + 1] == 0 && oneByOne[i + 2] == 255);
        EXPECT_GT(drawn, W * H / 4) << "the view must show the map";
        EXPECT_LE(worst, 2);
        EXPECT_LE(differing, int(batched.size()) / 1000);
    }
}

}  // namespace
