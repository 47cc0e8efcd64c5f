// controls_program_test.cpp - the controls through X in a LAN game on bv_arena between two programs
// started through the menus: bob hosts a team game with the automatic balance unticked (both players
// stay GIGN), bid joins, both play. Keys go by X keycode, the mouse by xdotool; what each program shows
// is read from its cerr.txt (its text boxes' lines, the remote players' weapon and outfit changes) and
// what it draws from its window's pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menu_driver.h"
#include "netgame/loopback_game.h"
#include "private_display.h"
#include "view_picture.h"

namespace {

using namespace menuDriver;

// X keycodes of Xvfb's US keymap, named after the AZERTY key the program reads there.
enum : int {
    KEY_1 = 10, KEY_2 = 11, KEY_0 = 19, KEY_A = 24, KEY_Z = 25, KEY_U = 30, KEY_S = 39, KEY_L = 46,
    KEY_SPACE = 65, KEY_F3 = 69, KEY_ALTGR = 108,
};
constexpr int WHEEL_UP = 4;  // X pointer button

// A key held for `seconds`, inside a hold of `modifier` when there is one. A tap lasts several frames:
// a press and its release seen in one frame would be no press.
void holdKey(game_t& g, int code, double seconds = 0.3, int modifier = 0) { g.hold(code, seconds, modifier); }

// A line of the log written after `from` (a size the log had).
bool waitLineAfter(game_t& g, size_t from, const std::string& line, int timeoutMs = 60000) {
    return g.waitFor([&] { return g.log().find("\n" + line + "\n", from ? from - 1 : 0) != std::string::npos; },
                     timeoutMs);
}

// The text after `prefix` on the first line that starts with it after `from`; "" while none.
std::string lineAfter(game_t& g, size_t from, const std::string& prefix) {
    const std::string log = g.log();
    const size_t at = log.find("\n" + prefix, from ? from - 1 : 0);
    if (at == std::string::npos) return "";
    const size_t start = at + 1 + prefix.size(), end = log.find('\n', start);
    return end == std::string::npos ? "" : log.substr(start, end - start);
}

// The text after `prefix` on the last line that starts with it; "" when none.
std::string lastLine(game_t& g, const std::string& prefix) {
    const std::string log = g.log();
    const size_t at = log.rfind("\n" + prefix);
    if (at == std::string::npos) return "";
    const size_t start = at + 1 + prefix.size();
    return log.substr(start, log.find('\n', start) - start);
}

// The world part of the view: above the weapon and the head-up display, right of the text boxes.
windowPicture_t worldView(game_t& g) { return readWindowRegion(g.window, WIDTH, HEIGHT, 140, 0, WIDTH - 140, 280); }

// The view once it has stopped changing (nothing moves it without input).
windowPicture_t stillView(game_t& g) {
    windowPicture_t last = worldView(g), now;
    g.waitFor([&] {
        now = worldView(g);
        const bool still = differingShare(now, last) < 0.002;
        last = now;
        return still;
    });
    return now;
}

// A twentieth of the view at least differs from `before`.
bool viewChangedFrom(game_t& g, const windowPicture_t& before, int timeoutMs = 60000) {
    return g.waitFor([&] { return differingShare(worldView(g), before) >= 0.05; }, timeoutMs);
}

bool pointerAt(int x, int y) {
    const std::string where = runCommand("xdotool getmouselocation --shell");
    return where.find("X=" + std::to_string(x) + "\n") != std::string::npos &&
           where.find("Y=" + std::to_string(y) + "\n") != std::string::npos;
}

// Pointer motions of `pixels` to the right of the window's centre, each waited for until the program has
// put the pointer back there (0.12 degree a pixel with the default mouse setting).
void turnRight(game_t& g, int steps, int pixels = 300) {
    for (int step = 0; step < steps; ++step) {
        runCommand("xdotool mousemove --window " + g.window + " " + std::to_string(WIDTH / 2 + pixels) + " " +
                   std::to_string(HEIGHT / 2));
        ASSERT_TRUE(g.waitFor([] { return pointerAt(WIDTH / 2, HEIGHT / 2); }))
            << runCommand("xdotool getmouselocation --shell");
    }
}

class ControlsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        // A session port of the test's own: no other test's game answers.
        ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    }

    // bob hosts, bid joins, both leave the menus for the game.
    void startArenaGame() {
        host = std::make_unique<game_t>("arena-host", 0, 0, "bv_arena");
        ASSERT_TRUE(host->ok) << "no host window";
        hostArenaGame(*host, true);
        if (HasFatalFailure()) return;
        joiner = std::make_unique<game_t>("arena-joiner", WIDTH, 0, "bv_arena");
        ASSERT_TRUE(joiner->ok) << "no joiner window";
        enterLan(*joiner, {KEY_B, KEY_I, KEY_D});
        if (HasFatalFailure()) return;
        searchAndClick(*joiner);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(joiner->waitLine("screen 64")) << joiner->log();
        EXPECT_TRUE(joiner->logHas("map bv_arena loaded")) << joiner->log();
        ASSERT_TRUE(host->waitLine("status MAP : bv_arena*attente joueurs ...*joueurs : 2")) << host->log();
        host->clickButton(START_X, START_Y);
        ASSERT_TRUE(host->waitLine("menus off")) << host->log();
        joiner->clickButton(START_X, START_Y);
        ASSERT_TRUE(joiner->waitLine("menus off")) << joiner->log();
        // The joiner draws bob once his first state has come.
        ASSERT_TRUE(joiner->waitFor([&] { return !lineAfter(*joiner, 0, "weapon bob ").empty(); })) << joiner->log();
        // The pointer over the host's window: its view turns with the mouse only then.
        runCommand("xdotool mousemove --window " + host->window + " " + std::to_string(WIDTH / 2) + " " +
                   std::to_string(HEIGHT / 2));
    }

    privateDisplay x;
    std::unique_ptr<game_t> host, joiner;
};

TEST_F(ControlsProgram, ForwardKeyMovesMouseTurnsAndWheelAndCategoryKeyChangeTheWeapon) {
    startArenaGame();
    if (HasFatalFailure()) return;
    game_t& bob = *host;
    game_t& bid = *joiner;

    // The view turns with the pointer's motion (300 pixels, 36 degrees, four times) and the pointer goes
    // back to the window's centre each time.
    const windowPicture_t facing = stillView(bob);
    bob.screenshot("facing");
    turnRight(bob, 4);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(viewChangedFrom(bob, facing)) << "the mouse did not turn the view";
    bob.screenshot("turned");

    // Held forward, the player moves, unless a wall stands right in front: then a quarter turn (three
    // steps of 30 degrees) and again, up to four headings.
    bool moved = false;
    for (int heading = 0; heading < 4 && !moved; ++heading) {
        if (heading > 0) turnRight(bob, 3, 250);
        if (HasFatalFailure()) return;
        const windowPicture_t standing = stillView(bob);
        holdKey(bob, KEY_Z, 1.5);
        moved = viewChangedFrom(bob, standing, heading < 3 ? 20000 : 60000);
    }
    EXPECT_TRUE(moved) << "holding the forward key did not move the player";
    bob.screenshot("moved");

    // One wheel step up: bid draws bob with the next weapon.
    size_t from = bid.log().size();
    const std::string held = lastLine(bid, "weapon bob ");
    runCommand("xdotool click " + std::to_string(WHEEL_UP));
    std::string next;
    EXPECT_TRUE(bid.waitFor([&] { return !(next = lineAfter(bid, from, "weapon bob ")).empty(); })) << bid.log();
    EXPECT_NE(next, held);

    // The pistols' key: bob's feed names the pistol, and bid draws bob holding it.
    from = bid.log().size();
    const size_t bobFrom = bob.log().size();
    holdKey(bob, KEY_1);
    std::string pistol;
    ASSERT_TRUE(bob.waitFor([&] { return !(pistol = lineAfter(bob, bobFrom, "feed ")).empty(); })) << bob.log();
    EXPECT_TRUE(waitLineAfter(bid, from, "weapon bob " + pistol)) << bid.log();
}

TEST_F(ControlsProgram, RadioCallOutfitEscapeAndTypedChatReachTheOtherPlayer) {
    startArenaGame();
    if (HasFatalFailure()) return;
    game_t& bob = *host;
    game_t& bid = *joiner;

    // The radio key shows the five calls; "1" sends the first, which bid, on bob's team, shows.
    size_t bobFrom = bob.log().size(), bidFrom = bid.log().size();
    holdKey(bob, KEY_0);
    for (const char* line : {"1: Suivez moi | 2: Bougez", "3: Position   | 4: Bien recu", "5: Couvrez    | 6: Affirmatif",
                             "7: Infiltrez  | 8: Negatif", "9: Renforts   | 0: Repere"})
        EXPECT_TRUE(waitLineAfter(bob, bobFrom, std::string("centre ") + line)) << bob.log();
    bob.screenshot("radio");
    holdKey(bob, KEY_1);
    EXPECT_TRUE(waitLineAfter(bid, bidFrom, "chat bob parle a son equipe")) << bid.log();
    EXPECT_EQ(lineAfter(bob, bobFrom, "feed "), "") << "the digit sent the call and left the weapon";

    // F3: bob's next outfit, named in his chat box, and drawn by bid.
    bobFrom = bob.log().size(), bidFrom = bid.log().size();
    holdKey(bob, KEY_F3);
    std::string outfit;
    ASSERT_TRUE(bob.waitFor([&] { return !(outfit = lineAfter(bob, bobFrom, "chat ")).empty(); })) << bob.log();
    EXPECT_TRUE(waitLineAfter(bid, bidFrom, "outfit bob " + outfit)) << bid.log();

    // Escape: bob's menus are back (they draw the red pointer) and the game goes on for both.
    const size_t playing = bob.log().size();
    holdKey(bob, KEY_ESCAPE);
    screenPixel_t seen;
    EXPECT_TRUE(waitForCursorAt(*bob.program, bob.window, 100, 150, seen))
        << "no menus after Escape: " << seen.r << "," << seen.g << "," << seen.b;
    bob.screenshot("escaped");

    // bid types a line with é (the 2 key) and @ (AltGr with 0); bob, in his menus, shows it as typed.
    bobFrom = bob.log().size();
    holdKey(bid, KEY_RETURN);
    for (int code : {int(KEY_S), int(KEY_A), int(KEY_L), int(KEY_U), int(KEY_T), int(KEY_SPACE), int(KEY_2)})
        holdKey(bid, code);
    holdKey(bid, KEY_0, 0.3, KEY_ALTGR);
    holdKey(bid, KEY_RETURN);
    EXPECT_TRUE(waitLineAfter(bob, bobFrom, "chat bid: salut \xe9@")) << bob.log();
    bid.screenshot("chat-sent");
    EXPECT_EQ(bob.log().find("screen ", playing), std::string::npos) << "bob's menus stay on his game's screen";
    EXPECT_EQ(bid.log().find("screen 990", bidFrom), std::string::npos) << bid.log();
    EXPECT_EQ(bid.log().find("screen 51", bidFrom), std::string::npos) << bid.log();
}

}  // namespace
