// ctf_played_test.cpp - capture the flag on bv_ctf between three programs, played through X: the
// players move, change weapon, throw, chat, call the radio, look at the scoreboard and kill each other;
// the host then leaves, the oldest joiner hosts and the game goes on; every program quits by its menus
// with status 0 and a cerr.txt of its own lines only.
#include "lan_trio.h"

namespace {

using namespace lanTrio;

bool gign(const game_t& g) { return lastSpawn(const_cast<game_t&>(g).log()).x < 0; }

// Disabled until it holds: the team kill by spawn-line aim lands about one run in three, and the way
// back to the menus by Escape and the back buttons does not reach the LAN screen (see quitByMenus).
TEST_F(PlayedLanGame, DISABLED_CaptureTheFlagOnBvCtfIsPlayedByThreeAndSurvivesTheHostLeaving) {
    trio_t t;
    startTrio(t, "bv_ctf", 2, true);
    if (HasFatalFailure()) return;
    // Two of the three share a base, in sight of each other; team hits count in this game.
    game_t *a = nullptr, *b = nullptr;
    for (int i = 0; i < 3 && !a; ++i)
        for (int j = i + 1; j < 3 && !a; ++j)
            if (gign(*t.all[i]) == gign(*t.all[j])) a = t.all[i], b = t.all[j];
    ASSERT_TRUE(a && b);
    killAndRespawn(t, *a, *b);
    if (HasFatalFailure()) return;

    for (game_t* g : t.all) moveAndChangeWeapons(*g);
    chatAccented(t, *t.first);
    radioCall(*a, b);
    scoreboard(*t.second);

    // The host leaves; the first joiner hosts and the two play on.
    quitByMenus(*t.host);
    for (game_t* g : {t.first.get(), t.second.get()})
        EXPECT_TRUE(g->waitLine("chat bob quitte le jeu")) << g->log();
    t.all[0] = nullptr;
    chatAccented(t, *t.second);
    chatAccented(t, *t.first);

    quitByMenus(*t.second);
    quitByMenus(*t.first);
    for (game_t* g : {t.host.get(), t.first.get(), t.second.get()}) expectCleanLog(*g);
}

}  // namespace
