// testbed_walk_test.cpp - a player walking, jumping and crouching through bv_testbed: steps, ramps,
// ceilings, a crawl space, a ladder, brush entities that block or not, and another player.
#include <gtest/gtest.h>

#include <algorithm>

#include "map/coll_grid.h"
#include "map_walker.h"
#include "testbed_fixture.h"

namespace {

// The floor's top is z = 0, so a standing player rests at 30.1 and a crouching one at 19.1.
constexpr float standZ = 30.1f, crouchZ = 19.1f;


TEST_F(OnTestbed, MapHullsAndGridAreBuiltAtLoad)
{
    ASSERT_NE(map->grid, nullptr);
    for (const auto& face : map->faces)
        for (collBox_t* hull : face->boxes)
            ASSERT_NE(hull, nullptr);
    // The interior runs 0..2048 x 0..1024 x 0..384 inside 16-unit walls.
    EXPECT_EQ(map->grid->cellCountX, 21);
    EXPECT_EQ(map->grid->cellCountY, 11);
    EXPECT_EQ(map->grid->cellCountZ, 4);  // the compiled map keeps only the faces seen from inside
}

TEST_F(OnTestbed, GridListsEqualTheFacesOverlappingEachGrownCell)
{
    const collGrid_t& g = *map->grid;
    for (int i = 0; i < g.cellCountX; ++i)
        for (int j = 0; j < g.cellCountY; ++j)
            for (int k = 0; k < g.cellCountZ; ++k) {
                const int index[3] = {i, j, k};
                faceList_t expected;
                for (const auto& face : map->faces) {
                    const polygon_t points = faceToPolygon(*face);
                    bool overlaps = face->collidable && !points.empty();
                    for (int a = 0; a < 3 && overlaps; ++a) {
                        double lo = points[0][a], hi = lo;
                        for (const vec3d_t& p : points) {
                            lo = std::min(lo, p[a]);
                            hi = std::max(hi, p[a]);
                        }
                        overlaps = lo <= g.origin[a] + 100.0 * (index[a] + 1) + 100 && hi >= g.origin[a] + 100.0 * index[a] - 100;
                    }
                    if (overlaps)
                        expected.push_back(face.get());
                }
                ASSERT_EQ(g.cell(i, j, k), expected) << i << " " << j << " " << k;
            }
}

TEST_F(OnTestbed, StandingStillRestsOnTheFloor)
{
    mapWalker w(*map, {100, 900, 40});
    w.walk(0, 0, 30);
    EXPECT_TRUE(w.onGround);
    EXPECT_NEAR(w.position.z, standZ, 1e-3);
    EXPECT_FALSE(inBoxes(*map, {}, w.position));
}

TEST_F(OnTestbed, FifteenUnitStepIsClimbedAndTwentyFiveStops)
{
    mapWalker w(*map, {100, 100, standZ});
    w.walk(1, 0, 40);  // up to the first step's face at x = 200
    EXPECT_TRUE(w.everStepped);
    w.walk(1, 0, 120);
    EXPECT_NEAR(w.position.z, 15 + standZ, 0.05) << "on the 15-unit step";
    EXPECT_NEAR(w.position.x, 400 - 17.1f, 0.01) << "against the 25-unit step";
}

TEST_F(OnTestbed, ThirtyDegreeRampIsWalkedUpAndSixtyFiveIsNot)
{
    mapWalker gentle(*map, {150, 300, standZ});
    gentle.walk(1, 0, 100);
    EXPECT_GT(gentle.position.x, 456) << "past the ramp's top edge";
    EXPECT_NEAR(gentle.position.z, 148 + standZ, 0.05) << "on the block behind the ramp";

    mapWalker steep(*map, {650, 300, standZ});
    steep.walk(1, 0, 100);
    EXPECT_LT(steep.position.x, 720);
    EXPECT_LT(steep.position.z, 70);
    EXPECT_FALSE(steep.everStepped);
}

TEST_F(OnTestbed, JumpUnderSteepUndersideHitsTheCeilingAndUnderShallowOneSlides)
{
    // The controls' jump: 264 units per second against 784 of gravity, a peak 44 units up.
    mapWalker steep(*map, {280, 500, standZ});
    steep.jump(264);
    for (int i = 0; i < 60 && !steep.everHitCeiling; ++i)
        steep.frame(0, 0);
    EXPECT_TRUE(steep.everHitCeiling) << "underside normal z -0.6";

    // Under the shallow one's middle: nearer its low edge the box would meet the edge's bottom face first.
    mapWalker shallow(*map, {540, 500, standZ});
    shallow.jump(264);
    for (int i = 0; i < 60; ++i)
        shallow.frame(0, 0);
    EXPECT_FALSE(shallow.everHitCeiling) << "underside normal z -0.4";
    EXPECT_LT(shallow.position.x, 539) << "slid along the underside";
    EXPECT_NEAR(shallow.position.z, standZ, 0.05) << "landed again";
}

TEST_F(OnTestbed, CrawlSpaceTakesTheCrouchingBoxOnly)
{
    mapWalker standing(*map, {100, 700, standZ});
    standing.walk(1, 0, 40);
    EXPECT_NEAR(standing.position.x, 200 - 17.1f, 0.01);

    mapWalker crouching(*map, {100, 700, crouchZ}, BOX_CROUCHING);
    crouching.walk(1, 0, 60);
    EXPECT_GT(crouching.position.x, 300);
    EXPECT_NEAR(crouching.position.z, crouchZ, 0.05);

    // Standing up asks for room 13 units higher. At a crouching centre the floor's standing hull already
    // holds the point, in the open as under the ceiling.
    EXPECT_TRUE(inBoxes(*map, {}, crouching.position + vec3_t(0, 0, 13)));
    EXPECT_TRUE(inBoxes(*map, {}, {100, 900, crouchZ}));
    EXPECT_FALSE(inBoxes(*map, {}, {100, 900, crouchZ + 13}));
}

TEST_F(OnTestbed, LadderIsTouchedInFrontOfItOnly)
{
    // The ladder stands at x 1100..1164, y 868..900, before the ledge at y 900.
    struct Case {
        vec3_t at;
        bool touches;
    };
    const Case cases[] = {
        {{1132, 850, standZ}, true},  {{1132, 838, standZ}, true},  {{1132, 800, standZ}, false},
        {{1060, 850, standZ}, false}, {{1132, 850, 250}, false},    {{1132, 850, 240}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map->touchesLadder(c.at.x, c.at.y, c.at.z), c.touches) << c.at.x << " " << c.at.y << " " << c.at.z;
}

TEST_F(OnTestbed, SolidBrushEntitiesBlockAndOthersDoNot)
{
    // Walls 4 units thick at x = 1000 (fence), 1100 (glass), 1200 (grate, mode 4), 1300 (grate, mode 4.5),
    // 1400 (door), across y 50..150.
    struct Case {
        const char* name;
        float from;
        float stopsAt;  // where a blocking wall holds the player, or where the free walk ends
    };
    const Case cases[] = {
        {"fence", 950, 1000 - 17.1f},       {"glass", 1050, 1100 - 17.1f}, {"grate, mode 4", 1150, 1200 - 17.1f},
        {"grate, mode 4.5", 1250, 1250 + 80}, {"door", 1350, 1350 + 80},
    };
    for (const Case& c : cases) {
        mapWalker w(*map, {c.from, 100, standZ});
        w.walk(1, 0, 20);  // 80 units
        EXPECT_NEAR(w.position.x, c.stopsAt, 0.01) << c.name;
    }
}

TEST_F(OnTestbed, TwoPlayersDoNotPassThroughEachOther)
{
    for (unsigned char crouching : {0, 1}) {
        mapWalker w(*map, {600, 500, standZ});
        w.others.push_back({{700, 500, crouching ? crouchZ : standZ}, crouching});
        w.walk(1, 0, 60);
        EXPECT_NEAR(w.position.x, 700 - 34.1f, 0.01) << int(crouching);
        w.walk(1, 0.3f, 60);  // sidestepping slides round the prism
        EXPECT_GT(std::hypot(w.position.x - 700, w.position.y - 500), 34) << int(crouching);
    }
}

}  // namespace
