// menu_program_test.cpp - the program under Xvfb driven through X with the mouse and the keyboard: the
// home screen, and a LAN game between two processes on 127.0.0.1 created and joined through the menus.
// Each program writes its screen changes and its status panel's texts to its cerr.txt; the test waits
// for those lines. Screenshots go to the build tree's test-artefacts/menus folder.
#include <sys/wait.h>

#include "menu_driver.h"
#include "netgame/loopback_game.h"
#include "private_display.h"

namespace {

using namespace menuDriver;

class MenuProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
    }
    privateDisplay x;
};

TEST_F(MenuProgram, HomeScreenShowsTitleAndItsQuitSpotEndsWithStatusZero) {
    game_t g("home", 0);
    ASSERT_TRUE(g.ok) << "no window";
    ASSERT_TRUE(g.waitLine("screen 1100", 30000)) << g.log();
    // The buttons show from the home screen's second frame: btnLan's picture lights its place.
    EXPECT_TRUE(waitFor([&] { return g.lit(LAN_X + 96, LAN_Y - 30); })) << "no LAN button";
    g.screenshot("home");
    g.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(g.program->waitForExit(30000)) << g.log();
    ASSERT_TRUE(WIFEXITED(g.program->status));
    EXPECT_EQ(WEXITSTATUS(g.program->status), 0);
}

// A public LAN game: joined, left from the joined screen, joined again, then played by both.
void playPublicLanGame() {
    game_t host("host", 0);
    ASSERT_TRUE(host.ok) << "no host window";
    hostCtfGame(host);
    if (::testing::Test::HasFatalFailure()) return;

    game_t joiner("joiner", WIDTH);
    ASSERT_TRUE(joiner.ok) << "no joiner window";
    enterLan(joiner, {KEY_B, KEY_I, KEY_D});
    if (::testing::Test::HasFatalFailure()) return;
    searchAndClick(joiner);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(joiner.waitLine("screen 64")) << joiner.log();
    EXPECT_TRUE(joiner.logHas("map bv_ctf loaded")) << joiner.log();
    ASSERT_TRUE(joiner.waitLine("status Map Serveur: bv_ctf*Joueurs :2")) << joiner.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 2")) << host.log();
    host.screenshot("hosting-two");
    joiner.screenshot("joined");

    // The joiner leaves from its screen: the host counts one again, and a second join works.
    joiner.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 1")) << host.log();
    ASSERT_TRUE(waitFor([&] { return joiner.log().rfind("screen 990") > joiner.log().rfind("screen 64"); }))
        << joiner.log();
    const size_t left = joiner.log().size();
    joiner.clickButton(LAN_JOIN_X, LAN_JOIN_Y);
    ASSERT_TRUE(waitFor([&] { return joiner.log().find("\nsession bob", left) != std::string::npos; }))
        << joiner.log();
    clickSessionRow(joiner);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return joiner.log().find("screen 64", left) != std::string::npos; })) << joiner.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 2")) << host.log();
    EXPECT_FALSE(joiner.logHas("dplay Initialize error"));

    host.clickButton(START_X, START_Y);
    joiner.clickButton(START_X, START_Y);
    EXPECT_TRUE(host.waitLine("menus off")) << host.log();
    EXPECT_TRUE(joiner.waitLine("menus off")) << joiner.log();
    host.screenshot("playing");
    joiner.screenshot("playing");
}

// A private LAN game: a wrong password is refused back to the LAN screen, the right one joins; the
// host then leaves and the joiner takes the game over.
void joinPrivateLanGame() {
    game_t host("private-host", 0);
    ASSERT_TRUE(host.ok) << "no host window";
    hostCtfGame(host, {KEY_T, KEY_O, KEY_T, KEY_O});
    if (::testing::Test::HasFatalFailure()) return;

    game_t joiner("private-joiner", WIDTH);
    ASSERT_TRUE(joiner.ok) << "no joiner window";
    enterLan(joiner, {KEY_B, KEY_I, KEY_D});
    if (::testing::Test::HasFatalFailure()) return;
    searchAndClick(joiner, {KEY_T, KEY_I, KEY_T, KEY_I});
    if (::testing::Test::HasFatalFailure()) return;
    // Refused: back to the LAN screen, where a second join works.
    ASSERT_TRUE(waitFor([&] {
        const std::string log = joiner.log();
        return log.rfind("screen 990") != std::string::npos && log.rfind("screen 990") > log.find("screen 110");
    })) << joiner.log();
    EXPECT_FALSE(joiner.logHas("screen 64")) << joiner.log();
    const size_t refused = joiner.log().size();
    joiner.clickButton(LAN_JOIN_X, LAN_JOIN_Y);
    ASSERT_TRUE(waitFor([&] { return joiner.log().find("\nsession bob", refused) != std::string::npos; }))
        << joiner.log();
    joiner.erase(4);
    joiner.keys({KEY_T, KEY_O, KEY_T, KEY_O});
    clickSessionRow(joiner);
    ASSERT_TRUE(joiner.waitLine("screen 64")) << joiner.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 2")) << host.log();
    // The host ends its game: the joiner hosts it now, alone, and can still start playing.
    host.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(waitFor([&] { return host.log().rfind("screen 990") > host.log().rfind("screen 51"); })) << host.log();
    ASSERT_TRUE(joiner.waitLine("screen 51")) << joiner.log();
    ASSERT_TRUE(joiner.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 1")) << joiner.log();
    joiner.screenshot("host-now");
    joiner.clickButton(START_X, START_Y);
    EXPECT_TRUE(joiner.waitLine("menus off")) << joiner.log();
}

// Both programs take a free session port of the test's (the host hosts on it, the joiner looks there
// for the typed address), so that no other test's game answers.
TEST_F(MenuProgram, LanGamesAreCreatedOnOneProgramAndJoinedFromAnotherByAddress) {
    ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    playPublicLanGame();
    if (HasFatalFailure()) return;
    ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    joinPrivateLanGame();
}

// In a LAN game between two programs: the numeric pad's + held past 8 and then - step the gamma and
// rewrite the host's data/config.ini.
TEST_F(MenuProgram, GammaKeysHeldInAGameRewriteTheConfiguration) {
    ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    game_t host("controls-host", 0);
    ASSERT_TRUE(host.ok) << "no host window";
    hostCtfGame(host);
    if (HasFatalFailure()) return;
    game_t joiner("controls-joiner", WIDTH);
    ASSERT_TRUE(joiner.ok) << "no joiner window";
    enterLan(joiner, {KEY_B, KEY_I, KEY_D});
    if (HasFatalFailure()) return;
    searchAndClick(joiner);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(joiner.waitLine("screen 64")) << joiner.log();
    const size_t joined = joiner.log().size();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 2")) << host.log();
    host.clickButton(START_X, START_Y);
    ASSERT_TRUE(host.waitLine("menus off")) << host.log();

    const auto savedGamma = [&] {
        std::string text;
        readWholeFile(host.dir.file("data/config.ini"), text);
        const size_t at = text.find("[gamma]\n");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
    };
    // From 5, one step every half second while held, up to 11; saved when the key comes up.
    host.hold(KEY_KP_ADD, 4.5);
    EXPECT_TRUE(waitFor([&] { return savedGamma() == 11; }, 30000)) << savedGamma();
    host.hold(KEY_KP_SUBTRACT, 1.3);
    EXPECT_TRUE(waitFor([&] { const int g = savedGamma(); return g >= 8 && g <= 10; }, 30000)) << savedGamma();
    host.screenshot("gamma");
    EXPECT_EQ(joiner.log().find("screen 990", joined), std::string::npos) << "the joiner stays in the game";
}

}  // namespace
