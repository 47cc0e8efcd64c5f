// load_map_test.cpp - a game's map load: the world, the four flag objects set up at their homes, the round
// and both scores reset; and the tournament screens, which lead to a tournament's game list.
#include "core/flag.h"
#include "core/teams.h"
#include "map/world.h"
#include "menu_fixture.h"

namespace {

// Compares points exactly, since loading should copy a flag's place and not compute it. The first
// tests dirty the game's flags, scores and round, load a map and check what was reset and what was
// kept, with the result depending on modeCtf. The tournament tests fill the list by hand and drive
// the screens with enter, frame and click. The tests put back what they change in the shared
// state, such as the loaded map.
bool same(const vec3_t& a, const vec3_t& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

class LoadMap : public MenuFrames {};

TEST_F(LoadMap, CaptureTheFlagMapPutsEveryFlagHomeAndStartsTheRoundAfresh) {
    e->modeCtf = true;
    // Values no reset would produce, so a flag that loadMap skips is noticed.
    for (AFlag& f : e->flags) f.carrier = 9, f.position = vec3_t(1, 2, 3);
    e->scoreGign = 3, e->scoreTerro = 4;
    e->roundPhase = 2, e->roundElapsed = 40, e->roundStart = 1234;
    e->loadMap("bv_ctf");
    ASSERT_TRUE(world.bsp);
    EXPECT_TRUE(said("load map"));
    struct row_t {
        int team;
        vec3_t home;
        bool carrierCleared;
    };
    // Filled after loadMap, because the expected places are read from the world it has just
    // loaded. Flags 0 and 1 stand at the teams' homes, 2 and 3 at their capture points; the
    // carrier is checked for the first two only.
    const row_t rows[] = {
        {TEAM_GIGN, world.flagHomeGign, true},
        {TEAM_TERRO, world.flagHomeTerro, true},
        {TEAM_GIGN, world.flagCaptureGign, false},
        {TEAM_TERRO, world.flagCaptureTerro, false},
    };
    for (int i = 0; i < 4; ++i) {
        const AFlag& f = e->flags[i];
        EXPECT_EQ(f.team, rows[i].team) << "flag " << i;
        EXPECT_TRUE(same(f.home, rows[i].home)) << "flag " << i;
        EXPECT_TRUE(same(f.position, f.home)) << "flag " << i;
        if (rows[i].carrierCleared) EXPECT_EQ(f.carrier, 0) << "flag " << i;
        // Compares only whether the two models are loaded, so the check holds with or without
        // model files.
        EXPECT_EQ(f.model.loaded(), e->flagModels[i].loaded()) << "flag " << i;
    }
    // If both homes were left at the same default point, the comparisons above could pass without
    // any flag places having been read.
    EXPECT_FALSE(same(world.flagHomeGign, world.flagHomeTerro));  // the map's own flag places
    EXPECT_EQ(e->scoreGign + e->scoreTerro, 0);
    EXPECT_EQ(e->roundPhase, 0);
    EXPECT_EQ(e->roundElapsed, 0);
    EXPECT_EQ(e->roundStart, 0u);
    world.unloadMap();
    e->modeCtf = false;
}

TEST_F(LoadMap, OutsideCaptureTheFlagTheFlagsStayWhereTheyWere) {
    for (AFlag& f : e->flags) f.position = vec3_t(1, 2, 3);
    e->scoreGign = 2;
    e->loadMap("bv_ctf");
    EXPECT_TRUE(same(e->flags[0].position, vec3_t(1, 2, 3)));
    // The home is taken from the map even in this mode; only the move of the flag to it depends on
    // modeCtf.
    EXPECT_TRUE(same(e->flags[0].home, world.flagHomeGign));
    EXPECT_EQ(e->scoreGign, 0);
    world.unloadMap();
}

TEST_F(LoadMap, MapNameThatIsNotAPlainFileNameIsRefused) {
    EXPECT_FALSE(e->loadMapReported("../map/bv_ctf"));
    // Relies on the tests before it having unloaded their map.
    EXPECT_FALSE(world.bsp);
}

class TournamentScreens : public MenuFrames {
protected:
    void listThree() {
        e->tournaments.clear();
        for (int i = 0; i < 3; ++i) {
            tournament_t t;
            // Ids 40 to 42 and rounds 1 to 3 differ from the list index, so a screen that took the
            // index for the key would fail: index 2 must give key 42.
            t.id = 40 + i, t.round = i + 1, t.timeout = 125;
            std::snprintf(t.map, sizeof t.map, "bv_ctf");
            e->tournaments.push_back(t);
        }
        e->tournamentIndex = 0;
    }
};

TEST_F(TournamentScreens, ListShowsOneTournamentAtATimeAndTakesItsKeyAndRound) {
    listThree();
    // Both settings start as the opposite of what the list screen must choose, so the checks after
    // the frame prove that it set them.
    e->modeCtf = true;
    e->damageMode = DAMAGE_NORMAL;
    enter(351);
    frame();
    EXPECT_EQ(e->tournamentKey, 40);
    EXPECT_EQ(e->tournamentRound, 1);
    EXPECT_FALSE(e->modeCtf);
    EXPECT_EQ(e->damageMode, DAMAGE_FRIENDLY);
    // The first entry has nothing before it, and after two clicks the last has nothing after it,
    // so the matching button is hidden at each end.
    EXPECT_FALSE(e->buttons[btnTournamentPrev]->visible);
    click(btnTournamentNext);
    click(btnTournamentNext);
    frame();
    EXPECT_EQ(e->tournamentIndex, 2);
    EXPECT_EQ(e->tournamentKey, 42);
    EXPECT_FALSE(e->buttons[btnTournamentNext]->visible);
    click(btnTournamentPrev);
    EXPECT_EQ(e->tournamentIndex, 1);
    // Back to the lobby, which forgets the tournament.
    click(btnTournamentBack);
    EXPECT_EQ(e->screenState.load(), 0);
    // The click already switches the screen; the chosen key, index and round are checked once the
    // lobby has had a frame.
    frame();
    EXPECT_EQ(e->tournamentKey + e->tournamentIndex + e->tournamentRound, 0);
    e->tournaments.clear();
}

TEST_F(TournamentScreens, EmptyListSaysSo) {
    e->tournaments.clear();
    enter(351);
    frames(2);
    EXPECT_STREQ(panel(pnlStatus).text, "pas de tournois programme*allez sur le site de BV*pour vous inscrire");
    // With no tournament to choose, the button for its teams must be hidden while the status panel
    // shows the message.
    EXPECT_FALSE(e->buttons[btnTournamentTeams]->visible);
    EXPECT_TRUE(panel(pnlStatus).visible);
}

TEST_F(TournamentScreens, LobbyShowsTheTournamentsButton) {
    enter(0);
    frame();
    click(btnTournaments);
    // The lobby button leads to state 350, not straight to the list at 351 that the tests above
    // enter directly.
    EXPECT_EQ(e->screenState.load(), 350);
}

}  // namespace
