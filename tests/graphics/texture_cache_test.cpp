// texture_cache_test.cpp - the texture cache's TGA decoder, its upload rules and one read per path;
// createTexture's filter modes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/config.h"
#include "gl_test_context.h"
#include "graphics/image.h"
#include "graphics/texture_cache.h"
#include "image_fixtures.h"

namespace {

// Checks how TGA bytes become textures, in three layers. Table-driven cases feed bytes built in
// memory to tga_t::parse and compare the return codes and decoded pixels, without a GL context.
// The cache tests write files to a temporary directory, load them through cache.get() in a GL
// context and read sizes and formats back with levelParam(). The last test hands pixels straight
// to createTexture and checks filters, mipmaps and which texture is left bound.
struct parseCase_t {
    const char* name;
    std::string bytes;
    int code;
    std::vector<uint8_t> pixels;  // expected on success
};

// The codes show the order of the checks: the 9000-high image has no pixel data, yet gives
// TGA_BAD_TYPE, so its size is judged before its length. TGA_NO_MEMORY also covers short input: 2
// x 1 at 24 bits needs 6 bytes and gets 4, and a TGA header takes 18 bytes, not 17. Colour is
// stored blue first, so 1, 2, 3 comes out as 3, 2, 1, and alpha stays fourth.
TEST(textureCacheTga, parseCodesAndRowsInFileOrder) {
    const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6};
    const std::vector<parseCase_t> cases = {
        {"24 bits swapped to RGB", makeTga(2, 1, 2, 24, false, bgr), TGA_OK, {3, 2, 1, 6, 5, 4}},
        {"top-left bit ignored", makeTga(2, 1, 2, 24, true, bgr), TGA_OK, {3, 2, 1, 6, 5, 4}},
        {"32 bits", makeTga(2, 1, 1, 32, true, {1, 2, 3, 4}), TGA_OK, {3, 2, 1, 4}},
        {"8 bits kept", makeTga(3, 2, 1, 8, false, {7, 9}, 5), TGA_OK, {7, 9}},
        {"run-length coded", makeTga(10, 1, 2, 24, false, bgr), TGA_BAD_TYPE, {}},
        {"colour-mapped", makeTga(1, 1, 2, 8, false, {0, 0}, 0, 1), TGA_BAD_TYPE, {}},
        {"oversized", makeTga(2, 9000, 1, 8, false, {}), TGA_BAD_TYPE, {}},
        {"16 bits", makeTga(2, 1, 1, 16, false, {0, 0}), TGA_BAD_DEPTH, {}},
        {"pixels cut", makeTga(2, 1, 2, 24, false, {1, 2, 3, 4}), TGA_NO_MEMORY, {}},
        {"header cut", std::string(17, '\0'), TGA_NO_MEMORY, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tga_t t;
        const int code = tga_t::parse(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), t);
        EXPECT_EQ(code, c.code);
        if (code == TGA_OK) {
            ASSERT_NE(t.pixels, nullptr);
            // Reads as many bytes as the case expects, so an expected list must not be longer than
            // the decoded image.
            EXPECT_EQ(std::vector<uint8_t>(t.pixels, t.pixels + c.pixels.size()), c.pixels);
            EXPECT_EQ(t.pixelCount, t.width * t.height);
        } else {
            EXPECT_EQ(t.pixels, nullptr);
        }
    }
    tga_t t;
    EXPECT_EQ(tga_t::parse(nullptr, 0, t), TGA_NO_MEMORY);
    EXPECT_EQ(tga_t::loadFile(nullptr, t), TGA_NO_FILE);
    EXPECT_EQ(tga_t::loadFile("data/img/no_such.tga", t), TGA_NO_FILE);
}

TEST(textureCacheTga, powerOfTwoUpTo1024) {
    for (int v : {1, 2, 4, 64, 512, 1024}) EXPECT_TRUE(isPowerOfTwo(v)) << v;
    // The check is narrower than its name: 2048 is a power of two but over the limit. 0 needs its
    // own refusal, since 0 & -1 is 0 and a bare bit test would accept it.
    for (int v : {0, -2, 3, 300, 1023, 2048, 4096}) EXPECT_FALSE(isPowerOfTwo(v)) << v;
}

// Leaves the queried texture bound. A level that has no image reads as width 0, which the tests
// use to tell an empty texture or a missing mipmap.
GLint levelParam(GLuint name, int level, GLenum what) {
    bindTexture(name);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
}

// 8 bits use TGA type 3, grey, and the other depths type 2, true colour. Starting the product with
// size_t keeps it from being worked out in int.
std::string solidTga(int w, int h, int bits) {
    return makeTga(bits == 8 ? 3 : 2, w, h, bits, false, std::vector<uint8_t>(size_t(w) * h * (bits / 8), 200));
}

// Members are destroyed in reverse order, so the context outlives the cache and the directory.
// TearDown empties the cache only if the context came up, because deleting textures needs one.
class textureCacheGl : public testing::Test {
protected:
    glTestContext ctx{64, 64};
    tempDir dir;
    texMan_t cache;
    void TearDown() override {
        if (ctx.ok()) cache.clear();
    }
    std::string put(const char* name, const std::string& bytes) {
        const std::string p = dir.file(name);
        EXPECT_TRUE(writeBytes(p, bytes));
        return p;
    }
};

TEST_F(textureCacheGl, onePathLoadsOnceAndAnotherCaseLoadsAgain) {
    REQUIRE_GL(ctx);
    const std::string path = put("smoke.tga", solidTga(4, 4, 24));
    const GLuint first = cache.get(path.c_str());
    ASSERT_NE(first, 0u);
    std::remove(path.c_str());  // a second read would fail now
    EXPECT_EQ(cache.get(path.c_str()), first);

    const std::string other = put("fire.tga", solidTga(4, 4, 24));
    std::string upper = other;
    // "fire.tga" is 8 characters long, so this changes the stem and leaves the directory and
    // extension alone. The cache tells paths apart by case, hence a second texture for the same
    // file.
    upper.replace(upper.size() - 8, 4, "FIRE");
    const GLuint lower = cache.get(other.c_str());
    const GLuint second = cache.get(upper.c_str());  // opens through the case-insensitive fallback
    EXPECT_NE(lower, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, lower);
    EXPECT_EQ(cache.get(nullptr), 0u);
}

TEST_F(textureCacheGl, uploadRulesPowerOfTwoSidesUpTo1024AndAlphaForGrey) {
    REQUIRE_GL(ctx);
    const GLuint ok = cache.get(put("ok.tga", solidTga(512, 256, 24)).c_str());
    ASSERT_NE(ok, 0u);
    EXPECT_EQ(levelParam(ok, 0, GL_TEXTURE_WIDTH), 512);
    EXPECT_EQ(levelParam(ok, 0, GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(levelParam(ok, 1, GL_TEXTURE_WIDTH), 256);  // mipmapped

    testing::internal::CaptureStderr();
    // 1024 x 2048 fails on the height limit, 300 x 256 on the power of two. Both get a texture
    // name without an image, whereas the run-length file below is refused by the decoder and gives
    // 0.
    for (const auto& [w, h] : {std::pair{1024, 2048}, std::pair{300, 256}}) {
        const GLuint refused = cache.get(put((std::to_string(w) + "x.tga").c_str(), solidTga(w, h, 8)).c_str());
        EXPECT_NE(refused, 0u) << w << "x" << h;  // cached, with an empty texture
        EXPECT_EQ(levelParam(refused, 0, GL_TEXTURE_WIDTH), 0);
    }
    const std::string rle = put("rle.tga", makeTga(10, 2, 2, 24, false, std::vector<uint8_t>(12)));
    EXPECT_EQ(cache.get(rle.c_str()), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("rle.tga"), std::string::npos);

    const GLuint grey = cache.get(put("grey.tga", solidTga(8, 8, 8)).c_str());
    EXPECT_GT(levelParam(grey, 0, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(levelParam(grey, 0, GL_TEXTURE_RED_SIZE), 0);
    const GLuint rgba = cache.get(put("rgba.tga", solidTga(8, 8, 32)).c_str());
    EXPECT_GT(levelParam(rgba, 0, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_GT(levelParam(rgba, 0, GL_TEXTURE_RED_SIZE), 0);

    cache.clear();
    EXPECT_EQ(textureCacheHead, nullptr);
}

TEST(createTextureGl, filterModesAndMipmaps) {
    glTestContext ctx(64, 64);
    REQUIRE_GL(ctx);
    struct modeCase_t {
        int mode;
        GLint minFilter, magFilter;
        bool mipmapped;
    };
    const modeCase_t cases[] = {
        {0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},  {1, GL_NEAREST, GL_NEAREST, false},
        {2, GL_LINEAR, GL_LINEAR, false},               {3, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, true},
        {4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true}, {5, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, true},
        {6, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
    };
    std::vector<unsigned char> px(8 * 8 * 4, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        glTexture_t tex;
        createTexture(&tex.name, px.data(), 8, 8, GL_RGBA, c.mode);
        ASSERT_NE(tex.name, 0u);
        EXPECT_EQ(boundTexture, tex.name);
        GLint minF = 0, magF = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
        EXPECT_EQ(minF, c.minFilter);
        EXPECT_EQ(magF, c.magFilter);
        EXPECT_EQ(levelParam(tex.name, 0, GL_TEXTURE_WIDTH), 8);
        // Level 1 of an 8-pixel image is 4 wide; without mipmaps that level has no image, so the
        // comparison is false.
        EXPECT_EQ(levelParam(tex.name, 1, GL_TEXTURE_WIDTH) == 4, c.mipmapped);
    }
    EXPECT_EQ(boundTexture, 0u);  // the last texture deleted was the bound one

    glTexture_t empty;  // a picture that failed to load: a name, no image
    createTexture(&empty.name, nullptr, 0, 0, GL_RGBA, 6);
    EXPECT_NE(empty.name, 0u);
    EXPECT_EQ(levelParam(empty.name, 0, GL_TEXTURE_WIDTH), 0);
}

}  // namespace
