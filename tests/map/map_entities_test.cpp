// map_entities_test.cpp - spawn and flag points with their fallbacks, and which brush entities become records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// A World holding a map made only of the given entity text (no faces, one empty model).
std::unique_ptr<World> worldWithEntities(const std::string& text) {
    auto w = std::make_unique<World>();
    const std::string bytes = minimalBsp(text);
    // Building the map from bytes and calling the two entity loaders directly bypasses loadMap, so
    // these tests run without a GL context.
    w->bsp = std::make_unique<bsp_file_t>(bytesOf(bytes), bytes.size());
    w->loadPointEntities();
    w->loadBrushEntities();
    return w;
}

std::string point(const vec3_t& p) {
    // The casts cut towards zero, so a coordinate of 10.75 would print as 10 and a lost fraction
    // does not show in these comparisons.
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " + std::to_string(int(p.z));
}

struct flagCase_t {
    const char* name;
    std::string text;
    bool hasFlags;
    std::string homeGign, homeTerro, captureGign, captureTerro;
};

TEST(MapEntities, FlagPointsFallBackOnSpawnsAndHomes) {
    // One home flag is enough for hasFlags, and it turns the spawn fallback off: in the fourth
    // case the missing flag_terro stays at 0 0 0. Without flag entities each home is the team's
    // first spawn, so 10 20 30 wins over 11 0 0, and the capture point ends up in the same place.
    const flagCase_t cases[] = {
        {"homes without capture points",
         "{ classname flag_gign origin \"1 2 3\" } { classname flag_terro origin \"4 5 6\" }", true, "1 2 3", "4 5 6",
         "1 2 3", "4 5 6"},
        {"no flag entities: first spawn of each team",
         "{ classname info_player_start origin \"10 20 30\" } { classname info_player_start origin \"11 0 0\" } "
         "{ classname info_player_deathmatch origin \"-7 8 9\" }",
         false, "10 20 30", "-7 8 9", "10 20 30", "-7 8 9"},
        {"all four given",
         "{ classname flag_gign origin \"1 1 1\" } { classname flag_terro origin \"2 2 2\" } "
         "{ classname flag_gign_rec origin \"3 3 3\" } { classname flag_terro_rec origin \"4 4 4\" }",
         true, "1 1 1", "2 2 2", "3 3 3", "4 4 4"},
        {"a capture point at x 0 counts as given when the other is not",
         "{ classname flag_gign origin \"1 1 1\" } { classname flag_gign_rec origin \"0 5 5\" } "
         "{ classname flag_terro_rec origin \"7 7 7\" }",
         true, "1 1 1", "0 0 0", "0 5 5", "7 7 7"},
        {"nothing at all", "{ classname worldspawn }", false, "0 0 0", "0 0 0", "0 0 0", "0 0 0"},
    };
    for (const flagCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = worldWithEntities(c.text);
        EXPECT_EQ(w->hasFlags, c.hasFlags);
        EXPECT_EQ(point(w->flagHomeGign), c.homeGign);
        EXPECT_EQ(point(w->flagHomeTerro), c.homeTerro);
        EXPECT_EQ(point(w->flagCaptureGign), c.captureGign);
        EXPECT_EQ(point(w->flagCaptureTerro), c.captureTerro);
    }
}

TEST(MapEntities, OriginsAndLadderModelsAsWritten) {
    auto w = worldWithEntities(
        "{ classname info_player_start origin \"10.75 20 30\" } "
        "{ classname info_player_start origin \"-1 2 3\" } "
        "{ classname spawn_deathmatch origin \"5 6\" } "
        "{ classname armoury_entity origin \"x 1 2\" } "
        "{ classname func_ladder model \"*3\" } { classname func_ladder model \"ladder\" }");
    ASSERT_EQ(w->spawnsGign.size(), 2u);
    // Origins are read as whole numbers: reading stops at the point in 10.75, so y and z are never
    // reached and stay 0. In the same way "5 6" lacks a z and "x 1 2" gives nothing at all.
    EXPECT_EQ(point(w->spawnsGign[0]), "10 0 0");
    EXPECT_EQ(point(w->spawnsGign[1]), "-1 2 3");
    EXPECT_EQ(point(w->spawnsFfa[0]), "5 6 0");
    EXPECT_EQ(point(w->armouryPoints[0]), "0 0 0");
    // The number after the star is the model; a name without one gives 0 but still adds an entry.
    EXPECT_EQ(w->ladderModels, (std::vector<int>{3, 0}));
}

// One entity's keys with the record expected from them; for list 0 the last two values are not
// looked at.
struct brushCase_t {
    std::string keys;
    int list;  // 0 none, 1 solid, 2 blended
    float renderamt;
    int rendermode;
};

TEST(MapEntities, BrushEntitiesBecomeSolidOrBlendedRecords) {
    // The rendermode picks the list: 2 and 5 give blended records, 0 and 4 solid ones. An amount
    // is scaled from 255, so 128 becomes about 0.502, and a missing one counts as 1. No record
    // comes from a func_door, from water without a model or from model *7 in a file with a single
    // model, while the unreadable model x still gives one.
    const brushCase_t cases[] = {
        {"classname func_wall model *0 rendermode 5 renderamt 128", 2, 128.0f / 255.0f, 5},
        {"classname func_wall model *0", 1, 1.0f, 0},
        {"classname func_water model *0 rendermode 2 renderamt 150", 2, 150.0f / 255.0f, 2},
        {"classname func_water skin -1", 0, 0, 0},
        {"classname func_water skin -1 model *0", 1, 1.0f, 0},
        {"classname func_door model *0", 0, 0, 0},
        {"classname func_illusionary model *0 rendermode 4", 1, 1.0f, 4},
        {"classname func_pushable model *7", 0, 0, 0},  // a model the file does not hold
        {"classname func_button model x", 1, 1.0f, 0},
    };
    for (const brushCase_t& c : cases) {
        SCOPED_TRACE(c.keys);
        auto w = worldWithEntities("{ " + c.keys + " }");
        const size_t solid = w->solidBrushEntities.size(), blended = w->blendedBrushEntities.size();
        EXPECT_EQ(solid, c.list == 1 ? 1u : 0u);
        EXPECT_EQ(blended, c.list == 2 ? 1u : 0u);
        // There is no record to compare, and indexing either empty list would be invalid.
        if (c.list == 0) continue;
        const brushEntity_t& e = c.list == 1 ? w->solidBrushEntities[0] : w->blendedBrushEntities[0];
        EXPECT_FLOAT_EQ(e.renderamt, c.renderamt);
        EXPECT_EQ(e.rendermode, c.rendermode);
    }
}

TEST(MapEntities, UnreadableRenderValuesKeepTheLastOnesRead) {
    auto w = worldWithEntities(
        "{ classname func_wall model *0 rendermode 5 renderamt 51 } "
        "{ classname func_wall model *0 rendermode x renderamt y }");
    // The second entity lands in the blended list because it took over rendermode 5; its amount is
    // the 51 / 255 = 0.2 read before.
    ASSERT_EQ(w->blendedBrushEntities.size(), 2u);
    EXPECT_EQ(w->blendedBrushEntities[1].rendermode, 5);
    EXPECT_FLOAT_EQ(w->blendedBrushEntities[1].renderamt, 0.2f);
}

TEST(MapEntities, UnreadableRendermodeTakesThePreviousEntitysEvenWhenItHadNone) {
    // The middle entity has no rendermode (0): the unreadable one after it takes 0, not the 5 read
    // before; the renderamt still takes the last one read.
    auto w = worldWithEntities(
        "{ classname func_wall model *0 rendermode 5 renderamt 51 } "
        "{ classname func_wall model *0 } "
        "{ classname func_wall model *0 rendermode x renderamt y }");
    ASSERT_EQ(w->blendedBrushEntities.size(), 1u);
    // The third entity is solid although its amount is 0.2, since the list depends on the
    // rendermode and not on the amount.
    ASSERT_EQ(w->solidBrushEntities.size(), 2u);
    EXPECT_EQ(w->solidBrushEntities[1].rendermode, 0);
    // The middle entity's missing renderamt does not reset the last one read; otherwise this would
    // be 1.
    EXPECT_FLOAT_EQ(w->solidBrushEntities[1].renderamt, 0.2f);
    // The first entity's unreadable rendermode is 0.
    auto first = worldWithEntities("{ classname func_wall model *0 rendermode x }");
    ASSERT_EQ(first->solidBrushEntities.size(), 1u);
    EXPECT_EQ(first->solidBrushEntities[0].rendermode, 0);
}

}  // namespace
