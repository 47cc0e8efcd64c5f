// online_driver.h - the online flows of the program driven through X as a player would: the
// identification form up to the lobby, the game list, creating a game registered with the web
// service, joining a listed one, leaving, and logging out. The programs are pointed at a test web
// service and chat server on 127.0.0.1 through their data/config.ini.
#pragma once

#include <initializer_list>
#include <string>

#include "menu_driver.h"

namespace menuDriver {

// More X keycodes of Xvfb's US keymap (the same letters on AZERTY). Escape, whose keycode 9 xdotool
// would read as the digit, goes by its name.
enum : int { KEY_U = 30, KEY_J = 44, KEY_N = 57 };

// Widget places, UI_SPAN units (bottom-left corners).
constexpr int INTERNET_X = 500, INTERNET_Y = 700;    // btnInternet on the home screen
constexpr int LOGIN_X = 800, LOGIN_Y = 150;          // btnLogin on the home screen
constexpr int CONFIRM_X = 500, CONFIRM_Y = 700;      // btnConfirm on the login form and the log-out question
constexpr int PLAY_X = 780, PLAY_Y = 760;            // btnPlay in the lobby
constexpr int LOGOUT_X = 800, LOGOUT_Y = 100;        // btnLogout in the lobby
constexpr int CREATE_X = 780, CREATE_Y = 840;        // btnCreate on the game list
constexpr int LIST_ROW_X = 500, LIST_ROW_Y = 392;    // the middle of the game list's first row
constexpr int BALANCE_X = 750, BALANCE_Y = 300;      // optAutoBalance's box on the create screen, 24 x 24

// The data/config.ini sections that point a program at the web service and the chat server.
inline std::string onlineSettings(const std::string& webHost, const std::string& chatHost) {
    return "[server_xml]\n" + webHost + "\n[server_tchat]\n" + chatHost + "\n";
}

// Whether `line` was written after the byte `from` of the program's cerr.txt.
inline bool logHasSince(game_t& g, const std::string& line, size_t from) {
    return g.log().find(line + "\n", from) != std::string::npos;
}
inline bool waitLineSince(game_t& g, const std::string& line, size_t from, int timeoutMs = 60000) {
    return waitFor([&] { return logHasSince(g, line, from); }, timeoutMs);
}

// A key (an X keycode above 9, or a key name) held down until `line` is written after the byte
// `from` of cerr.txt (a frame of the game may last longer than a tap), then let go; true when the
// line came.
inline bool holdKeyUntilLine(game_t& g, const std::string& key, const std::string& line, size_t from,
                             int timeoutMs = 60000) {
    runCommand("xdotool windowfocus --sync " + g.window + " keydown " + key);
    const bool seen = waitLineSince(g, line, from, timeoutMs);
    runCommand("xdotool keyup " + key);
    return seen;
}

// From the home screen through the identification form (pseudo, Tab, password, VALIDER) to the lobby.
inline void logIn(game_t& g, std::initializer_list<int> pseudo, std::initializer_list<int> password) {
    ASSERT_TRUE(g.waitLine("screen 1100", 30000)) << g.log();
    const size_t from = g.log().size();
    g.clickButton(LOGIN_X, LOGIN_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 444", from)) << g.log();
    g.keys(pseudo);
    g.keys({KEY_TAB});
    g.keys(password);
    g.screenshot("login");
    g.clickButton(CONFIRM_X, CONFIRM_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 0", from)) << g.log();
    EXPECT_TRUE(logHasSince(g, "chat Identifiants Corrects", from)) << g.log();
}

// From the lobby to the game list (JOUER).
inline void openGameList(game_t& g) {
    const size_t from = g.log().size();
    g.clickButton(PLAY_X, PLAY_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 2", from)) << g.log();
}

// From the game list: CRÉER, the first map of the service's list in the mode shown first
// (free-for-all), the automatic team balance left on or turned off, LANCER; the game is hosted and
// waits for players.
inline void createListedGame(game_t& g, const std::string& map, bool teamBalance = true) {
    const size_t from = g.log().size();
    g.clickButton(CREATE_X, CREATE_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 151", from)) << g.log();
    if (!teamBalance) g.clickButton(BALANCE_X, BALANCE_Y, 24, 24);
    g.screenshot("create");
    g.clickButton(START_X, START_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 51", from)) << g.log();
    EXPECT_TRUE(logHasSince(g, "map " + map + " loaded", from)) << g.log();
    ASSERT_TRUE(waitLineSince(g, "status MAP : " + map + "*attente joueurs ...*joueurs : 1", from)) << g.log();
}

// On the game list: the first row clicked (its game's session is looked for), then the session's
// yellow line once it shows, up to the joined game's screen.
inline void joinFirstListedGame(game_t& g, const std::string& hostName) {
    const size_t from = g.log().size();
    ASSERT_TRUE(waitFor([&] {
        g.click(LIST_ROW_X, LIST_ROW_Y);
        return logHasSince(g, "screen 110", from);
    })) << g.log();
    ASSERT_TRUE(waitFor([&] { return g.log().find("\nsession " + hostName, from) != std::string::npos; })) << g.log();
    g.screenshot("search");
    clickSessionRow(g);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(waitLineSince(g, "screen 64", from)) << g.log();
}

// From a hosted (51) or joined (64) game's screen: RETOUR, back to the game list.
inline void leaveGame(game_t& g) {
    const size_t from = g.log().size();
    g.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 2", from)) << g.log();
}

// From the game list: RETOUR (back through the identification to the lobby), DÉCONNEXION, VALIDER:
// the home screen again.
inline void logOutFromList(game_t& g) {
    size_t from = g.log().size();
    g.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 0", from)) << g.log();
    from = g.log().size();
    g.clickButton(LOGOUT_X, LOGOUT_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 2565", from)) << g.log();
    g.clickButton(CONFIRM_X, CONFIRM_Y);
    ASSERT_TRUE(waitLineSince(g, "screen 1100", from)) << g.log();
    EXPECT_TRUE(logHasSince(g, "chat D\xe9" "connect\xe9", from)) << g.log();
}

}  // namespace menuDriver
