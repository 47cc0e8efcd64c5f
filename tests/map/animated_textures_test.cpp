// animated_textures_test.cpp - "+N~name" textures load every frame the archives hold, in a row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "gl_test_context.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

std::string frameName(int frame, const char* base) {
    char text[32];
    std::snprintf(text, sizeof text, "+%d~%s", frame, base);
    return text;
}

TEST(AnimatedTextures, EveryFrameFoundIsLoadedInARow) {
    glTestContext gl;
    REQUIRE_GL(gl);
    struct frameCase_t {
        int frames;  // the archive holds +0~lava to +(frames-1)~lava and nothing else
    };
    for (const frameCase_t c : {frameCase_t{8}, frameCase_t{6}, frameCase_t{1}, frameCase_t{0}}) {
        SCOPED_TRACE(c.frames);
        tempDir dir;
        std::vector<std::pair<std::string, std::string>> lumps;
        for (int i = 0; i < c.frames; ++i) {
            const std::string name = frameName(i, "LAVA");
            lumps.push_back({name, miptexLump(solid(name, 16, 16, uint8_t(i), 0, 0))});
        }
        const std::string wad = dir.file("lava.wad");
        writeBytes(wad, wadBytes(lumps));
        World w;
        openWadFile(wad.c_str(), w.wadFiles);
        w.loadMap("data/map/bv_testbed.bsp");
        const int first = w.findTexture("+0~lava");
        if (c.frames == 0) {
            EXPECT_EQ(first, -1);
            // With nothing found anywhere, every face shares one stand-in texture.
            EXPECT_EQ(w.textures.size(), 1u);
            continue;
        }
        ASSERT_GE(first, 0);
        ASSERT_LE(size_t(first + c.frames), w.textures.size());
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(w.textures[size_t(first + i)]->name, frameName(i, "lava"));
        EXPECT_EQ(w.findTexture(frameName(c.frames, "lava").c_str()), -1);
        // Faces named after any frame use the first frame loaded for their name.
        for (size_t i = 0; i < w.faces.size(); ++i) {
            const char* raw = w.bsp->textureHeaders[size_t(w.bsp->texinfo[size_t(w.bsp->faces[i].texinfo)].miptex)].name;
            if (std::string(raw, strnlen(raw, 16)) == "+0~lava") {
                EXPECT_EQ(w.faces[i]->texture, first);
            }
        }
    }
}

}  // namespace
