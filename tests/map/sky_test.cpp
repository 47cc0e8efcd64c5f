// sky_test.cpp - the sky cube: six images by the worldspawn's "skyname", each side where it belongs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// Writes six one-colour images under a name of its own, loads them as a sky through a minimal BSP,
// and reads the centre pixel of a view towards each side. SetUp must have written the images
// before load puts the name into the entity text and calls loadSky; lookTowards then draws only
// the sky. The second test uses the same path with names that must yield no textures.
constexpr int W = 160, H = 120;
// Indexed by side. The colours all differ, so swapped sides show up, and none is the black of the
// clear or the white of a side without an image.
const unsigned char sideColours[SKY_SIDES][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// A 4 x 4 uncompressed 24-bit TGA of one colour (BGR bytes, rows from the bottom).
std::string tga(const unsigned char rgb[3]) {
    std::string b(18, '\0');
    b[2] = 2;
    // Only the low bytes of width and height are set; the high bytes at 13 and 15 stay zero. The
    // file is 18 + 16 * 3 = 66 bytes.
    b[12] = 4, b[14] = 4, b[16] = 24;
    for (int i = 0; i < 16; ++i) b += {char(rgb[2]), char(rgb[1]), char(rgb[0])};
    return b;
}

class SkyCube : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error();
        std::filesystem::create_directories("data/img/skies");
        for (int side = 0; side < SKY_SIDES; ++side) writeBytes(skyImagePath(name.c_str(), side), tga(sideColours[side]));
        applyFixedGlState();
    }
    void TearDown() override {
        // Also runs when SetUp skipped before writing anything; remove just returns false for a
        // file that does not exist.
        for (int side = 0; side < SKY_SIDES; ++side) std::filesystem::remove(skyImagePath(name.c_str(), side));
    }
    void load(const std::string& skyname) {
        const std::string bytes = minimalBsp("{ classname worldspawn skyname \"" + skyname + "\" }");
        // loadSky takes no argument and finds the name through w.bsp, so the new map has to be in
        // place first. Replacing it lets one test load several names in turn.
        w.bsp = std::make_unique<bsp_file_t>(bytesOf(bytes), bytes.size());
        w.loadSky();
    }
    rgba_t lookTowards(const vec3_t& direction) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.setProjection(W, H);
        const camera_t camera = lookAt(vec3_t(0, 0, 0), direction);
        glLoadMatrixf(camera.view.m);
        glColor4f(1, 1, 1, 1);
        w.drawSky(0, 0, 0);
        glFinish();
        return gl.pixel(W / 2, H / 2);
    }
    glTestContext gl{W, H};
    World w;
    // The process id keeps test runs going on at the same time from overwriting or removing each
    // other's images.
    const std::string name = "test_sky_" + std::to_string(::getpid());
};

TEST_F(SkyCube, EachSideShowsItsImage) {
    load(name);
    for (const auto& t : w.skyTextures) ASSERT_TRUE(t);
    // Up and down are tilted by 0.01 in x because lookAt crosses the direction with the z axis; an
    // exactly vertical one would give a zero side vector and no usable matrix.
    const vec3_t directions[SKY_SIDES] = {{0, -100, 0}, {0, 100, 0}, {-100, 0, 0},
                                          {100, 0, 0},  {0.01f, 0, 100}, {0.01f, 0, -100}};
    for (int side = 0; side < SKY_SIDES; ++side) {
        SCOPED_TRACE(side);
        const rgba_t p = lookTowards(directions[side]);
        EXPECT_EQ(p.r, sideColours[side][0]);
        EXPECT_EQ(p.g, sideColours[side][1]);
        EXPECT_EQ(p.b, sideColours[side][2]);
    }
    // The sky leaves the texture it bound known to the bound-texture cache.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), boundTexture);
}

TEST_F(SkyCube, NamesLeavingTheSkiesFolderAndMissingImagesGiveNoPicture) {
    // The first name leads back to images that do exist, so only a check of the name itself can
    // refuse it. The last is a plain name with no files behind it.
    for (const std::string& skyname : std::vector<std::string>{"../skies/" + name, "/tmp/x", "no_such_sky"}) {
        SCOPED_TRACE(skyname);
        load(skyname);
        for (const auto& t : w.skyTextures) EXPECT_FALSE(t);
        const rgba_t p = lookTowards(vec3_t(0, -100, 0));
        // White sums to 765 and the cleared background to 0, so this also shows that the side was
        // drawn at all.
        EXPECT_EQ(p.r + p.g + p.b, 3 * 255) << "an empty side is drawn plain white";
    }
}

}  // namespace
