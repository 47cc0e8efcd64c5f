// world_load_test.cpp - loading the project's maps into a World: faces, textures, lightmaps, visibility, entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/exceptions.h"
#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

struct loadedMap_t {
    const char* name;
    size_t faces, textures, spawnsGign, spawnsTerro, spawnsFfa, armoury, ladders, solid, blended;
    bool hasFlags;
    vec3_t homeGign, homeTerro, captureGign, captureTerro;
};

const loadedMap_t loadTable[] = {
    // testbed: lava has frames 0 to 2 in the archive, so three records for one name.
    {"bv_testbed", 310, 13, 3, 3, 3, 1, 1, 4, 2, true, {100, 500, 0}, {1950, 500, 0}, {150, 450, 0}, {1900, 450, 0}},
    // arena: no flag entities, so the homes are the first spawn of each team and the captures the homes.
    {"bv_arena", 285, 6, 4, 4, 6, 2, 1, 3, 0, false, {-600, -300, 36}, {600, -250, 36}, {-600, -300, 36},
     {600, -250, 36}},
    {"bv_ctf", 249, 6, 4, 4, 0, 0, 0, 2, 2, true, {-1000, 0, 32}, {1000, 0, 32}, {-1000, 250, 0}, {1000, 250, 0}},
};

void expectPoint(const vec3_t& got, const vec3_t& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

TEST(WorldLoad, ProjectMapsLoadWithTheirContents) {
    glTestContext gl;
    REQUIRE_GL(gl);
    applyFixedGlState();
    for (const loadedMap_t& m : loadTable) {
        SCOPED_TRACE(m.name);
        World w;
        loadWorldMap(w, m.name, 0);
        ASSERT_TRUE(w.bsp);
        EXPECT_EQ(w.faces.size(), m.faces);
        EXPECT_EQ(w.textures.size(), m.textures);
        EXPECT_EQ(w.textureBuckets.size(), w.textures.size());
        EXPECT_EQ(w.spawnsGign.size(), m.spawnsGign);
        EXPECT_EQ(w.spawnsTerro.size(), m.spawnsTerro);
        EXPECT_EQ(w.spawnsFfa.size(), m.spawnsFfa);
        EXPECT_EQ(w.armouryPoints.size(), m.armoury);
        EXPECT_EQ(w.ladderModels.size(), m.ladders);
        EXPECT_EQ(w.solidBrushEntities.size(), m.solid);
        EXPECT_EQ(w.blendedBrushEntities.size(), m.blended);
        EXPECT_EQ(w.hasFlags, m.hasFlags);
        expectPoint(w.flagHomeGign, m.homeGign);
        expectPoint(w.flagHomeTerro, m.homeTerro);
        expectPoint(w.flagCaptureGign, m.captureGign);
        expectPoint(w.flagCaptureTerro, m.captureTerro);

        // Every face of an ordinary surface with a light style has its lightmap; the others none.
        for (size_t i = 0; i < w.faces.size(); ++i) {
            const mapFace_t& f = *w.faces[i];
            const bspFace_t& raw = w.bsp->faces[i];
            const bool lit = f.texinfoFlags == 0 && raw.styles[0] != 255;
            ASSERT_EQ(f.currentLightmap != nullptr, lit) << "face " << i;
            ASSERT_GE(f.texture, 0);
            ASSERT_LT(f.texture, int(w.textures.size()));
            ASSERT_EQ(f.vertexCount, raw.numedges);
        }
        // One visibility list per leaf; every world leaf sees itself.
        ASSERT_EQ(w.visibleLeaves.size(), w.bsp->leafs.size());
        for (int leaf = 1; leaf <= w.bsp->models[0].visleafs; ++leaf) {
            const auto& list = w.visibleLeaves[size_t(leaf)];
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
            EXPECT_NE(std::find(list.begin(), list.end(), leaf), list.end()) << "leaf " << leaf;
        }
    }
}

TEST(WorldLoad, TestbedBrushEntitiesFollowTheirCollisionAndBlendingRules) {
    glTestContext gl;
    REQUIRE_GL(gl);
    World w;
    loadWorldMap(w, "bv_testbed", 0);
    // Brush models in file order: 1 ladder, 2 fence (func_wall), 3 glass (func_wall, mode 2),
    // 4 grate (func_illusionary, mode 4), 5 grate (mode 4.5), 6 door, 7 crate (func_pushable), 8 water.
    const bool collides[9] = {true, false, true, true, true, false, false, false, false};
    for (int model = 1; model <= 8; ++model) {
        const bspModel_t& m = w.bsp->models[size_t(model)];
        ASSERT_GT(m.numfaces, 0);
        for (int i = 0; i < m.numfaces; ++i)
            EXPECT_EQ(w.faces[size_t(m.firstface + i)]->collidable, collides[model]) << "model " << model;
    }
    EXPECT_EQ(w.ladderModels, std::vector<int>{1});
    std::set<int> solid, blended;
    for (const auto& e : w.solidBrushEntities) solid.insert(e.model);
    for (const auto& e : w.blendedBrushEntities) blended.insert(e.model);
    EXPECT_EQ(solid, (std::set<int>{2, 4, 5, 7}));
    EXPECT_EQ(blended, (std::set<int>{3, 8}));
    for (const auto& e : w.blendedBrushEntities) {
        EXPECT_FLOAT_EQ(e.renderamt, (e.model == 3 ? 100.0f : 150.0f) / 255.0f);
    }
    // The fence's origin is the centre of its model's bounds.
    for (const auto& e : w.solidBrushEntities)
        if (e.model == 2) {
            EXPECT_FLOAT_EQ(e.origin[0], 1002);
            EXPECT_FLOAT_EQ(e.origin[1], 100);
            EXPECT_FLOAT_EQ(e.origin[2], 60);
        }
    // Solid brush entities are linked to the leaf of their origin.
    for (const auto& e : w.solidBrushEntities) {
        const auto& list = w.bsp->leafs[size_t(w.leafAt(vec3_t(e.origin[0], e.origin[1], e.origin[2])))].solidEntities;
        EXPECT_NE(std::find(list.begin(), list.end(), &e), list.end()) << "model " << e.model;
    }
}

TEST(WorldLoad, TexturesAreLowerCaseFramedAndShaped) {
    glTestContext gl;
    REQUIRE_GL(gl);
    World w;
    loadWorldMap(w, "bv_testbed", 0);
    // Animated lava: the three frames the archive holds, in a row.
    const int lava = w.findTexture("+0~lava");
    ASSERT_GE(lava, 0);
    EXPECT_EQ(w.textures[size_t(lava) + 1]->name, "+1~lava");
    EXPECT_EQ(w.textures[size_t(lava) + 2]->name, "+2~lava");
    EXPECT_EQ(w.findTexture("+3~lava"), -1);
    // Primitives from the edge counts.
    for (size_t i = 0; i < w.faces.size(); ++i) {
        const int n = w.bsp->faces[i].numedges;
        const GLenum want = n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : GL_POLYGON;
        ASSERT_EQ(w.faces[i]->primitive, want);
    }
    // The oriented plane faces the front: for side 0 it is (normal, -dist).
    for (size_t i = 0; i < w.faces.size(); ++i) {
        const mapFace_t& f = *w.faces[i];
        const float sign = f.side ? -1.0f : 1.0f;
        ASSERT_FLOAT_EQ(f.orientedPlane[0], sign * f.planeNormal[0]);
        ASSERT_FLOAT_EQ(f.orientedPlane[3], -sign * f.planeDist);
    }
}

TEST(WorldLoad, EmbeddedMiptexMapTakesItsTexturesFromItsArchive) {
    glTestContext gl;
    REQUIRE_GL(gl);
    World w;
    openWadFile("tests/fixtures/maps/bv_arena_embedded.wad", w.wadFiles);
    w.loadMap("tests/fixtures/maps/bv_arena_embedded.bsp");
    EXPECT_EQ(w.faces.size(), 285u);
    EXPECT_EQ(w.textures.size(), 6u);
    EXPECT_GE(w.findTexture("brick_wall"), 0);
}

TEST(WorldLoad, SecondMapAppendsItsVerticesAfterTheFirst) {
    glTestContext gl;
    REQUIRE_GL(gl);
    World w;
    loadWorldMap(w, "bv_arena", 0);
    w.unloadMap();
    EXPECT_FALSE(w.bsp);
    EXPECT_TRUE(w.faces.empty());
    EXPECT_EQ(w.leafAt(vec3_t(0, 0, 0)), 0);
    const int before = vertexArray.count;
    loadWorldMap(w, "bv_ctf", 0);
    EXPECT_EQ(w.faces.front()->firstVertex, before);
    EXPECT_EQ(w.wadFiles.size(), 2u);
}

TEST(WorldLoad, RefusedNamesAndMissingFilesLeaveNoMap) {
    glTestContext gl;
    REQUIRE_GL(gl);
    World w;
    for (const char* name : {"../map/bv_arena", "/etc/passwd", "sub/bv_arena", "", "no_such_map"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(loadWorldMap(w, name, 0), basic_exception);
        EXPECT_FALSE(w.bsp);
    }
    // A WAD that opens with a BSP that does not: the map is refused and nothing stays loaded.
    openWadFile("data/map/bv_arena.wad", w.wadFiles);
    EXPECT_THROW(w.loadMap("data/map/no_such_map.bsp"), basic_exception);
    EXPECT_TRUE(w.faces.empty());
}

}  // namespace
