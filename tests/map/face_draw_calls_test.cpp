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
    startMapFrame(w, camera, W, H);
    glEnable(GL_TEXTURE_2D);
    if (batched)
        w.drawFaces(camera.position, false);
    else
        drawFacesOneByOne(w);
    glFinish();
    return readPicture(W, H);
}

struct bothWays_t {
    std::vector<unsigned char> oneByOne, batched;
};
// The view's map loaded into w and drawn one call per face, then by drawFaces (whose chains and frustum
// stay in w).
bothWays_t drawnBothWays(World& w, const mapView_t& v) {
    applyFixedGlState();
    loadWorldMap(w, v.map, 3);
    const camera_t camera = lookAt(v.eye, v.target);
    bothWays_t pictures;
    pictures.oneByOne = drawnPicture(w, camera, false);
    pictures.batched = drawnPicture(w, camera, true);
    return pictures;
}

TEST(MapFaceDrawing, BatchedChainsGiveThePictureOfOneCallPerFace) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    const mapView_t views[] = {
        {"bv_arena", {-600, -300, 100}, {600, 300, 0}},
        {"bv_arena", {0, 0, 60}, {-500, 200, 40}},
        {"bv_ctf", {-850, 0, 100}, {-1200, 0, 100}},
        {"bv_ctf", {-850, 0, 100}, {1000, 0, 100}},
        {"bv_testbed", {500, 900, 100}, {0, 900, 60}},
        {"bv_testbed", {500, 900, 100}, {900, 300, 20}},
    };
    for (const mapView_t& v : views) {
        SCOPED_TRACE(::testing::Message() << v.map << " from " << v.eye.x << ", " << v.eye.y);
        World w;
        const auto [oneByOne, batched] = drawnBothWays(w, v);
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

namespace {

// Whether every corner of the face lies beyond one side of the clip volume under the current matrices:
// such a face cannot give a pixel.
bool isOffScreen(const mapFace_t& f) {
    GLfloat mv[16], pr[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    int beyond[5] = {0, 0, 0, 0, 0};  // x < -w, x > w, y < -w, y > w, in front of the near plane
    for (int k = 0; k < f.vertexCount; ++k) {
        const float* v = &vertexArray.data[size_t(f.firstVertex + k) * 3];
        float eye[4], clip[4];
        for (int r = 0; r < 4; ++r) eye[r] = mv[r] * v[0] + mv[4 + r] * v[1] + mv[8 + r] * v[2] + mv[12 + r];
        for (int r = 0; r < 4; ++r) clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
        beyond[0] += clip[0] < -clip[3];
        beyond[1] += clip[0] > clip[3];
        beyond[2] += clip[1] < -clip[3];
        beyond[3] += clip[1] > clip[3];
        beyond[4] += clip[2] < -clip[3];
    }
    for (int n : beyond)
        if (n == f.vertexCount) return true;
    return false;
}

TEST(MapFaceDrawing, FacesLeftOutAsOutsideTheViewAreOffScreen) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    // Views into corners and along walls, where many collected faces lie beside or behind the camera.
    const mapView_t views[] = {
        {"bv_arena", {-600, -300, 100}, {-900, -600, 60}},
        {"bv_arena", {0, 0, 60}, {0, 500, 300}},
        {"bv_ctf", {-850, 0, 100}, {-1280, 300, 0}},
        {"bv_testbed", {500, 900, 100}, {0, 1024, 100}},
        {"bv_testbed", {1700, 900, 200}, {1950, 900, 383}},
    };
    int culledInAll = 0;
    for (const mapView_t& v : views) {
        SCOPED_TRACE(::testing::Message() << v.map << " towards " << v.target.x << ", " << v.target.y);
        World w;
        const auto [oneByOne, kept] = drawnBothWays(w, v);
        int culled = 0;
        for (const mapFace_t* head : w.textureBuckets)
            for (const mapFace_t* f = head; f; f = f->next) {
                if (!w.isFaceCulled(*f)) continue;
                ++culled;
                EXPECT_TRUE(isOffScreen(*f)) << "face " << f->firstVertex;
            }
        culledInAll += culled;
        int worst = 0;
        for (size_t i = 0; i < kept.size(); ++i) worst = std::max(worst, std::abs(int(kept[i]) - int(oneByOne[i])));
        EXPECT_LE(worst, 2);
    }
    EXPECT_GT(culledInAll, 0) << "the views must leave some collected faces out";
}

}  // namespace
