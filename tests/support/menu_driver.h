// menu_driver.h - the brennavolt program under a private Xvfb, driven through X with the mouse and
// the keyboard (xdotool) the way a player would: clicks at widget places, keys by X keycode, and the
// lines the program writes to its cerr.txt (screen changes, the status panel, sessions found) read back
// to know when something happened. Screenshots go to the build tree's test-artefacts folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "loopback_port.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "program_process.h"
#include "wait_until.h"

namespace menuDriver {

namespace fs = std::filesystem;

constexpr int WIDTH = 640, HEIGHT = 480;

// X keycodes of Xvfb's US keymap; the program reads the physical keys as AZERTY.
enum : int {
    KEY_ESCAPE = 9, KEY_BACKSPACE = 22, KEY_TAB = 23, KEY_RETURN = 36, KEY_B = 56, KEY_O = 32, KEY_I = 31, KEY_D = 40,
    KEY_KP_SUBTRACT = 82, KEY_KP_ADD = 86,
    KEY_E = 26, KEY_R = 27, KEY_T = 28, KEY_KP7 = 79, KEY_KP1 = 87, KEY_KP2 = 88, KEY_KP0 = 90, KEY_KP_DECIMAL = 91,
};
const std::initializer_list<int> LOOPBACK_KEYS = {KEY_KP1, KEY_KP2, KEY_KP7, KEY_KP_DECIMAL, KEY_KP0, KEY_KP_DECIMAL,
                                                  KEY_KP0, KEY_KP_DECIMAL, KEY_KP1};

inline std::string artefactDir() {
    const std::string dir = std::string(BV_BINARY_DIR) + "/test-artefacts/menus";
    fs::create_directories(dir);
    return dir;
}

// Reads of a program's files, a fiftieth of a second apart.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) { return waitUntil(done, timeoutMs, 20); }

// One program in a folder of its own, its window placed at (left, top).
class game_t {
public:
    // Of the data's maps only `map` is linked, the create screen's first and only one; an empty
    // `map` links every map. `extraConfig`: more sections of data/config.ini (such as "[armes]").
    game_t(const std::string& name, int left, int top = 0, const std::string& map = "bv_ctf",
           const std::string& extraConfig = "")
        : name(name) {
        std::vector<std::string> without = {"config.ini"};
        for (const char* other : {"bv_arena", "bv_ctf", "bv_testbed"})
            if (!map.empty() && map != other) without.push_back(std::string("map/") + other + ".wad");
        ok = linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data", without) &&
             writeBytes(dir.file("data/config.ini"), "[display]\n640,480,24,30,0,false,false\n" + extraConfig);
        if (!ok) return;
        program = std::make_unique<program_t>(dir.path(), programPath());
        window = waitForWindow(*program);
        ok = !window.empty();
        if (ok) runCommand("xdotool windowmove " + window + " " + std::to_string(left) + " " + std::to_string(top));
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
            const std::string c = xdotoolKey(code);
            runCommand("xdotool keydown " + c + " sleep 0.12 keyup " + c + " sleep 0.08");
        }
    }
    // A key held down for `seconds` (the input itself: a held key acts for as long as it is down),
    // inside a hold of `modifier` when there is one; a short gap after each release lets a frame see it.
    void hold(int code, double seconds, int modifier = 0) {
        runCommand("xdotool windowfocus --sync " + window);
        const std::string c = xdotoolKey(code), m = xdotoolKey(modifier);
        char held[32];
        std::snprintf(held, sizeof held, "%.2f", seconds);
        std::string command = "xdotool";
        if (modifier) command += " keydown " + m + " sleep 0.15";
        command += " keydown " + c + " sleep " + held + " keyup " + c + " sleep 0.1";
        if (modifier) command += " keyup " + m + " sleep 0.1";
        runCommand(command);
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
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) { return menuDriver::waitFor(done, timeoutMs); }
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
inline void clickSessionRow(game_t& joiner) {
    const size_t before = joiner.log().size();
    ASSERT_TRUE(waitFor([&] {
        joiner.click(ROW_X + 20, ROW_Y - 5);
        return joiner.log().find("screen 62", before) != std::string::npos;
    })) << joiner.log();
}

// From the home screen to the LAN screen, with the pseudo typed over "PLAYER 1".
inline void enterLan(game_t& g, std::initializer_list<int> pseudo) {
    ASSERT_TRUE(g.waitLine("screen 1100", 30000)) << g.log();
    g.clickButton(LAN_X, LAN_Y);
    ASSERT_TRUE(g.waitLine("screen 990")) << g.log();
    g.erase(8);
    g.keys(pseudo);
}

inline void hostCtfGame(game_t& host, std::initializer_list<int> password = {}) {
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

// Hosts bv_arena (the game folder must hold only that map), free-for-all or team, with the automatic
// team balance unticked so that every player who joins stays on the team of its outfit.
constexpr int AUTO_BALANCE_X = 750, AUTO_BALANCE_Y = 300;  // optAutoBalance's box, 24 x 24
inline void hostArenaGame(game_t& host, bool team) {
    enterLan(host, {KEY_B, KEY_O, KEY_B});
    host.clickButton(LAN_CREATE_X, LAN_CREATE_Y);
    ASSERT_TRUE(host.waitLine("screen 151")) << host.log();
    if (team) host.clickButton(MODE_X, MODE_Y, 176);
    host.clickButton(AUTO_BALANCE_X, AUTO_BALANCE_Y, 24, 24);
    host.screenshot("create-arena");
    host.clickButton(START_X, START_Y);
    ASSERT_TRUE(host.waitLine("screen 51")) << host.log();
    EXPECT_TRUE(host.logHas("map bv_arena loaded")) << host.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_arena*attente joueurs ...*joueurs : 1")) << host.log();
}

// Types the address, searches, waits for the host's session and clicks its row.
inline void searchAndClick(game_t& joiner, std::initializer_list<int> password = {}) {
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

}  // namespace menuDriver
