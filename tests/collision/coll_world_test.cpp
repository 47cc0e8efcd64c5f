// coll_world_test.cpp - the movement calls against a loaded map: the room test, the push out, calls
// without a map, face polygons, and no allocation per call once warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "graphics/chat_box.h"
#include "map/coll_grid.h"
#include "map/coll_world.h"
#include "testbed_fixture.h"

namespace {
// Allocations are counted just while this is set, because the replaced operators below serve the
// whole program. Both variables are constant-initialised, so an allocation made during start-up
// already finds them valid.
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions (the array forms call these).
void* operator new(std::size_t size)
{
    if (countAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null without having failed, so a request for zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms of delete must use free, because the memory comes from malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float standZ = 30.1f;

// Gathers the hulls of the one cell that holds p, for checks with hullContaining. It needs a
// loaded map and a point that has a cell, as both pointers are followed without a test.
hullList_t cellHulls(World& w, const vec3_t& p, int box)
{
    hullList_t hulls;
    for (const mapFace_t* face : *w.grid->cellAt(p.x, p.y, p.z))
        hulls.push_back(face->boxes[box]);
    return hulls;
}

TEST_F(OnTestbed, InBoxesFindsWallsAndPlayersButNotOpenSpace)
{
    EXPECT_FALSE(inBoxes(*map, {}, {500, 900, 100}));
    // The wall at x = 0 grows by the half width of 17, so x = 7 is 10 units inside. At z = 100 the
    // floor's hull, which ends at 30, plays no part.
    EXPECT_TRUE(inBoxes(*map, {}, {7, 900, 100})) << "10 units inside the wall's standing hull";
    EXPECT_TRUE(inBoxes(*map, {}, {500, 900, 20})) << "within the floor's standing hull";
    const playerBox_t other[] = {{{530, 900, 100}, 0}};
    // The player is 30 units away, less than the 34 of two half widths; from x = 450 below the
    // distance is 80.
    EXPECT_TRUE(inBoxes(*map, other, {500, 900, 100}));
    EXPECT_FALSE(inBoxes(*map, other, {450, 900, 100}));
}

TEST_F(OnTestbed, GetOutCollBoxPushesStandingOnceAndCrouchingUntilOut)
{
    // In the corner of the floor and the wall at x = 0: inside two hulls.
    const vec3_t corner{8, 900, 12};
    vec3_t out;
    getOutCollBox(*map, out, BOX_STANDING, corner);
    // A changed z shows that the single push was out of the floor, which leaves the point inside
    // the wall's hull.
    EXPECT_NE(out.z, corner.z);
    EXPECT_NE(hullContaining(cellHulls(*map, out, BOX_STANDING), {out.x, out.y, out.z}), nullptr)
        << "pushed out of one hull only";
    getOutCollBox(*map, out, BOX_CROUCHING, corner);
    EXPECT_EQ(hullContaining(cellHulls(*map, out, BOX_CROUCHING), {out.x, out.y, out.z}), nullptr);
    // Both pushes have taken place: half width 17 and crouching half height 19, each plus the gap
    // of 0.1.
    EXPECT_NEAR(out.x, 17.1f, 1e-3);
    EXPECT_NEAR(out.z, 19.1f, 1e-3);
    // Buried in the 30-degree ramp.
    getOutCollBox(*map, out, BOX_CROUCHING, {300, 300, 40});
    EXPECT_EQ(hullContaining(cellHulls(*map, out, BOX_CROUCHING), {out.x, out.y, out.z}), nullptr);
    EXPECT_GT(out.z, 40);
    // In the open, nothing moves.
    getOutCollBox(*map, out, BOX_STANDING, {500, 900, 100});
    EXPECT_EQ(out.z, 100);
}

TEST_F(OnTestbed, FacesWithoutTheirHullAreReportedAndSkipped)
{
    Cchat box(0, 0, 5, nullptr);
    map->messageBox = &box;
    // The floor under this point loses its hulls for a moment.
    const vec3_t above{500, 900, 20};
    mapFace_t* floor = nullptr;
    // Finds the face by its upward normal and by its standing hull containing the point, so the
    // test does not depend on the face's position in the map.
    for (mapFace_t* face : *map->grid->cellAt(above.x, above.y, above.z))
        if (face->boxes[BOX_STANDING]->sourceNormal.z == 1 && face->boxes[BOX_STANDING]->contains({500, 900, 20}))
            floor = face;
    ASSERT_NE(floor, nullptr);
    collBox_t* saved[3] = {floor->boxes[0], floor->boxes[1], floor->boxes[2]};
    floor->boxes[0] = floor->boxes[1] = nullptr;
    // The point is inside this floor's hull when the hull is present, so false shows that the face
    // was skipped.
    EXPECT_FALSE(inBoxes(*map, {}, above));
    vec3_t out;
    EXPECT_EQ(getOutCollBox(*map, out, BOX_CROUCHING, above).z, above.z);
    bool ceiling, stepped, ground;
    vec3_t target = above - vec3_t(0, 0, 10);
    collideWithBoxes(ceiling, stepped, *map, BOX_STANDING, ground, {}, above, target);
    EXPECT_FALSE(ground);
    for (int b = 0; b < 3; ++b)
        floor->boxes[b] = saved[b];
    // The box is a local variable, so the map must let go of it before the test ends.
    map->messageBox = nullptr;
    std::vector<std::string> texts;
    for (const chatLine_t& line : box.lines()) {
        texts.push_back(line.text);
        EXPECT_EQ(line.colour, CCHAT_WHITE);
    }
    // Comparing the whole list also fixes the count and the order: one message per call, in the
    // order of the three calls.
    EXPECT_EQ(texts, (std::vector<std::string>{"inBoxes: erreur lecture face", "getOutCollBox: erreur lecture face",
                                               "collideWithBoxes: erreur lecture face"}));
}

TEST(CollideWithoutMap, NothingBlocksAndNothingMoves)
{
    World empty;
    // The flags start as true so that the check below proves the call clears them.
    bool ceiling = true, stepped = true, ground = true;
    vec3_t target{10, 0, -5};
    EXPECT_FALSE(collideWithBoxes(ceiling, stepped, empty, BOX_STANDING, ground, {}, {0, 0, 0}, target));
    EXPECT_FALSE(ceiling || stepped || ground);
    EXPECT_EQ(target.x, 10);
    vec3_t out;
    getOutCollBox(empty, out, BOX_CROUCHING, {1, 2, 3});
    EXPECT_EQ(out.z, 3);
    EXPECT_FALSE(inBoxes(empty, {}, {1, 2, 3}));
    // Other players still block without a map.
    const playerBox_t other[] = {{{100, 0, 0}, 0}};
    // The player shapes belong to the World and not to the map file, so the stop is at 100 - 34.1
    // = 65.9 here too.
    target = {80, 0, 0};
    EXPECT_TRUE(collideWithBoxes(ceiling, stepped, empty, BOX_STANDING, ground, other, {0, 0, 0}, target));
    EXPECT_NEAR(target.x, 100 - 34.1f, 1e-3);
}

TEST(FaceToPolygon, RefusesShortFacesAndRangesOutsideTheVertexArray)
{
    // The array may already hold vertices, so the face is placed relative to the count before the
    // three are added.
    const int first = vertexArray.count;
    pushVertex(0, 0, 0);
    pushVertex(0, 10, 0);
    pushVertex(10, 10, 0);
    mapFace_t face;
    face.firstVertex = first;
    face.vertexCount = 3;
    EXPECT_EQ(faceToPolygon(face), (polygon_t{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
    struct Case {
        int firstVertex, vertexCount;
    };
    // Two vertices make no polygon. Starting at first + 1, three vertices would end one past the
    // last one pushed. The others begin before the array or run far beyond it.
    for (const Case& c : {Case{first, 2}, Case{first + 1, 3}, Case{-1, 3}, Case{first, 1 << 30}})
    {
        face.firstVertex = c.firstVertex;
        face.vertexCount = c.vertexCount;
        EXPECT_TRUE(faceToPolygon(face).empty()) << c.firstVertex << " " << c.vertexCount;
    }
}

TEST_F(OnTestbed, CollideWithBoxesAllocatesNothingOnceWarm)
{
    std::vector<playerBox_t> others;
    // Two rows of four, at y = 450 and y = 510. The mover starts at y = 480, 30 units from either
    // row and so within the 34-unit reach, which brings the players' hulls into play.
    for (int i = 0; i < 8; ++i)
        others.push_back({{float(700 + 60 * (i % 4)), float(450 + 60 * (i / 4)), standZ}, (unsigned char)(i % 2)});
    auto frameOfMoves = [&] {
        for (int step = 0; step < 40; ++step) {
            bool ceiling, stepped, ground;
            const vec3_t start{600 + 5.0f * step, 480, standZ};
            vec3_t target = start + vec3_t(6, 3, -10);
            collideWithBoxes(ceiling, stepped, *map, step % 2, ground, others, start, target);
            vec3_t out;
            getOutCollBox(*map, out, step % 2, target);
            inBoxes(*map, others, out + vec3_t(0, 0, 13));
        }
    };
    frameOfMoves();  // fills the pool
    // The counter is cleared before counting starts, and counting stops before the check, so that
    // the test framework's own allocations stay out. The second run repeats the same moves, so the
    // buffers have already grown to the size it needs.
    allocations = 0;
    countAllocations = true;
    frameOfMoves();
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
