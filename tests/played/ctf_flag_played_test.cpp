// ctf_flag_played_test.cpp - capture the flag on bv_ctf between three programs, played through X: one
// player walks from its spawn to the other team's flag, takes it, carries it home and scores; every
// program shows the take and the score, the round starts again, and all quit by their menus with status
// 0 and a cerr.txt of their own lines only.
#include <iostream>

#include "flag_run.h"

namespace {

using namespace flagRun;

TEST_F(PlayedLanGame, AFlagIsTakenCarriedHomeAndScoredOnBvCtf) {
    trio_t t;
    startTrio(t, "bv_ctf", 2);
    if (HasFatalFailure()) return;
    // The host plays for the GIGN (the west base), the joiners for the TERRO: the team balance makes
    // each joiner a TERRO while the TERRO are fewer, counting the joiner itself as GIGN.
    game_t& runner = *t.host;
    ASSERT_LT(lastSpawn(runner.log()).x, 0) << runner.log();
    const runResult_t run = takeAndScore(t, runner, true);
    std::cout << "flag run:\n" << run.tries << std::flush;  // how many tries it takes, run after run
    ASSERT_GT(run.scoredAt, 0) << runner.log();
    const size_t (&from)[3] = run.from;
    for (int k = 0; k < 3; ++k) {
        game_t& g = *t.all[k];
        // Every program: the take, then the score, then the new round and a spawn in it.
        const auto after = [&](const std::string& lines, size_t at) {
            size_t found = std::string::npos;
            g.waitFor([&] { return (found = g.log().find(lines, at)) != std::string::npos; });
            return found;
        };
        const size_t taken = after(takenLines(runner), from[k]);
        ASSERT_NE(taken, std::string::npos) << g.log().substr(from[k]);
        const size_t scored = after(scoredLines(runner), taken);
        ASSERT_NE(scored, std::string::npos) << g.log().substr(from[k]);
        const size_t round = after("chat NOUVELLE PARTIE\n", scored);
        ASSERT_NE(round, std::string::npos) << g.log().substr(from[k]);
        EXPECT_TRUE(waitSpawn(g, round).ok) << g.log().substr(round);
    }

    for (game_t* g : t.all) quitByMenus(*g);
    for (game_t* g : t.all) expectCleanLog(*g);
}

}  // namespace
