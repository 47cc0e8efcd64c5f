// menu_program_test.cpp - the program under Xvfb driven through X with the mouse and the keyboard: the
// home screen, and a LAN game between two processes on 127.0.0.1 created and joined through the menus.
// Each program writes its screen changes and its status panel's texts to its cerr.txt; the test waits
// for those lines. Screenshots go to the build tree's test-artefacts/menus folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "gl_test_context.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "private_display.h"
#include "netgame/loopback_game.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 640, HEIGHT = 480;

// X keycodes of Xvfb's US keymap; the program reads the physical keys as AZERTY.
enum : int {
    KEY_BACKSPACE = 22, KEY_TAB = 23, KEY_RETURN = 36, KEY_B = 56, KEY_O = 32, KEY_I = 31, KEY_D = 40,
    KEY_E = 26, KEY_R = 27, KEY_T = 28, KEY_KP7 = 79, KEY_KP1 = 87, KEY_KP2 = 88, KEY_KP0 = 90, KEY_KP_DECIMAL = 91,
};
const std::initializer_list<int> LOOPBACK_KEYS = {KEY_KP1, KEY_KP2, KEY_KP7, KEY_KP_DECIMAL, KEY_KP0, KEY_KP_DECIMAL,
                                                  KEY_KP0, KEY_KP_DECIMAL, KEY_KP1};

std::string artefactDir() {
    const std::string dir = std::string(BV_BINARY_DIR) + "/test-artefacts/menus";
    fs::create_directories(dir);
    return dir;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    const int64_t end = nowMs() + timeoutMs;
    while (nowMs() < end) {
        if (done()) return true;
        sleepMs(20);
    }
    return done();
}

// One program in a folder of its own, its window placed at (left, 0).
class game_t {
public:
    game_t(const std::string& name, int left) : name(name) {
        ok = linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data",
                         {"config.ini", "map/bv_arena.wad", "map/bv_testbed.wad"}) &&
             writeBytes(dir.file("data/config.ini"), "[display]\n640,480,24,30,0,false,false\n");
        if (!ok) return;
        program = std::make_unique<program_t>(dir.path(), programPath());
        window = waitForWindow(*program);
        ok = !window.empty();
        if (ok) runCommand("xdotool windowmove " + window + " " + std::to_string(left) + " 0");
    }
    ~game_t() {
        if (program && program->running()) program->stop(SIGTERM);
    }
    std::string log() {
        std::string text;
        readWholeFile(dir.file("cerr.txt"), text);
        return text;
    }
    bool logHas(const std::string& line) { return log().find(line + "\n") != std::string::npos; }
    bool waitLine(const std::string& line, int timeoutMs = 60000) {
        return waitFor([&] { return logHas(line); }, timeoutMs);
    }
    // A press and a release over a point in UI_SPAN units, held across frames.
    void click(int ux, int uy) {
        const int x = ux * WIDTH / 1000, y = uy * HEIGHT / 1000;
        runCommand("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                   " sleep 0.2 mousedown 1 sleep 0.3 mouseup 1 sleep 0.3");
    }
    // A picture button whose bottom-left corner is (ux, uy): its middle.
    // The button shows from its screen's second frame: the click waits until its picture is drawn.
    void clickButton(int ux, int uy, int pictureWidth = 128, int pictureHeight = 40) {
        const int cx = ux + pictureWidth * 3 / 4, cy = uy - pictureHeight * 3 / 4;
        waitFor([&] { return lit(cx, cy); }, 30000);
        click(cx, cy);
    }
    void keys(std::initializer_list<int> codes) {
        runCommand("xdotool windowfocus --sync " + window);
        for (int code : codes) {
            const std::string c = std::to_string(code);
            runCommand("xdotool keydown " + c + " sleep 0.12 keyup " + c + " sleep 0.08");
        }
    }
    // Backspace held long enough to empty a box of `length` characters (ten a second).
    void erase(int length) {
        runCommand("xdotool windowfocus --sync " + window);
        runCommand("xdotool keydown " + std::to_string(KEY_BACKSPACE) + " sleep " + std::to_string(length / 10.0 + 0.6) +
                   " keyup " + std::to_string(KEY_BACKSPACE));
    }
    // The pixel at a point in UI_SPAN units is not black.
    bool lit(int ux, int uy) {
        screenPixel_t p;
        return readWindowPixel(window, ux * WIDTH / 1000, uy * HEIGHT / 1000, p) && p.r + p.g + p.b > 60;
    }
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) { return ::waitFor(done, timeoutMs); }
    void screenshot(const std::string& what) {
        saveWindowPicture(window, WIDTH, HEIGHT, artefactDir() + "/" + name + "-" + what + ".png");
    }
    std::string name;
    tempDir dir;
    std::unique_ptr<program_t> program;
    std::string window;
    bool ok = false;
};

// Widget places, UI_SPAN units (bottom-left corners).
constexpr int LAN_X = 500, LAN_Y = 800;             // btnLan on the home screen
constexpr int LAN_CREATE_X = 780, LAN_CREATE_Y = 840;
constexpr int LAN_JOIN_X = 500, LAN_JOIN_Y = 800;
constexpr int START_X = 780, START_Y = 840;          // btnLaunchGame, btnHostStart, btnJoinStart
constexpr int BACK_X = 780, BACK_Y = 920;            // btnQuit/btnBack, btnHostBack, btnJoinBack
constexpr int MODE_X = 500, MODE_Y = 330;            // the mode pictures, 176 wide
constexpr int ADDRESS_ARROW_X = 300, ADDRESS_ARROW_Y = 700;  // boxServerAddress's arrow, 24 x 24
constexpr int ROW_X = 250, ROW_Y = 500;              // the first session row (a text button)

// Clicks the first session row until the join starts (the row shows once the host answers).
void clickSessionRow(game_t& joiner) {
    const size_t before = joiner.log().size();
    ASSERT_TRUE(waitFor([&] {
        joiner.click(ROW_X + 20, ROW_Y - 5);
        return joiner.log().find("screen 62", before) != std::string::npos;
    })) << joiner.log();
}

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

// From the home screen to the LAN screen, with the pseudo typed over "PLAYER 1".
void enterLan(game_t& g, std::initializer_list<int> pseudo) {
    ASSERT_TRUE(g.waitLine("screen 1100", 30000)) << g.log();
    g.clickButton(LAN_X, LAN_Y);
    ASSERT_TRUE(g.waitLine("screen 990")) << g.log();
    g.erase(8);
    g.keys(pseudo);
}

void hostCtfGame(game_t& host, std::initializer_list<int> password = {}) {
    enterLan(host, {KEY_B, KEY_O, KEY_B});
    host.clickButton(LAN_CREATE_X, LAN_CREATE_Y);
    ASSERT_TRUE(host.waitLine("screen 151")) << host.log();
    // Free-for-all, team, then capture the flag.
    host.clickButton(MODE_X, MODE_Y, 176);
    host.clickButton(MODE_X, MODE_Y, 176);
    if (password.size()) {
        host.click(350 + 8, 570 + 50 - 8);  // boxGamePassword's arrow
        host.keys(password);
    }
    host.screenshot(password.size() ? "create-private" : "create");
    host.clickButton(START_X, START_Y);
    ASSERT_TRUE(host.waitLine("screen 51")) << host.log();
    EXPECT_TRUE(host.logHas("map bv_ctf loaded")) << host.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 1")) << host.log();
}

// Types the address, searches, waits for the host's session and clicks its row.
void searchAndClick(game_t& joiner, std::initializer_list<int> password = {}) {
    joiner.click(ADDRESS_ARROW_X + 8, ADDRESS_ARROW_Y - 8);
    joiner.keys(LOOPBACK_KEYS);
    joiner.screenshot("lan");
    joiner.clickButton(LAN_JOIN_X, LAN_JOIN_Y);
    ASSERT_TRUE(joiner.waitLine("screen 110")) << joiner.log();
    ASSERT_TRUE(joiner.waitFor([&] { return joiner.log().find("\nsession bob") != std::string::npos; })) << joiner.log();
    if (password.size()) joiner.keys(password);
    joiner.screenshot(password.size() ? "search-private" : "search");
    clickSessionRow(joiner);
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

}  // namespace
