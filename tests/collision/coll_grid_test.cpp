// coll_grid_test.cpp - the collision grid's lists against a brute-force overlap list, and its lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/exceptions.h"
#include "map/coll_grid.h"
#include "map/map_face.h"

namespace {

// Face records standing for the map's faces: the grid only keeps their addresses.
struct fakeFaces_t {
    std::vector<mapFace_t> faces = std::vector<mapFace_t>(1024);
    mapFace_t* operator[](size_t i) { return &faces[i]; }
};

gridFace_t boxFace(fakeFaces_t& ids, size_t id, vec3d_t lo, vec3d_t hi, bool collidable = true)
{
    return {ids[id], {lo, {hi.x, lo.y, lo.z}, hi, {lo.x, hi.y, hi.z}}, collidable};
}

// Every cell's list is exactly the collidable faces whose bounding box overlaps the cell grown by one
// cell size on every side, in face order; returns the number of entries listed.
long long expectBruteForceLists(const collGrid_t& grid, const std::vector<gridFace_t>& faces, const char* what)
{
    long long listed = 0;
    for (int i = 0; i < grid.cellCountX; ++i)
        for (int j = 0; j < grid.cellCountY; ++j)
            for (int k = 0; k < grid.cellCountZ; ++k) {
                const int index[3] = {i, j, k};
                faceList_t expected;
                for (const gridFace_t& face : faces) {
                    if (!face.collidable)
                        continue;
                    bool overlaps = true;
                    for (int a = 0; a < 3; ++a) {
                        double lo = face.points[0][a], hi = lo;
                        for (const vec3d_t& p : face.points) {
                            lo = std::min(lo, p[a]);
                            hi = std::max(hi, p[a]);
                        }
                        const double cellLo = grid.origin[a] + 100.0 * index[a] - 100;
                        const double cellHi = grid.origin[a] + 100.0 * (index[a] + 1) + 100;
                        overlaps = overlaps && lo <= cellHi && hi >= cellLo;
                    }
                    if (overlaps)
                        expected.push_back(face.face);
                }
                EXPECT_EQ(grid.cell(i, j, k), expected) << what << " cell " << i << " " << j << " " << k;
                if (::testing::Test::HasFailure())
                    return listed;
                listed += static_cast<long long>(expected.size());
            }
    return listed;
}

TEST(CollGrid, ListsEqualABruteForceOverlapList)
{
    static fakeFaces_t ids;
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 4; ++round) {
        std::vector<gridFace_t> faces;
        const int count = 150 + round * 100;
        for (int f = 0; f < count; ++f) {
            const vec3d_t centre{std::floor(unit(rng) * 1300) - 300, std::floor(unit(rng) * 900), std::floor(unit(rng) * 400)};
            gridFace_t face{ids[f], {}, unit(rng) > 0.15};
            const int points = 3 + f % 3;
            for (int p = 0; p < points; ++p)
                face.points.push_back(vec3dAdd(centre, {std::floor(unit(rng) * 240) - 120,
                                                        std::floor(unit(rng) * 240) - 120, std::floor(unit(rng) * 60)}));
            faces.push_back(face);
        }
        // Large faces too: a floor under the whole map, a wall across half of it.
        if (round >= 2) {
            faces.push_back(boxFace(ids, count, {-400, -100, -50}, {1100, 1000, -50}));
            faces.push_back(boxFace(ids, count + 1, {350, -100, 0}, {350, 1000, 460}));
        }
        const auto grid = buildCollGrid(faces, 100);
        ASSERT_TRUE(grid);
        const std::string what = "round " + std::to_string(round);
        EXPECT_GT(expectBruteForceLists(*grid, faces, what.c_str()), 0);
    }
}

// A face spanning the whole map puts itself in every cell, but the cells share its one list: the
// grid costs what its faces cost (a map face across the map made millions of lists).
TEST(CollGrid, FaceSpanningTheWholeMapIsOneListSharedByEveryCell)
{
    static fakeFaces_t ids;
    const std::vector<gridFace_t> across = {boxFace(ids, 0, {0, 0, 0}, {12700, 12700, 12700})};
    const auto grid = buildCollGrid(across, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cellCountX * grid->cellCountY * grid->cellCountZ, 128 * 128 * 128);
    EXPECT_LE(grid->lists.size(), 2u);
    EXPECT_EQ(*grid->cellAt(50, 50, 50), faceList_t{ids[0]});
    EXPECT_EQ(*grid->cellAt(12650, 6000, 12699), faceList_t{ids[0]});

    // With a small face and a wall the lists still follow the faces (a few where the wall and the
    // small face end), and stay exact.
    std::vector<gridFace_t> faces = {boxFace(ids, 0, {0, 0, 0}, {3000, 3000, 3000}),
                                     boxFace(ids, 1, {100, 100, 100}, {150, 150, 150}),
                                     boxFace(ids, 2, {2000, 0, 0}, {2000, 3000, 3000})};
    const auto mixed = buildCollGrid(faces, 100);
    ASSERT_TRUE(mixed);
    EXPECT_LT(mixed->lists.size() * 20, mixed->cellLists.size());
    expectBruteForceLists(*mixed, faces, "mixed");
}

TEST(CollGrid, CellCountsFollowTheMapExtent)
{
    static fakeFaces_t ids;
    const std::vector<gridFace_t> faces = {boxFace(ids, 0, {0, 0, 0}, {1000, 1000, 0}),
                                           boxFace(ids, 1, {0, 0, 300}, {1000, 1000, 300})};
    const auto grid = buildCollGrid(faces, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cellCountX, 11);
    EXPECT_EQ(grid->cellCountY, 11);
    EXPECT_EQ(grid->cellCountZ, 4);
}

TEST(CollGrid, FacesNearACellAreListedAndFarOnesAreNot)
{
    static fakeFaces_t ids;
    const std::vector<gridFace_t> faces = {
        boxFace(ids, 0, {0, 0, 0}, {100, 100, 0}),
        boxFace(ids, 1, {290, 0, 0}, {300, 100, 0}),    // 90 beyond the cell of x 100..200
        boxFace(ids, 2, {350, 0, 0}, {360, 100, 0}),    // 150 beyond it
        boxFace(ids, 3, {-500, -500, -200}, {800, 800, -200}, false),  // widens the grid only
    };
    const auto grid = buildCollGrid(faces, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->origin, (vec3d_t{-500, -500, -200}));
    EXPECT_EQ(grid->cellCountX, 14);
    // The cell of x 0..100 reaches -100..200 once grown.
    const faceList_t* c = grid->cellAt(50, 50, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, (faceList_t{ids[0]}));
    const faceList_t* d = grid->cellAt(150, 50, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, (faceList_t{ids[0], ids[1]}));
    for (int i = 0; i < grid->cellCountX; ++i)
        for (const mapFace_t* f : grid->cell(i, 5, 2))
            EXPECT_NE(f, ids[3]);
}

TEST(CollGrid, LookupsOutsideTheGridReturnTheLastInsideCell)
{
    static fakeFaces_t ids;
    const std::vector<gridFace_t> faces = {boxFace(ids, 0, {0, 0, 0}, {450, 250, 0}),
                                           boxFace(ids, 1, {0, 0, 200}, {10, 10, 200})};
    const auto grid = buildCollGrid(faces, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cellAt(9000, 0, 0), nullptr) << "before any inside lookup";
    EXPECT_EQ(grid->cellAt(-99.9f, -50, -1), &grid->cell(0, 0, 0)) << "within one cell below the origin";
    const faceList_t* inside = grid->cellAt(420, 240, 150);
    EXPECT_EQ(inside, &grid->cell(4, 2, 1));
    struct Case {
        float x, y, z;
    };
    const Case outside[] = {{-100, 0, 0}, {500, 0, 0}, {0, 300, 0}, {0, 0, 300}, {0, 0, -150}, {1e30f, 0, 0}};
    for (const Case& o : outside)
        EXPECT_EQ(grid->cellAt(o.x, o.y, o.z), inside) << o.x << " " << o.y << " " << o.z;
}

TEST(CollGrid, EmptyAndOversizedMaps)
{
    static fakeFaces_t ids;
    EXPECT_EQ(buildCollGrid({}, 100), nullptr);
    const std::vector<gridFace_t> noPoints = {{ids[0], {}, true}};
    EXPECT_EQ(buildCollGrid(noPoints, 100), nullptr);
    const std::vector<gridFace_t> huge = {boxFace(ids, 0, {-1e7, 0, 0}, {1e7, 10, 0})};
    EXPECT_THROW(buildCollGrid(huge, 100), basic_exception);
    const std::vector<gridFace_t> cube = {boxFace(ids, 0, {0, 0, 0}, {90000, 90000, 90000})};
    EXPECT_THROW(buildCollGrid(cube, 100), basic_exception);
}

}  // namespace
