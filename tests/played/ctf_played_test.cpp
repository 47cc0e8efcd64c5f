// ctf_played_test.cpp - capture the flag on bv_ctf between three programs, played through X: team
// kills in a shared base (the third player changes sides for its turn, and back), then the players
// move, change weapon, throw, chat, call the radio and look at the scoreboard;
// the host then leaves, the oldest joiner hosts and the game goes on; every program quits by its menus
// with status 0 and a cerr.txt of its own lines only.
#include "lan_trio.h"

namespace {

using namespace lanTrio;

bool gign(const game_t& g) { return lastSpawn(const_cast<game_t&>(g).log()).x < 0; }

// The host's kick command typed in the game's chat: "kill", a separator, the player's number (from 1, in
// the order the players joined).
constexpr int KEY_K = KEY_SUICIDE, KEY_KP3 = 89;  // K types k while the chat is open
void kickByChat(game_t& g, int numberKey) { chat(g, {KEY_K, KEY_I, KEY_L, KEY_L, KEY_KP_DECIMAL, numberKey}); }

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

constexpr int KEY_TEAM_CHANGE = 72;  // F6

// The team key: the player changes sides (the game says so), dies for it and spawns in the other base.
void changeTeam(game_t& g) {
    const bool wasGign = gign(g);
    const size_t from = g.log().size();
    tap(g, KEY_TEAM_CHANGE);
    ASSERT_TRUE(g.waitFor([&] { return g.log().find("chat Changement d'\xe9quipe : vous \xeates maintenant", from) != std::string::npos; }))
        << g.log().substr(from);
    ASSERT_TRUE(respawnByFire(g, from).ok) << g.log().substr(from);
    EXPECT_NE(gign(g), wasGign) << g.log().substr(from);
}

// Team kills in the base two players share, and the third's turn once it has joined them: a kills b and
// b kills a; c changes sides, a kills c and c kills b; c goes back to its own side.
void teamKills(trio_t& t, game_t& a, game_t& b, game_t& c) {
    killAndRespawn(t, "bv_ctf", a, b);
    if (::testing::Test::HasFatalFailure()) return;
    killAndRespawn(t, "bv_ctf", b, a);
    if (::testing::Test::HasFatalFailure()) return;
    changeTeam(c);
    if (::testing::Test::HasFatalFailure()) return;
    killAndRespawn(t, "bv_ctf", a, c);
    if (::testing::Test::HasFatalFailure()) return;
    killAndRespawn(t, "bv_ctf", c, b);
    if (::testing::Test::HasFatalFailure()) return;
    changeTeam(c);
}

TEST_F(PlayedLanGame, CaptureTheFlagOnBvCtfIsPlayedByThreeAndSurvivesTheHostLeaving) {
    trio_t t;
    startTrio(t, "bv_ctf", 2, true);
    if (HasFatalFailure()) return;
    // Two of the three share a base, in sight of each other; team hits count in this game.
    game_t *a = nullptr, *b = nullptr, *c = nullptr;
    for (int i = 0; i < 3 && !a; ++i)
        for (int j = i + 1; j < 3 && !a; ++j)
            if (gign(*t.all[i]) == gign(*t.all[j])) a = t.all[i], b = t.all[j], c = t.all[3 - i - j];
    ASSERT_TRUE(a && b);
    teamKills(t, *a, *b, *c);
    if (HasFatalFailure()) return;

    for (game_t* g : t.all) moveAndChangeWeapons(*g);
    for (game_t* g : t.all) throwGrenade(*g);
    chatAccented(t, *t.first);
    radioCall(*a, b);
    scoreboard(*t.second);

    // Only the host's kick command acts: bid's, typed while bob hosts, is a chat line and nothing more.
    const std::string kicked = "chat bil s'est fait virer de la partie";
    kickByChat(*t.first, KEY_KP3);
    EXPECT_TRUE(t.second->waitLine("chat bid: kill.3")) << t.second->log();

    // The host leaves; the first joiner, and only it, becomes the host, and the two play on.
    quitByMenus(*t.host);
    for (game_t* g : {t.first.get(), t.second.get()})
        EXPECT_TRUE(g->waitLine("chat bob quitte le jeu")) << g->log();
    t.all[0] = nullptr;
    const std::string becameHost = "chat Tu es devenu le serveur\n";
    EXPECT_TRUE(t.first->waitLine("chat Tu es devenu le serveur")) << t.first->log();
    chatAccented(t, *t.second);
    chatAccented(t, *t.first);
    EXPECT_EQ(countOf(t.first->log(), becameHost), 1) << t.first->log();
    EXPECT_EQ(countOf(t.second->log(), becameHost), 0) << t.second->log();
    EXPECT_EQ(t.second->log().find(kicked), std::string::npos) << t.second->log();

    // As the host, bid kicks bil (now the second player in both games): both show it and bil's game
    // leaves for the LAN screen.
    const size_t before = t.second->log().size();
    kickByChat(*t.first, KEY_KP2);
    EXPECT_TRUE(t.first->waitLine(kicked)) << t.first->log();
    ASSERT_TRUE(t.second->waitLine(kicked)) << t.second->log();
    ASSERT_TRUE(t.second->waitFor([&] { return t.second->log().find("screen 990", before) != std::string::npos; }))
        << t.second->log().substr(before);
    EXPECT_TRUE(t.first->waitLine("chat bil quitte le jeu")) << t.first->log();
    quitFromLanScreen(*t.second);

    quitByMenus(*t.first);
    for (game_t* g : {t.host.get(), t.first.get(), t.second.get()}) expectCleanLog(*g);
}

}  // namespace
