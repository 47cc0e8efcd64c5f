// studio_draw_test.cpp - lighting values, environment-map axes, and drawing read back under Xvfb.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gl_test_context.h"
#include "graphics/image.h"
#include "graphics/studio_model.h"
#include "mdl_fixture.h"
#include "vertex_by_vertex_studio_draw.h"

namespace {

// Serves as window side and as the width of the orthographic view, so one unit covers one pixel.
// It must stay even, because the code halves it with integer division to find the centre.
constexpr int SIZE = 128;

// A white 40 x 20 quad at y 10..30 (x -20..20, z 0) on the bone "arm", facing +z; upright, at z 0..20
// (y 0), facing -y. The arm's X position runs 0, 10, 20, 30 over the sequence's 4 frames.
fixtureModel quadFixture(int textureFlags = 0, bool upright = false) {
    fixtureModel fx = simpleFixture();
    // Clears the arm's base X, so its position is the animated value alone: 0 at frame 0 and 30 at
    // frame 3.
    fx.bones[1].value[0] = 0;
    if (upright) {
        // Corners run lower left, lower right, upper left, upper right, the order a four-vertex
        // strip needs to be counter-clockwise as seen from the side the normal points to.
        fx.vertices = {{-20, 0, 0}, {20, 0, 0}, {-20, 0, 20}, {20, 0, 20}};
        fx.normals = {{0, -1, 0}};
    } else {
        fx.vertices = {{-20, 10, 0}, {20, 10, 0}, {-20, 30, 0}, {20, 30, 0}};
        fx.normals = {{0, 0, 1}};
    }
    fx.textures[0].flags = textureFlags;
    return fx;
}

// One unit per pixel, (0, 0) at the window's centre. Top view: screen = (x, y); side view: screen = (x, z).
void camera(bool side) {
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-SIZE / 2, SIZE / 2, -SIZE / 2, SIZE / 2, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turning by -90 about x sends world z up the screen and world y away from the eye, so a face
    // towards -y is seen from the front.
    if (side) glRotatef(-90, 1, 0, 0);
    // Culling is off by default here, so a test that depends on face winding has to enable it
    // after calling this.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Moves centred coordinates to window pixels: (0, 20) reads pixel (64, 84). Both coordinates must
// stay within -64..63.
rgba_t at(const glTestContext& gl, float x, float y) { return gl.pixel(int(x + SIZE / 2), int(y + SIZE / 2)); }

// Highest lit row (in units from the centre) of the column through x.
int topRow(const glTestContext& gl, float x) {
    // Scans downwards and stops at the first lit pixel, so the result is the row just below the
    // shape's edge: an edge at 26 gives 25.
    for (int row = SIZE - 1; row >= 0; --row)
        if (gl.pixel(int(x + SIZE / 2), row).g > 0) return row - SIZE / 2;
    // Lies far outside the possible -64..63, so an empty column cannot pass for a real height.
    return -1000;
}

// Loading puts the texture into GL, so callers create their context first. The file is read while
// the temporary directory is still in scope.
Model_MDL loadedQuad(int textureFlags = 0, bool upright = false) {
    fixtureModel fx = quadFixture(textureFlags, upright);
    tempDir dir;
    writeBytes(dir.file("quad.mdl"), fx.build());
    Model_MDL m;
    m.load(dir.file("quad.mdl").c_str(), false);
    return m;
}

}  // namespace

// With c as light · normal and L as lambert, the graded rows fit 224 - 192 · (c + L - 1) / L, kept
// within 32..224. For c 0.5 and L 1.5 that is 224 - 192 · 1 / 1.5 = 96; for c 0 it is 224 - 64 =
// 160.
TEST(StudioLighting, VertexLightValues) {
    Model_MDL m;
    m.computeLightVectors();  // shade 192, ambient 32
    // Comes to 185.6, which the flat-shaded pixel test further down expects as 186.
    const float flat = 32 + 0.8f * 192;
    struct row {
        const char* name;
        vec3_t light, normal;
        float lambert;
        int flags;
        float expected;
    };
    const std::vector<row> rows = {
        {"facing the light vector", {120, 20, -60}, {1, 0, 0}, 1.5f, 0, 32},
        {"facing away", {120, 20, -60}, {-1, 0, 0}, 1.5f, 0, 224},
        {"c = -0.5 loses nothing", {-0.5f, 0, 0}, {1, 0, 0}, 1.5f, 0, 224},
        {"c = 0 is graded", {0, 0, 1}, {1, 0, 0}, 1.5f, 0, 160},
        {"c = 0.5", {0.5f, 0, 0}, {1, 0, 0}, 1.5f, 0, 224 - 192 * (2.0f / 3)},
        {"softness below 1 counts as 1", {0.5f, 0, 0}, {1, 0, 0}, 0.5f, 0, 128},
        {"flat shade ignores the normal", {120, 20, -60}, {1, 0, 0}, 1.5f, STUDIO_FLATSHADE, flat},
    };
    for (const row& r : rows) {
        m.lambert = r.lambert;
        // Bone 0's light vector is written directly because this model has no file and thus no
        // skeleton. It has to happen after computeLightVectors, which fills the same array.
        m.boneLightVectors[0][0] = r.light.x, m.boneLightVectors[0][1] = r.light.y, m.boneLightVectors[0][2] = r.light.z;
        // The table is in 0..255 while the function answers in 0..1, hence the division.
        EXPECT_NEAR(m.computeVertexLight(0, r.normal, r.flags), r.expected / 255, 1e-5) << r.name;
    }
}

TEST(StudioLighting, LightVectorTurnsWithYawAndTheHandMatrix) {
    Model_MDL m;
    m.attachFiles(readModelFiles("data/model/flag.mdl"), false);
    m.buildBoneTransforms();
    m.computeLightVectors();
    for (float c : m.lightVector) EXPECT_EQ(c, 0);  // zero hand matrix: every vertex alike
    // A zero vector makes c 0 for any normal, and with the default lambert of 1.5 that is 224 -
    // 192 / 3 = 160.
    EXPECT_FLOAT_EQ(m.computeVertexLight(1, {0, 0, 1}, 0), 160.0f / 255);
    // As rows times column, this sends (x, y, z) to (-y, x, z), which tells the matrix from its
    // transpose: the latter would give (y, -x, z).
    const float turn[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};  // 90 degrees about z
    std::memcpy(m.handMatrix, turn, sizeof turn);
    m.angles[1] = 90;
    m.computeLightVectors();
    // The short 6.28 matters: it makes a 1.57, so x is about 20.08. An exact two pi would give
    // 20.00 and miss the 1e-3 tolerance.
    float a = 90.0f / 360 * 6.28f, x = std::cos(a) * 100 + 20, y = std::sin(a) * 100 + 20;
    EXPECT_NEAR(m.lightVector[0], -y, 1e-3);
    EXPECT_NEAR(m.lightVector[1], x, 1e-3);
    EXPECT_NEAR(m.lightVector[2], -60, 1e-3);
    for (int j = 0; j < 3; ++j) {
        float e = 0;
        // Sums down column j, which multiplies by the transposed rotation and so takes the light
        // from model space into bone space. Normals can then be dotted with it without being
        // turned themselves.
        for (int r = 0; r < 3; ++r) e += m.boneTransforms[2][r][j] * m.lightVector[r];
        EXPECT_NEAR(m.boneLightVectors[2][j], e, 1e-3);
    }
}

TEST(StudioLighting, EnvironmentMapAxesComeFromTheViewAndTheBone) {
    Model_MDL m;
    m.attachFiles(readModelFiles("data/model/flag.mdl"), false);
    // The 10 in the last column puts the bone on the x axis, away from the origin, which gives the
    // direction to the bone a definite value.
    const float identity[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(m.boneTransforms[0], identity, sizeof identity);
    int pair[2];
    m.drawCount = 1;
    m.computeEnvMapCoords(pair, 0, {0, 0, 1});
    EXPECT_EQ(pair[0], 32);  // no view vector: both axes are zero
    EXPECT_EQ(pair[1], 32);
    m.viewRight[1] = 1;
    // A new draw number makes the axes be worked out again. Under the old number the zero axes of
    // the first call would be kept, and viewRight would have no effect.
    m.drawCount = 2;
    m.computeEnvMapCoords(pair, 0, {0, 0, 1});
    EXPECT_EQ(pair[0], 32);
    // The values fit (n · axis + 1) · 32 with axis (0, -1, 0) for the first coordinate and (0, 0,
    // 1) for the second: a dot product of 0 gives 32 and of 1 gives 64.
    EXPECT_EQ(pair[1], 64);
    m.computeEnvMapCoords(pair, 0, {0, -1, 0});
    EXPECT_EQ(pair[0], 64);
    EXPECT_EQ(pair[1], 32);
    m.viewRight[1] = 0;  // the axes are kept for the rest of this draw
    m.computeEnvMapCoords(pair, 0, {0, -1, 0});
    // Axes rebuilt from the cleared viewRight would be zero and give 32 here.
    EXPECT_EQ(pair[0], 64);
}

TEST(StudioAttachment, FirstAttachmentIsMirroredForLeftHandedModels) {
    Model_MDL m;
    m.attachFiles(readModelFiles("data/weapons/int/v_USP.mdl"), false);
    m.buildBoneTransforms();
    float p[3], q[3];
    // Mirroring is requested, yet the model is still right-handed, so p holds the plain position
    // that both later results are compared with.
    ASSERT_TRUE(m.getAttachmentOrigin(p, true));
    m.rightHanded = false;
    m.getAttachmentOrigin(q, false);
    EXPECT_EQ(q[1], p[1]);
    m.getAttachmentOrigin(q, true);
    // Mirroring needs both the request and a left-handed model, and it negates y.
    EXPECT_EQ(q[1], -p[1]);
    Model_MDL flag;
    flag.attachFiles(readModelFiles("data/model/flag.mdl"), false);
    // The call can fail, so a caller has to test the result before using the point.
    EXPECT_FALSE(flag.getAttachmentOrigin(q, false));
}

TEST(StudioDraw, PlacedDrawColoursTintsAndBlends) {
    glTestContext gl(SIZE, SIZE);
    REQUIRE_GL(gl);
    struct row {
        const char* name;
        int flags;
        float tint[3];
        float background;
        int r, g;
    };
    // Untinted white gives the 160 of a zero light vector. Additive drawing puts it on top of the
    // background: 0.25 · 255 is about 64, and 64 + 160 = 224. The red tint fills red up to 255 and
    // leaves green alone.
    const std::vector<row> rows = {
        {"lit alike without a hand matrix", 0, {0, 0, 0}, 0, 160, 160},
        {"red tint", 0, {1, 0, 0}, 0, 255, 160},
        {"flat shade", STUDIO_FLATSHADE, {0, 0, 0}, 0, 186, 186},
        {"additive over grey", STUDIO_ADDITIVE, {0, 0, 0}, 0.25f, 224, 224},
    };
    for (const row& r : rows) {
        Model_MDL m = loadedQuad(r.flags);
        std::memcpy(m.tint, r.tint, sizeof r.tint);
        camera(false);
        // The camera has already cleared to black, so the colour buffer is cleared once more with
        // the row's own background; depth needs no second clear.
        glClearColor(r.background, r.background, r.background, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m.draw();
        rgba_t p = at(gl, 0, 20);
        EXPECT_NEAR(p.r, r.r, 2) << r.name;
        EXPECT_NEAR(p.g, r.g, 2) << r.name;
        EXPECT_NEAR(at(gl, 0, -20).g, int(r.background * 255 + 0.5f), 1) << r.name << ": outside the quad";
        // An additive draw must put blending and depth writes back afterwards, or whatever is
        // drawn next would inherit them.
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << r.name;
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites) << r.name;
    }
}

TEST(StudioDraw, TextureIsUploadedAndMappedByTexels) {
    glTestContext gl(SIZE, SIZE);
    REQUIRE_GL(gl);
    fixtureModel fx = quadFixture();
    fixtureTexture& t = fx.textures[0];
    // Two texels in one row, holding palette indices 1 and 2; index 0 stays black, so a wrong
    // lookup would show up as a dark pixel.
    t.width = 2, t.height = 1, t.pixels = {1, 2};
    t.palette.assign(768, 0);
    t.palette[3] = 255;      // colour 1: red
    t.palette[6 + 2] = 255;  // colour 2: blue
    // A strip of 4 vertices, each given as vertex, normal, s and t, then a 0 that ends the list.
    // With 2 texels over 40 units, red covers x -20..0 and blue 0..20.
    fx.meshes[0].commands = {4, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0, 0, 1, 3, 0, 2, 1, 0};  // s from 0 to 2 texels
    tempDir dir;
    ASSERT_TRUE(writeBytes(dir.file("rb.mdl"), fx.build()));
    Model_MDL m;
    m.load(dir.file("rb.mdl").c_str(), false);
    // Checked before any drawing: loading leaves this texture bound, and the tracked name has to
    // agree, or a later bind could be skipped wrongly.
    EXPECT_EQ(boundTexture, m.textureHeader->textures[0].index);
    camera(false);
    m.draw();
    rgba_t left = at(gl, -10, 20), right = at(gl, 10, 20);  // texel centres
    EXPECT_NEAR(left.r, 160, 8);  // linear filtering blends in a little of the neighbour
    EXPECT_NEAR(left.b, 0, 8);
    EXPECT_NEAR(right.r, 0, 8);
    EXPECT_NEAR(right.b, 160, 8);
}

TEST(StudioDraw, LeftHandedModelIsDrawnMirroredWithFrontFacesCulled) {
    glTestContext gl(SIZE, SIZE);
    REQUIRE_GL(gl);
    Model_MDL m = loadedQuad();
    for (bool right : {true, false}) {
        camera(false);
        // Has to follow the camera call, which switches culling off.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        m.rightHanded = right;
        m.draw();
        // Mirroring moves the quad from y 10..30 to y -30..-10 and reverses its winding. With back
        // faces still culled it would vanish, so the left-handed draw has to cull front faces
        // instead.
        EXPECT_EQ(at(gl, 0, 20).g > 100, right) << "right-handed " << right;
        EXPECT_EQ(at(gl, 0, -20).g > 100, !right) << "right-handed " << right;
        GLint mode = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &mode);
        // The cull mode must be handed back, because it is global GL state that other drawing
        // relies on.
        EXPECT_EQ(mode, GL_BACK);
    }
}

TEST(StudioDraw, PlayerDrawTypesAndPostureHeights) {
    glTestContext gl(SIZE, SIZE);
    REQUIRE_GL(gl);
    Model_MDL m = loadedQuad();
    // An unequal depth before and after a draw reveals a matrix push without its pop, even if the
    // top matrix looks the same.
    auto stackDepth = [] {
        GLint d = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d);
        return d;
    };
    // Type 0 builds the skeleton and touches neither the matrices nor the picture; type 5 draws nothing.
    for (int type : {0, 5}) {
        camera(false);
        m.frameA = m.frameB = 3;
        float before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        GLint depth = stackDepth();
        // An impossible position planted before the call; finding 30 afterwards proves that the
        // skeleton was built again for frame 3.
        m.boneTransforms[1][0][3] = -99;
        m.drawPlayer(type);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "type " << type;
        EXPECT_EQ(stackDepth(), depth) << "type " << type;
        EXPECT_FLOAT_EQ(m.boneTransforms[1][0][3], 30) << "type " << type;
        EXPECT_EQ(at(gl, 0, 20).g, 0) << "type " << type;
    }
    // Type 1 draws the skeleton of the last build (arm at x 30, less the 8 of the placement).
    camera(false);
    // The frames change but type 1 must not look at them. The quad still spans x 2..42, so 37 is
    // lit and -23 is dark.
    m.frameA = m.frameB = 0;
    m.drawPlayer(1);
    EXPECT_GT(at(gl, 30 - 8 + 15, 20).g, 100);
    EXPECT_EQ(at(gl, -8 - 15, 20).g, 0);
    // Type 2 rebuilds it: the arm is back at x 0.
    camera(false);
    m.drawPlayer(2);
    // With the arm at 0 the quad spans x -28..12, which now includes -23.
    EXPECT_GT(at(gl, -8 - 15, 20).g, 100);

    // Side view of the upright quad: its top edge moves with the posture.
    Model_MDL upright = loadedQuad(0, true);
    auto top = [&](bool crouching, bool dead) {
        camera(true);
        upright.crouching = crouching;
        upright.dead = dead;
        upright.drawPlayer(2);
        // The column at -8 is the middle of the quad after the placement's shift.
        return topRow(gl, -8);
    };
    int standing = top(false, false);
    // The quad is 20 high and the placement lifts it by 6; the last lit row is one below that
    // edge. The lift is thus 6 standing, 0 crouching and 13 dead.
    EXPECT_EQ(standing, 20 + 6 - 1);
    EXPECT_EQ(top(true, false), standing - 6);
    EXPECT_EQ(top(false, true), standing + 7);
    // Being dead overrides crouching: both together give the dead height.
    EXPECT_EQ(top(true, true), standing + 7);
}

namespace {

constexpr int VIEW = 192;

// Looking down the x axis from 120 units away, a little above the model's waist, back faces culled.
void perspectiveCamera() {
    glViewport(0, 0, VIEW, VIEW);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 120 units this view is 120 units wide, so 192 pixels give 1.6 pixels to a unit at the
    // model's distance.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);
    glRotatef(90, 0, 0, 1);
    // GL applies the last call first: points are moved, then turned about z, then about x. The
    // model's origin ends up 120 units ahead of the eye and 10 below the centre.
    glTranslatef(120, 0, -10);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<unsigned char> frontPicture() {
    std::vector<unsigned char> pixels(size_t(VIEW * VIEW * 4));
    // The picture is taken from the back buffer, where it was just drawn, so no swap may come
    // between drawing and reading.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, VIEW, VIEW, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

// The meshes drawn from arrays give the picture of the same meshes drawn strip by strip, vertex by vertex,
// and leave the same current colour behind.
TEST(StudioDraw, ArrayDrawingGivesThePictureOfVertexByVertexDrawing) {
    glTestContext gl(VIEW, VIEW);
    REQUIRE_GL(gl);
    struct row {
        const char* name;
        const char* model;
        int textureFlags;  // for the fixture quad (model null)
        float yaw, tint[3];
        int sequenceA, sequenceB;
        bool crouching;
    };
    const std::vector<row> rows = {
        {"running and aiming", "data/model/tenues/equipe1/agtx.mdl", 0, 30, {0, 0, 0}, 1, 14, false},
        {"crouched, red tint", "data/model/tenues/equipe1/gipn.mdl", 0, -60, {1, 0, 0}, 4, 30, true},
        {"from behind", "data/model/tenues/equipe1/forest.mdl", 0, 200, {0, 0, 1}, 1, 29, false},
        {"chrome quad", nullptr, STUDIO_CHROME, 0, {0, 0, 0}, 0, 0, false},
        {"additive quad", nullptr, STUDIO_ADDITIVE, 0, {0, 0, 0}, 0, 0, false},
    };
    for (const row& r : rows) {
        Model_MDL arrays = r.model ? Model_MDL() : loadedQuad(r.textureFlags, true);
        if (r.model) ASSERT_NO_THROW(arrays.load(r.model, true)) << r.name;
        arrays.angles[1] = r.yaw;
        // Chrome coordinates need a view vector; with a zero one both axes are zero, and every
        // vertex would get the same texel.
        arrays.viewRight[1] = 1;
        std::memcpy(arrays.tint, r.tint, sizeof r.tint);
        arrays.sequenceA = r.sequenceA, arrays.frameA = 3;
        arrays.sequenceB = r.sequenceB, arrays.frameB = 2;
        arrays.crouching = r.crouching;
        // Copied once all the state is set and before the first draw, so both models start alike
        // and then each builds its own poses.
        Model_MDL reference = arrays;
        std::vector<unsigned char> drawn, expected;
        float drawnColour[4], expectedColour[4];
        for (int frame = 0; frame < 2; ++frame) {  // the second pose follows the first
            perspectiveCamera();
            arrays.drawPlayer(2);
            drawn = frontPicture();
            // The colour is read before the other way of drawing runs, since that would overwrite
            // it.
            glGetFloatv(GL_CURRENT_COLOR, drawnColour);
            perspectiveCamera();
            drawPlayerVertexByVertex(reference);
            expected = frontPicture();
            glGetFloatv(GL_CURRENT_COLOR, expectedColour);
        }
        int covered = 0, differing = 0, worst = 0;
        for (size_t i = 0; i < drawn.size(); i += 4) {
            // 26, 51, 77 is the clear colour 0.1, 0.2, 0.3 in bytes, so this counts the pixels the
            // reference model covers.
            covered += expected[i] != 26 || expected[i + 1] != 51 || expected[i + 2] != 77;
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(drawn[i + c]) - int(expected[i + c])));
            differing += d > 2;
            worst = std::max(worst, d);
        }
        EXPECT_GT(covered, 300) << r.name << ": the model is in the picture";
        // Allows half a percent of the covered pixels to differ by more than 2 levels, for example
        // 5 of 1000; the division rounds down.
        EXPECT_LE(differing, covered / 200) << r.name << " (worst difference " << worst << ")";
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(drawnColour[c], expectedColour[c]) << r.name;
    }
}
