// flag_setup_test.cpp - the four flag objects set up from the loaded models and bv_ctf's places.
#include "core/flag.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"

namespace {

class FlagSetup : public EngineWindowSuite {};

TEST_F(FlagSetup, EachObjectTakesItsModelTeamHomeAndSkin) {
    loadWorldMap(world, "bv_ctf", e->config.gamma);
    // Left over from a game before: animation state and a carrier.
    e->flagModels[0].sequenceA = 3;
    e->flagModels[0].frameA = 7;
    e->flags[FLAG_GIGN].carrier = 5;
    e->setupFlags();
    struct row_t {
        int object, team;
        vec3_t home;
        int skin;
    } rows[] = {{FLAG_GIGN, TEAM_GIGN, world.flagHomeGign, 2},
                {FLAG_TERRO, TEAM_TERRO, world.flagHomeTerro, 1},
                {BASE_GIGN, TEAM_GIGN, world.flagCaptureGign, 1},
                {BASE_TERRO, TEAM_TERRO, world.flagCaptureTerro, 2}};
    for (const row_t& r : rows) {
        const AFlag& f = e->flags[r.object];
        EXPECT_TRUE(f.model.loaded()) << r.object;
        EXPECT_EQ(f.model.m_pstudiohdr, e->flagModels[r.object].m_pstudiohdr) << r.object;
        EXPECT_EQ(f.team, r.team) << r.object;
        EXPECT_FLOAT_EQ(f.home.x, r.home.x) << r.object;
        EXPECT_FLOAT_EQ(f.home.y, r.home.y) << r.object;
        EXPECT_EQ(f.model.sequenceA, 0) << r.object;
        EXPECT_EQ(f.model.frameA, 0) << r.object;
        const int families = f.model.textureHeader ? f.model.textureHeader->skinFamilies : 0;
        EXPECT_EQ(f.model.skinFamily, families > r.skin ? r.skin : 0) << r.object << " of " << families;
        EXPECT_GT(families, 2) << "the flag and base models have a skin per team";
    }
    EXPECT_FLOAT_EQ(world.flagHomeGign.x, -1000);
    EXPECT_FLOAT_EQ(world.flagCaptureTerro.y, 250);
    // Setting up keeps the carriers: the map's load sends the flags home afterwards.
    EXPECT_EQ(e->flags[FLAG_GIGN].carrier, 5);
    e->sendFlagsHome();
    EXPECT_EQ(e->flags[FLAG_GIGN].carrier, 0);
    EXPECT_FLOAT_EQ(e->flags[BASE_TERRO].position.x, world.flagCaptureTerro.x);
    e->flagModels[0].sequenceA = 0;
    e->flagModels[0].frameA = 0;
    world.unloadMap();
}

}  // namespace
