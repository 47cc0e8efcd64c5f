// bsp_file_test.cpp - the project's maps read into bsp_file_t with the counts their files hold.
#include <gtest/gtest.h>

#include <cstring>

#include "core/exceptions.h"
#include "map/bsp_file.h"

namespace {

// Loads map files from disk and compares the size of each lump's vector with a table of expected
// counts, then looks at texture headers and at the error for a missing file. The rows of mapTable
// follow the field order given here, so a map that is rebuilt needs its row brought up to date.
// Paths are relative, so the tests have to run from the project's root folder.
struct mapCounts_t {
    const char* path;
    size_t planes, vertexes, nodes, texinfo, faces, leafs, marksurfaces, edges, surfedges, models, textures;
    size_t lighting, visibility;
};

const mapCounts_t mapTable[] = {
    {"data/map/bv_testbed.bsp", 211, 399, 101, 32, 310, 79, 381, 701, 1391, 9, 13, 119520, 115},
    {"data/map/bv_arena.bsp", 178, 384, 92, 16, 285, 64, 373, 673, 1336, 5, 6, 83049, 201},
    {"data/map/bv_ctf.bsp", 154, 337, 80, 16, 249, 52, 304, 575, 1148, 6, 6, 82179, 79},
    {"tests/fixtures/maps/bv_arena_embedded.bsp", 178, 384, 92, 16, 285, 64, 371, 673, 1336, 5, 6, 83085, 197},
};

TEST(BspFile, ProjectMapsReadWithTheirCounts) {
    for (const mapCounts_t& m : mapTable) {
        SCOPED_TRACE(m.path);
        bsp_file_t bsp(m.path);
        EXPECT_EQ(bsp.planes.size(), m.planes);
        EXPECT_EQ(bsp.vertexes.size(), m.vertexes);
        EXPECT_EQ(bsp.nodes.size(), m.nodes);
        EXPECT_EQ(bsp.texinfo.size(), m.texinfo);
        EXPECT_EQ(bsp.faces.size(), m.faces);
        EXPECT_EQ(bsp.leafs.size(), m.leafs);
        // rawLeafs runs parallel to leafs, with one record for each leaf.
        EXPECT_EQ(bsp.rawLeafs.size(), m.leafs);
        EXPECT_EQ(bsp.marksurfaces.size(), m.marksurfaces);
        EXPECT_EQ(bsp.edges.size(), m.edges);
        EXPECT_EQ(bsp.surfedges.size(), m.surfedges);
        EXPECT_EQ(bsp.models.size(), m.models);
        EXPECT_EQ(bsp.textureHeaders.size(), m.textures);
        EXPECT_EQ(bsp.lighting.size(), m.lighting);
        EXPECT_EQ(bsp.visibility.size(), m.visibility);
        // Asserted, not just expected, because entity 0 is read below.
        ASSERT_GT(bsp.num_entities, 0);
        EXPECT_EQ(size_t(bsp.num_entities), bsp.entities.size());
        EXPECT_STREQ(getEntityValue(bsp.entities[0], "classname"), "worldspawn");
    }
}

TEST(BspFile, EmbeddedMiptexHeadersKeepTheirNamesAndSizes) {
    bsp_file_t bsp("tests/fixtures/maps/bv_arena_embedded.bsp");
    ASSERT_EQ(bsp.textureHeaders.size(), 6u);
    EXPECT_STREQ(bsp.textureHeaders[0].name, "brick_wall");
    EXPECT_EQ(bsp.textureHeaders[0].width, 128u);
    // The pixels of an embedded texture follow its header directly: 16 bytes of name, two of size
    // and four offsets of 4 bytes each make 40.
    EXPECT_EQ(bsp.textureHeaders[0].mipOffsets[0], 40u);
}

TEST(BspFile, MissingFileIsRefused) {
    try {
        bsp_file_t bsp("data/map/no_such_map.bsp");
        // Reached only when the constructor accepts the path; an exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no exception";
    } catch (const basic_exception& e) {
        EXPECT_STREQ(e.what(), "bsp_file_t ctor: fopen failed");
    }
}

}  // namespace
