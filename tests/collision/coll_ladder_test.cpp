// coll_ladder_test.cpp - relations of whole-number boxes and the ladder test.
#include <gtest/gtest.h>

#include "map/coll_ladder.h"
#include "testbed_fixture.h"

namespace {

TEST(ClassifyRanges, OrdersItsTestsAsDocumented)
{
    struct Case {
        float aLow, aHigh, bLow, bHigh;
        int code;
    };
    const Case cases[] = {
        {10, 20, 0, 5, BOXES_DISJOINT},  {10, 20, 0, 10, BOXES_OVERLAP},
        {10, 20, 10, 20, BOXES_EQUAL},   {10, 20, 0, 30, BOX_A_IN_B},
        {10, 20, 10, 30, BOX_A_IN_B},    {0, 30, 10, 20, BOX_B_IN_A},
        {0, 30, 0, 20, BOX_B_IN_A},      {10, 20, 15, 25, BOXES_OVERLAP},
        {10, 20, 20, 25, BOXES_OVERLAP}, {10, 20, 5, 15, BOXES_OVERLAP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyRanges(c.aLow, c.aHigh, c.bLow, c.bHigh), c.code)
            << c.aLow << ".." << c.aHigh << " against " << c.bLow << ".." << c.bHigh;
}

TEST(ClassifyShortBoxes, CombinesTheAxes)
{
    struct Case {
        const char* name;
        int16_t aMins[3], aMaxs[3], bMins[3], bMaxs[3];
        int code;
    };
    // One axis apart makes the boxes disjoint even when the others match: on z, 0..10 against
    // 11..20 decides although x and y are equal. One partial axis likewise turns containment into
    // overlap.
    const Case cases[] = {
        {"identical", {0, 0, 0}, {10, 10, 10}, {0, 0, 0}, {10, 10, 10}, BOXES_EQUAL},
        {"A inside a large B", {10, 10, 10}, {20, 20, 20}, {0, 0, 0}, {100, 100, 100}, BOX_A_IN_B},
        {"B inside A", {0, 0, 0}, {100, 100, 100}, {10, 10, 10}, {20, 20, 20}, BOX_B_IN_A},
        {"partial on one axis, within on the others", {10, 10, -5}, {20, 20, 5}, {0, 0, 0}, {100, 100, 100},
         BOXES_OVERLAP},
        {"sharing one face", {0, 0, 0}, {10, 10, 10}, {10, 0, 0}, {20, 10, 10}, BOXES_OVERLAP},
        {"B above A on z", {0, 0, 0}, {10, 10, 10}, {0, 0, 11}, {10, 10, 20}, BOXES_DISJOINT},
        {"B below A on x", {0, 0, 0}, {10, 10, 10}, {-20, 0, 0}, {-1, 10, 10}, BOXES_DISJOINT},
        {"apart on every axis", {0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {30, 30, 30}, BOXES_DISJOINT},
    };
    // The arguments run bMins, aMaxs, aMins, bMaxs. All four are int16_t arrays, so the compiler
    // accepts a swapped order silently.
    for (const Case& c : cases)
        EXPECT_EQ(classifyShortBoxes(c.bMins, c.aMaxs, c.aMins, c.bMaxs), c.code) << c.name;
}

TEST(TouchesLadder, AMapWithoutLaddersAnswersFalse)
{
    World empty;
    EXPECT_FALSE(empty.touchesLadder(0, 0, 0));
    empty.ladderModels.push_back(1);  // no map loaded: no model to read
    EXPECT_FALSE(empty.touchesLadder(0, 0, 0));
}

TEST_F(OnTestbed, LadderNumbersTheFileDoesNotHoldAreNoLadders)
{
    const std::vector<int> saved = map->ladderModels;
    map->ladderModels = {-1, 9, 1000000};
    EXPECT_FALSE(map->touchesLadder(1132, 850, 30));
    // The bad numbers stay ahead of 1 in the list, so the search has to pass over them rather than
    // stop. The same point now answers true, which shows that the earlier false came from the
    // numbers and not from the place.
    map->ladderModels.push_back(1);
    EXPECT_TRUE(map->touchesLadder(1132, 850, 30));
    map->ladderModels = saved;
}

}  // namespace
