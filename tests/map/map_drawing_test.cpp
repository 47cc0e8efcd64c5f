// map_drawing_test.cpp - drawing bv_testbed from fixed cameras and probing pixels; visibility and culling.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// Draws bv_testbed from fixed cameras into a 320 by 240 picture and judges it by single pixels,
// read as colours or as distances worked out from the depth buffer. Cameras mostly look straight
// along an axis, so the expected distance is a plain difference of coordinates. Other tests skip
// the drawing and look at the faces a World collects, through its bit set, its count and its
// texture chains. Collecting by view depends on the projection, so setProjection or startMapFrame
// comes first. Face corners are looked up in the global vertexArray, which holds them once a map
// is loaded.
constexpr int W = 320, H = 240;

struct drawOptions_t {
    bool sky = true;
    bool brushEntities = true;
};

// Gives each test its own context and a freshly loaded map, so a test may change gamma, visibility
// lists or render amounts without touching the next one.
class MapDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use gl and w
        // without checking again.
        if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error();
        applyFixedGlState();
        loadWorldMap(w, "bv_testbed", 0);
    }

    void draw(const camera_t& camera, drawOptions_t options = {}) {
        startMapFrame(w, camera, W, H);
        // The sky goes first: it writes no depth, so the faces drawn after it cover it wherever
        // they are. Brush entities come last because blended ones mix with what is already in the
        // picture.
        if (options.sky) w.drawSky(camera.position.x, camera.position.y, camera.position.z);
        glEnable(GL_TEXTURE_2D);
        w.drawFaces(camera.position, false);
        if (options.brushEntities) w.drawBrushEntities();
        glFinish();
        dump();
    }

    // BV_DUMP_DIR=dir writes each drawn picture as a PPM file, to choose probe points by eye.
    void dump() {
        const char* dir = std::getenv("BV_DUMP_DIR");
        if (!dir) return;
        std::vector<unsigned char> rgb(size_t(W) * H * 3);
        // A row is 320 * 3 = 960 bytes, a multiple of 8, so no pack alignment adds padding;
        // another width could need the alignment set to 1.
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const std::string path = std::string(dir) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                 std::to_string(dumps++) + ".ppm";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", W, H);
        // OpenGL hands over the bottom row first while PPM starts at the top, so the rows are
        // written from last to first.
        for (int y = H - 1; y >= 0; --y) std::fwrite(&rgb[size_t(y) * W * 3], 1, size_t(W) * 3, f);
        std::fclose(f);
    }

    // Magenta is the colour of a pixel nothing was drawn on.
    static bool isClear(const rgba_t& p) { return p.r == 255 && p.g == 0 && p.b == 255; }
    static int sum(const rgba_t& p) { return p.r + p.g + p.b; }
    double centreDistance() const { return eyeDistance(depthAt(W / 2, H / 2)); }

    // gl is declared before w, so the context exists when the World is built and outlives it.
    glTestContext gl{W, H};
    World w;
    int dumps = 0;
};

TEST_F(MapDrawing, LitTexturedWallIsDrawnAndBrightensWithGamma) {
    const camera_t camera = lookAt(vec3_t(600, 300, 300), vec3_t(0, 300, 300));
    draw(camera);
    // The camera stands at x 600 and looks straight at the wall at x 0.
    EXPECT_NEAR(centreDistance(), 600, 2);
    const rgba_t dark = gl.pixel(W / 2, H / 2);
    EXPECT_FALSE(isClear(dark));
    EXPECT_GT(sum(dark), 0);
    // The base texture has detail: some pixel of the wall's middle row differs from the centre.
    bool textured = false;
    for (int x = W / 2 - 40; x < W / 2 + 40 && !textured; ++x) {
        const rgba_t p = gl.pixel(x, H / 2);
        textured = p.r != dark.r || p.g != dark.g || p.b != dark.b;
    }
    EXPECT_TRUE(textured);
    w.applyGamma(8);
    draw(camera);
    // The camera has not moved, so this is the same spot of the wall and only the lightmap's
    // brightness differs.
    const rgba_t bright = gl.pixel(W / 2, H / 2);
    EXPECT_GT(sum(bright), sum(dark));
}

TEST_F(MapDrawing, SkyShowsThroughTheSkyFaces) {
    // The ceiling's sky patch covers x 1800..2048, y 800..1024 at z 383.
    const camera_t camera = lookAt(vec3_t(1700, 900, 200), vec3_t(1950, 900, 383));
    draw(camera, {.sky = false});
    EXPECT_TRUE(isClear(gl.pixel(W / 2, H / 2))) << "sky faces are not drawn";
    draw(camera);
    EXPECT_FALSE(isClear(gl.pixel(W / 2, H / 2))) << "the sky cube fills them";
    EXPECT_EQ(depthAt(W / 2, H / 2), 1.0f) << "the sky writes no depth";
}

TEST_F(MapDrawing, FenceHolesShowWhatLiesBehind) {
    // The fence is a func_wall at x 1000..1004, y 50..150, z 0..120 with a '{' texture.
    const camera_t camera = lookAt(vec3_t(930, 100, 60), vec3_t(1000, 100, 60));
    draw(camera);
    int onFence = 0, throughHoles = 0;
    for (int y = H / 2 - 20; y <= H / 2 + 20; y += 2)
        for (int x = W / 2 - 20; x <= W / 2 + 20; x += 2) {
            // The fence is 70 units from the camera, so a depth under 75 is the fence and one over
            // 95 lies well behind it. This works because a hole leaves the depth of what is behind
            // in place.
            const double d = eyeDistance(depthAt(x, y));
            if (d < 75) ++onFence;
            if (d > 95) ++throughHoles;
        }
    EXPECT_GT(onFence, 0);
    EXPECT_GT(throughHoles, 0);
}

TEST_F(MapDrawing, GlassIsBlendedOverWhatLiesBehind) {
    // The glass is a func_wall at x 1100..1104 with rendermode 2 and renderamt 100.
    // The glass fills the whole picture; compare a grid of probes drawn without it, with it,
    // and with it made opaque.
    const camera_t camera = lookAt(vec3_t(1050, 100, 60), vec3_t(1100, 100, 60));
    // Rows 20 to 220 and columns 20 to 300 give 9 by 9 = 81 probes, taken at the same places on
    // each call so that grids can be compared index by index.
    auto grid = [&] {
        std::vector<rgba_t> probes;
        for (int y = 20; y < H; y += 25)
            for (int x = 20; x < W; x += 35) probes.push_back(gl.pixel(x, y));
        return probes;
    };
    // Sums the differences of the three channels for each probe and averages over the probes; the
    // limit of 15 used below is thus about 5 steps per channel. Both grids must have the same
    // length.
    auto meanDifference = [](const std::vector<rgba_t>& a, const std::vector<rgba_t>& b) {
        double total = 0;
        for (size_t i = 0; i < a.size(); ++i)
            total += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
        return total / double(a.size());
    };
    draw(camera, {.brushEntities = false});
    const auto behind = grid();
    draw(camera);
    const auto blended = grid();
    // The glass at x 1100 is 50 from the camera, so the centre depth is the glass's own: blended
    // entities write depth too.
    EXPECT_NEAR(centreDistance(), 50, 1);
    // renderamt runs from 0 to 1 here. The entities stay in the blended list, so the next picture
    // differs in opacity alone.
    for (auto& e : w.blendedBrushEntities) e.renderamt = 1.0f;
    draw(camera);
    const auto opaque = grid();
    EXPECT_GT(meanDifference(blended, behind), 15) << "the glass changes what shows through it";
    EXPECT_GT(meanDifference(blended, opaque), 15) << "but does not hide it";
}

TEST_F(MapDrawing, WallSeenFromBehindIsNotDrawn) {
    // From outside the room, with every face collected, the inner side of the x = 0 wall looks
    // away from the camera: it is not drawn and the room's inside shows through it.
    const camera_t camera = lookAt(vec3_t(-300, 512, 200), vec3_t(0, 512, 200));
    // Without a list for the camera's leaf, collectVisibleFaces does not narrow the faces by
    // visibility, whereas collectLeafFaces gathers nothing in that case.
    for (auto& list : w.visibleLeaves) list.clear();
    draw(camera, {.sky = false});
    // The wall is 300 away, so anything past 400 has been seen through it.
    EXPECT_GT(centreDistance(), 400);
    glDisable(GL_CULL_FACE);
    draw(camera, {.sky = false});
    EXPECT_NEAR(centreDistance(), 300, 2) << "drawn two-sided, the wall would hide the room";
    glEnable(GL_CULL_FACE);
    // Loading again brings back the visibility lists cleared above, which the next check depends
    // on.
    loadWorldMap(w, "bv_testbed", 0);
    // From inside, a face whose front looks away from the camera is never collected.
    const camera_t inside = lookAt(vec3_t(100, 100, 100), vec3_t(2000, 900, 100));
    w.collectVisibleFaces(inside);
    int collected = 0;
    for (size_t i = 0; i < w.faces.size(); ++i) {
        if (!w.visibleFaceBits->test(int(i))) continue;
        ++collected;
        const mapFace_t& f = *w.faces[i];
        // Signed distance of the eye (100, 100, 100) from the face's plane. A face with side 0
        // looks along the plane normal and needs it at 0 or above, the other side at 0 or below;
        // an eye exactly in the plane passes either way.
        const float s = f.planeNormal[0] * 100 + f.planeNormal[1] * 100 + f.planeNormal[2] * 100 - f.planeDist;
        EXPECT_TRUE(f.side == 0 ? s >= 0 : s <= 0) << "face " << i;
    }
    EXPECT_GT(collected, 0);
    EXPECT_EQ(collected, w.visibleFaceCount);
}

// The face of the room's x = 0 wall that looks into the room.
int westWallFace(const World& w) {
    for (size_t i = 0; i < w.faces.size(); ++i) {
        const mapFace_t& f = *w.faces[i];
        const float a = f.orientedPlane[0], d = f.orientedPlane[3];
        // orientedPlane holds the normal and then the distance, already turned to the face's own
        // side, so a normal x of 1 with distance 0 picks the wall looking towards positive x. The
        // comparison is exact, which suits axis-aligned walls.
        if (a == 1 && d == 0 && w.bsp->faces[i].numedges >= 3) {
            bool inRoom = true;
            for (int k = 0; k < f.vertexCount; ++k) {
                const float* v = &vertexArray.data[size_t(f.firstVertex + k) * 3];
                // firstVertex counts vertices, and each takes three floats in the array.
                inRoom = inRoom && v[0] == 0 && v[1] >= 200 && v[1] <= 824;
            }
            if (inRoom) return int(i);
        }
    }
    return -1;
}

TEST_F(MapDrawing, FrustumCullingDropsAWallBehindTheCamera) {
    const int wall = westWallFace(w);
    ASSERT_GE(wall, 0);
    w.setProjection(W, H);
    // Both calls use the same eye and thus the same leaf, so the visibility list cannot explain a
    // difference: only the turned frustum can drop the wall in the second call.
    w.collectVisibleFaces(lookAt(vec3_t(1000, 512, 200), vec3_t(0, 512, 200)));
    EXPECT_TRUE(w.visibleFaceBits->test(wall));
    w.collectVisibleFaces(lookAt(vec3_t(1000, 512, 200), vec3_t(2000, 512, 200)));
    EXPECT_FALSE(w.visibleFaceBits->test(wall));
}

TEST_F(MapDrawing, PointVisibilityFollowsTheFrustumAndTheViewersLeaf) {
    w.setProjection(W, H);
    // isPointVisible is given just the position, so the view direction has to be in cameraGlobal
    // before the call.
    cameraGlobal = lookAt(vec3_t(600, 512, 200), vec3_t(0, 512, 200));
    EXPECT_TRUE(w.isPointVisible(vec3_t(300, 512, 100), cameraGlobal.position));
    EXPECT_FALSE(w.isPointVisible(vec3_t(900, 512, 100), cameraGlobal.position)) << "behind the camera";
}

TEST_F(MapDrawing, FacesAroundAPointAreGatheredOnceAndFacingIt) {
    const vec3_t point(700, 500, 100);
    w.collectLeafFaces(point);
    ASSERT_GT(w.visibleFaceCount, 0);
    int chained = 0;
    // Each bucket heads a list of faces linked by next, and the bucket's index is the texture
    // number its faces share.
    for (size_t t = 0; t < w.textureBuckets.size(); ++t)
        for (const mapFace_t* f = w.textureBuckets[t]; f; f = f->next) {
            ++chained;
            EXPECT_EQ(f->texture, int(t));
            const float s = f->planeNormal[0] * point.x + f->planeNormal[1] * point.y + f->planeNormal[2] * point.z -
                            f->planeDist;
            EXPECT_TRUE(f->side == 0 ? s >= 0 : s <= 0);
        }
    EXPECT_EQ(chained, w.visibleFaceCount) << "no face is chained twice";
    // A point in a leaf without a visibility list gathers nothing.
    w.visibleLeaves[size_t(w.leafAt(point))].clear();
    w.collectLeafFaces(point);
    EXPECT_EQ(w.visibleFaceCount, 0);
}

TEST(MapVisibility, FromOneCtfRoomNoFaceOfTheOtherRoomIsCollected) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    World w;
    loadWorldMap(w, "bv_ctf", 0);
    w.setProjection(W, H);
    // The rooms span x -1280..-384 and 384..1280; the corridor between them bends.
    for (const vec3_t& target : {vec3_t(1000, 0, 100), vec3_t(-1200, 0, 100), vec3_t(-850, 300, 100)}) {
        w.collectVisibleFaces(lookAt(vec3_t(-850, 0, 100), target));
        ASSERT_GT(w.visibleFaceCount, 0);
        for (size_t i = 0; i < w.faces.size(); ++i) {
            if (!w.visibleFaceBits->test(int(i))) continue;
            const mapFace_t& f = *w.faces[i];
            bool inEastRoom = true;
            // A face counts as the east room's only if its corners all have x of at least 384, so
            // one reaching into the corridor is let through.
            for (int k = 0; k < f.vertexCount; ++k) inEastRoom = inEastRoom && vertexArray.data[size_t(f.firstVertex + k) * 3] >= 384;
            EXPECT_FALSE(inEastRoom) << "face " << i;
        }
    }
}

TEST(MapProjection, BoundsAndZoomFollowTheWindow) {
    glTestContext gl(W, H);
    REQUIRE_GL(gl);
    World w;
    w.setProjection(800, 600);
    // The half width at near distance 1 is tan(40 degrees) = 0.8391, and the half height follows
    // the window: 0.8391 * 600 / 800 = 0.6293.
    EXPECT_NEAR(w.frustumBounds[1], 0.8391, 1e-4);
    EXPECT_NEAR(w.frustumBounds[3], 0.6293, 1e-4);
    EXPECT_EQ(w.frustumBounds[5], 14196.0);
    EXPECT_NEAR(std::asin(w.horizontalHalfAngleSin), 0.6981317, 1e-6);
    // Moving the near plane leaves the bounds as they are, so the same half width at distance 4
    // zooms in: p[0] becomes 4 / 0.8391, about 4.77.
    w.nearPlane = 4;
    w.applyProjection();
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[0], 4 / 0.8391, 1e-3) << "the half-angle narrows to atan(0.8391 / 4)";
    // The far distance grows with the near plane, to 4 * 14196 = 56784, which puts p[14] at about
    // -8.0006.
    const double n = 4, f = 4 * 14196.0;
    EXPECT_NEAR(p[14], -2 * f * n / (f - n), 1e-2);
    EXPECT_EQ(w.leafAt(vec3_t(1, 2, 3)), 0) << "no map loaded";
}

}  // namespace
