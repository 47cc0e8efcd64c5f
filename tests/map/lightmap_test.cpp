// lightmap_test.cpp - lightmap sizes from texture-space bounds, gamma brightening and rebuilt lightmaps.
#include <gtest/gtest.h>

#include <vector>

#include "core/config.h"
#include "gl_test_context.h"
#include "map/face_extents.h"
#include "map/lightmaps.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// Checks how lightmaps are sized, brightened and rebuilt. The size and brightening tests work on
// hand-made data without OpenGL: a rectangle face put into a minimal BSP, and short byte arrays.
// The later tests load maps into a World, read the lightmap textures back through texturePixels
// and compare them with brightened file bytes or with a second World. Those tests need a current
// GL context and the 32-bit colour setting before the load, since the load uploads the textures.
struct sizeCase_t {
    const char* name;
    float s0, s1, t0, t1;  // texture-space corners of a rectangle face
    int flags;
    uint8_t style;
    int width, height;
    bool made;
};

TEST(LightmapSize, FollowsTheLuxelGridOfTheFace) {
    // Luxels lie 16 texels apart and both ends of the range count. For 8 to 40 the grid runs from
    // floor(8 / 16) = 0 to ceil(40 / 16) = 3, so 4 luxels; for -8 to 8 it runs from -1 to 1, so 3.
    // At three bytes a luxel, 19 by 18 takes 1026 bytes and 18 by 18 takes 972, on either side of
    // the 1000 byte limit.
    const sizeCase_t cases[] = {
        {"64 by 32 texels", 0, 64, 0, 32, 0, 0, 5, 3, true},
        {"offset grid", 8, 40, -8, 8, 0, 0, 4, 3, true},
        {"19 by 18 luxels is over 1000 bytes", 0, 288, 0, 272, 0, 0, 19, 18, false},
        {"18 by 18 luxels fits", 0, 272, 0, 272, 0, 0, 18, 18, true},
        {"first style 255", 0, 64, 0, 32, 0, 255, 5, 3, false},
        {"special surface", 0, 64, 0, 32, 1, 0, 0, 0, false},
    };
    const std::string bytes = minimalBsp("");
    for (const sizeCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        bsp_file_t bsp(bytesOf(bytes), bytes.size());
        // A rectangle in the z = 0 plane whose x and y are s and t.
        bsp.vertexes = {{c.s0, c.t0, 0}, {c.s1, c.t0, 0}, {c.s1, c.t1, 0}, {c.s0, c.t1, 0}};
        // Edge 2 is stored from vertex 3 to vertex 2, against the walk around the face, so the
        // corners 0, 1, 2, 3 come out right only if the negative surfedge is honoured.
        bsp.edges = {{{0, 1}}, {{1, 2}}, {{3, 2}}, {{3, 0}}};
        bsp.surfedges = {0, 1, -2, 3};  // -2 walks edge 2 backwards: its second vertex
        bspTexinfo_t info{{1, 0, 0, 0}, {0, 1, 0, 0}, 0, c.flags};
        bsp.texinfo = {info};
        bspFace_t face{0, 0, 0, 4, 0, {c.style, 0, 0, 0}, 0};
        const faceExtents_t ext = computeFaceExtents(bsp, face);
        EXPECT_EQ(ext.lightmapWidth, c.width);
        EXPECT_EQ(ext.lightmapHeight, c.height);
        // Size and presence are separate answers: with first style 255 the extents are still 5 by
        // 3, yet no lightmap is made.
        EXPECT_EQ(faceHasLightmap(face, info, ext), c.made);
    }
}

TEST(LightmapGamma, BrightenRaisesEveryByteUpTo255) {
    struct brightenCase_t {
        std::vector<unsigned char> in;
        float level;
        std::vector<unsigned char> want;
    };
    // Each level adds 10 to a byte and the sum stops at 255: at level 8, 170 becomes 250 and 200
    // becomes 255 instead of wrapping round.
    const brightenCase_t cases[] = {
        {{200, 170, 0}, 8, {255, 250, 80}},
        {{1, 2, 3}, 0, {1, 2, 3}},
        {{250, 246, 245}, 1, {255, 255, 255}},
        {{10, 20, 30, 40}, 1, {20, 30, 40, 40}},  // the byte after the last triplet stays
    };
    for (const brightenCase_t& c : cases) {
        // brightenLightmap writes in place, so it gets a copy and the case stays as written.
        std::vector<unsigned char> bytes = c.in;
        brightenLightmap(bytes.data(), bytes.size(), c.level);
        EXPECT_EQ(bytes, c.want);
    }
}

// Level 0 of a texture as OpenGL holds it (mipmap building scales other sizes to powers of two).
std::vector<unsigned char> texturePixels(const glTexture_t& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // boundTexture is set along with the direct bind so that it keeps naming the texture OpenGL
    // really has bound.
    boundTexture = texture.name;
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> out(size_t(width) * size_t(height) * 3);
    // Rows must be packed without gaps: with the default alignment of 4, a row 5 texels wide would
    // take 16 bytes instead of 15 and the read would run past the end of out.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// n & (n - 1) clears the lowest set bit, so it leaves 0 for 16 but 16 for 18; the first test keeps
// 0 and negative sizes out.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(LightmapGamma, RebuildsFromTheFilesBytesEveryTime) {
    glTestContext gl;
    REQUIRE_GL(gl);
    globalConfig.colorBits = 32;  // full-precision lightmaps, so that read-back equals the bytes
    World w;
    loadWorldMap(w, "bv_arena", 0);
    // Every lightmap as uploaded; those of power-of-two sizes must equal the file's bytes raised by the level.
    auto snapshot = [&](int level) {
        std::vector<std::vector<unsigned char>> all;
        int exact = 0;
        for (const auto& face : w.faces) {
            if (!face->currentLightmap) {
                // An empty entry for a face without a lightmap keeps the snapshot's indexes equal
                // to the face indexes.
                all.emplace_back();
                continue;
            }
            all.push_back(texturePixels(*face->currentLightmap));
            if (!isPowerOfTwo(face->lightmapWidth) || !isPowerOfTwo(face->lightmapHeight)) continue;
            const size_t n = size_t(face->lightmapWidth) * face->lightmapHeight * 3;
            // The expected bytes are a copy, because brightening the file's lighting itself would
            // spoil the source for the next rebuild.
            std::vector<unsigned char> want(w.bsp->lighting.begin() + face->lightmapOffset,
                                            w.bsp->lighting.begin() + face->lightmapOffset + ptrdiff_t(n));
            brightenLightmap(want.data(), want.size(), float(level));
            EXPECT_EQ(all.back(), want) << "level " << level;
            ++exact;
        }
        // Without this the byte comparison could pass by never having run.
        EXPECT_GT(exact, 0);
        return all;
    };
    const auto atLoad = snapshot(0);
    w.applyGamma(8);
    const auto bright = snapshot(8);
    EXPECT_NE(bright, atLoad);
    // Brightening the previous result instead of the file's bytes would show here, as 100 would go
    // to 180 and then to 255, and the return to level 0 below could not win back clamped bytes.
    w.applyGamma(8);
    EXPECT_EQ(snapshot(8), bright) << "the same level twice gives the same lightmaps";
    w.applyGamma(0);
    EXPECT_EQ(snapshot(0), atLoad);
    for (const auto& face : w.faces) {
        if (face->texinfoFlags != 0) {
            EXPECT_EQ(face->currentLightmap, nullptr);
        }
    }
}

// The gamma level given to the load makes each lightmap once, the same as a load followed by the gamma.
TEST(LightmapGamma, LoadWithTheLevelEqualsLoadThenGamma) {
    glTestContext gl;
    REQUIRE_GL(gl);
    globalConfig.colorBits = 32;
    auto minFilter = [](const glTexture_t& texture) {
        glBindTexture(GL_TEXTURE_2D, texture.name);
        boundTexture = texture.name;
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    };
    for (const char* map : {"bv_arena", "bv_ctf", "bv_testbed"}) {
        for (int level : {0, 8}) {
            SCOPED_TRACE(std::string(map) + " level " + std::to_string(level));
            const std::string bsp = std::string("data/map/") + map + ".bsp";
            World twice, once;
            openWadFile((std::string("data/map/") + map + ".wad").c_str(), twice.wadFiles);
            openWadFile((std::string("data/map/") + map + ".wad").c_str(), once.wadFiles);
            twice.loadMap(bsp.c_str());
            twice.applyGamma(level);
            once.loadMap(bsp.c_str(), level);
            // The loop indexes both worlds with one counter, so a difference in size has to end
            // the test here.
            ASSERT_EQ(once.faces.size(), twice.faces.size());
            int lit = 0;
            for (size_t i = 0; i < once.faces.size(); ++i) {
                const mapFace_t& a = *once.faces[i];
                const mapFace_t& b = *twice.faces[i];
                ASSERT_EQ(a.currentLightmap == nullptr, b.currentLightmap == nullptr) << "face " << i;
                // This holds for unlit faces too, where both pointers are null.
                EXPECT_EQ(a.currentLightmap, a.lightmaps[0].get());
                EXPECT_EQ(a.styles[0], b.styles[0]);
                if (!a.currentLightmap) continue;
                ++lit;
                EXPECT_EQ(texturePixels(*a.currentLightmap), texturePixels(*b.currentLightmap)) << "face " << i;
                // The filter is compared as well as the pixels, since level 0 alone does not show
                // how the texture is sampled when it is drawn smaller.
                EXPECT_EQ(minFilter(*a.currentLightmap), minFilter(*b.currentLightmap)) << "face " << i;
            }
            EXPECT_GT(lit, 0);
        }
    }
}

}  // namespace
