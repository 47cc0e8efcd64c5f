// menu_rules_test.cpp - the menus' rules without a window: the buttons each screen shows, the create
// screen's options per mode, the mode cycle, the players' limit, the account form and the LAN address.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/menu_rules.h"
#include "core/menu_widgets.h"
#include "network/session_records.h"

namespace {

// Checks the menus' rules as plain functions, with no engine behind them: a test builds a view or
// a few arguments, calls the rule and compares the answer with the values expected. Button
// visibility goes through shownOn, which asks buttonShownOn about each index below
// MENU_BUTTON_COUNT, so comparing sets catches a button too many as well as one missing. onScreen
// supplies the view for a screen, and a test then sets the flags it studies. The tests share no
// state and can run in any order.
std::set<int> shownOn(const menuView_t& view) {
    std::set<int> out;
    for (int i = 0; i < MENU_BUTTON_COUNT; ++i)
        if (buttonShownOn(i, view)) out.insert(i);
    return out;
}

// Only the screen is set; the other fields keep the defaults of menuView_t. The tests count on
// those defaults meaning no mode, no account and no tournament.
menuView_t onScreen(int screen) {
    menuView_t v;
    v.screen = screen;
    return v;
}

// Each row is the complete set for its screen, so a button newly shown on a screen must be added
// to its row. Screen 0 is listed without btnPlay because the default view has no validated
// account.
TEST(MenuButtons, EachScreenShowsItsButtons) {
    struct row_t {
        int screen;
        std::set<int> buttons;
    };
    const std::vector<row_t> rows = {
        {1100, {btnInternet, btnLogin, btnQuit, btnBack, btnLan}},
        {0, {btnQuit, btnTournaments, btnLogout}},
        {2, {btnCreate, btnListBack, btnListUp, btnListDown, btnMapPicture, btnRefresh}},
        {444, {btnBack, btnConfirm}},
        {555, {btnBack, btnCreateAccount}},
        {2565, {btnQuit, btnConfirm}},
        {990, {btnBack, btnLanJoin, btnLanCreate}},
        {110, {btnSearchBack}},
        {51, {btnHostStart, btnHostBack}},
        {64, {btnJoinStart, btnJoinBack}},
        {2052, {btnBack}},
        {4, {btnBack}},  // the way home from the screen that had none
        {353, {btnTournamentPlay, btnTeamsBack}},
        {62, {}},
        {10, {}},
    };
    for (const row_t& r : rows) EXPECT_EQ(shownOn(onScreen(r.screen)), r.buttons) << "screen " << r.screen;
}

// At most one mode flag is set per row, and no flag at all means free-for-all. The headshot option
// belongs to sniper and duel, the friendly fire option to those two and CTF.
TEST(MenuButtons, CreateScreenShowsOneModePictureAndTheOptionsOfThatMode) {
    struct row_t {
        bool ctf, duel, sniper, team;
        int picture;
        bool headshots, friendly;
    };
    const row_t rows[] = {
        {false, false, false, false, btnModeFfa, false, false},
        {false, false, false, true, btnModeTeam, false, false},
        {true, false, false, false, btnModeCtf, false, true},
        {false, false, true, false, btnModeSniper, true, true},
        {false, true, false, false, btnModeDuel, true, true},
    };
    for (const row_t& r : rows) {
        menuView_t v = onScreen(151);
        v.ctf = r.ctf, v.duel = r.duel, v.sniper = r.sniper, v.team = r.team;
        const std::set<int> shown = shownOn(v);
        // A set counts 0 or 1, so this demands the expected picture and the absence of the four
        // others.
        for (int picture : {btnModeCtf, btnModeDuel, btnModeFfa, btnModeSniper, btnModeTeam})
            EXPECT_EQ(shown.count(picture), picture == r.picture ? 1u : 0u) << "picture " << picture;
        EXPECT_EQ(shown.count(optHeadshots) == 1, r.headshots) << "picture " << r.picture;
        EXPECT_EQ(shown.count(optFriendly) == 1, r.friendly) << "picture " << r.picture;
        for (int always : {btnPlayersMore, btnPlayersLess, btnLaunchGame, btnCreateBack, mapBox, btnMapPicture,
                           optThirdPerson, optAutoBalance})
            EXPECT_EQ(shown.count(always), 1u) << "button " << always;
    }
}

// The view is built up step by step, so the order matters: a validated account brings btnPlay, an
// operator account adds btnOperatorOn, and operator mode swaps that for btnOperatorOff.
TEST(MenuButtons, LobbyButtonsFollowTheAccount) {
    menuView_t v = onScreen(0);
    EXPECT_FALSE(buttonShownOn(btnPlay, v));
    v.validatedAccount = true;
    EXPECT_TRUE(buttonShownOn(btnPlay, v));
    EXPECT_FALSE(buttonShownOn(btnOperatorOn, v));
    EXPECT_FALSE(buttonShownOn(btnOperatorOff, v));
    v.operatorAccount = true;
    EXPECT_TRUE(buttonShownOn(btnOperatorOn, v));
    EXPECT_FALSE(buttonShownOn(btnOperatorOff, v));
    v.operatorMode = true;
    EXPECT_FALSE(buttonShownOn(btnOperatorOn, v));
    EXPECT_TRUE(buttonShownOn(btnOperatorOff, v));
    v.screen = 2;  // the account's buttons are the lobby's only
    // The three account flags are still set here, so only the change of screen can hide these
    // buttons.
    EXPECT_FALSE(buttonShownOn(btnPlay, v) || buttonShownOn(btnOperatorOff, v));
}

// The index counts from zero: next needs index + 1 < count, previous needs index > 0, and teams
// needs a list that is not empty. With 3 tournaments, index 2 has no next since 3 < 3 is false.
TEST(MenuButtons, TournamentListShowsTheNeighboursThatExist) {
    struct row_t {
        int index, count;
        bool next, prev, teams;
    };
    const row_t rows[] = {
        {0, 0, false, false, false}, {0, 1, false, false, true}, {0, 3, true, false, true},
        {1, 3, true, true, true},    {2, 3, false, true, true},
    };
    for (const row_t& r : rows) {
        menuView_t v = onScreen(351);
        v.tournamentIndex = r.index, v.tournamentCount = r.count;
        EXPECT_EQ(buttonShownOn(btnTournamentNext, v), r.next) << r.index << " of " << r.count;
        EXPECT_EQ(buttonShownOn(btnTournamentPrev, v), r.prev) << r.index << " of " << r.count;
        EXPECT_EQ(buttonShownOn(btnTournamentTeams, v), r.teams) << r.index << " of " << r.count;
        EXPECT_TRUE(buttonShownOn(btnTournamentBack, v));
    }
}

TEST(CreateOptions, ModeCycleReturnsToFreeForAllAfterFiveSteps) {
    const gameMode_t expected[] = {MODE_TEAM, MODE_CTF, MODE_SNIPER, MODE_DUEL, MODE_NORMAL};
    gameMode_t m = MODE_NORMAL;
    // The assignment inside the check carries each answer into the next step, so the five values
    // form one chain that ends where it began.
    for (gameMode_t want : expected) EXPECT_EQ(m = nextMode(m), want);
}

// When several flags are set, the first in the order CTF, duel, sniper, team wins: duel, sniper
// and team together give duel.
TEST(CreateOptions, FlagsGiveTheirModeInTheWebServiceOrder) {
    EXPECT_EQ(modeOfFlags(false, false, false, false), MODE_NORMAL);
    EXPECT_EQ(modeOfFlags(true, true, false, false), MODE_CTF);
    EXPECT_EQ(modeOfFlags(false, true, true, true), MODE_DUEL);
    EXPECT_EQ(modeOfFlags(false, false, true, true), MODE_SNIPER);
    EXPECT_EQ(modeOfFlags(false, false, false, true), MODE_TEAM);
}

// The second argument of damageModeFor is the friendly fire box. It changes the result in CTF,
// sniper and duel only; free-for-all and team give the same damage mode either way, and those are
// the modes where the create screen hides the box.
TEST(CreateOptions, FriendlyFireAndHeadshotsPerMode) {
    struct row_t {
        gameMode_t mode;
        bool headshotsOffered;
        int damageChecked, damageUnchecked;
    };
    const row_t rows[] = {
        {MODE_NORMAL, false, DAMAGE_NORMAL, DAMAGE_NORMAL},
        {MODE_TEAM, false, DAMAGE_FRIENDLY, DAMAGE_FRIENDLY},
        {MODE_CTF, false, DAMAGE_FRIENDLY, DAMAGE_NORMAL},
        {MODE_SNIPER, true, DAMAGE_FRIENDLY, DAMAGE_NORMAL},
        {MODE_DUEL, true, DAMAGE_FRIENDLY, DAMAGE_NORMAL},
    };
    for (const row_t& r : rows) {
        EXPECT_EQ(headshotChoiceShown(r.mode), r.headshotsOffered) << r.mode;
        EXPECT_EQ(damageModeFor(r.mode, true), r.damageChecked) << r.mode;
        EXPECT_EQ(damageModeFor(r.mode, false), r.damageUnchecked) << r.mode;
    }
}

// Zero stands for unlimited and is also the lower stop. Five steps go from 0 to 10, and the last
// two of the seven show that the limit holds; the way down does the same at 0.
TEST(CreateOptions, MaximumPlayersStepsByTwoBetweenUnlimitedAndTen) {
    int n = 0;
    std::vector<int> up;
    for (int i = 0; i < 7; ++i) up.push_back(n = stepMaxPlayers(n, +2));
    EXPECT_EQ(up, (std::vector<int>{2, 4, 6, 8, 10, 10, 10}));
    std::vector<int> down;
    for (int i = 0; i < 7; ++i) down.push_back(n = stepMaxPlayers(n, -2));
    EXPECT_EQ(down, (std::vector<int>{8, 6, 4, 2, 0, 0, 0}));
    // The text has one byte per character: 0xE9 is the accented e in Latin-1, not UTF-8.
    EXPECT_EQ(maxPlayersText(0), "illimit\xe9");
    EXPECT_EQ(maxPlayersText(6), "6");
}

// The errors are bits that add up, so the empty form reports all three at once. A password passes
// from 5 characters, and an address needs 11 characters with an at sign that is not the first.
TEST(AccountForm, EachCheckFailsOnItsOwn) {
    struct row_t {
        const char *pseudo, *password, *email;
        unsigned errors;
    };
    const row_t rows[] = {
        {"bob", "secret", "b@example.f", 0},
        {"bob", "secret", "a@bcdefghij", 0},  // 11 characters, the at sign second
        {"", "secret", "b@example.f", FORM_PSEUDO_SHORT},
        {"bob", "abcd", "b@example.f", FORM_PASSWORD_SHORT},
        {"bob", "abcde", "b@example.f", 0},
        {"bob", "secret", "@bexample.f", FORM_EMAIL_BAD},
        {"bob", "secret", "bexample.fr", FORM_EMAIL_BAD},
        {"bob", "secret", "b@example.", FORM_EMAIL_BAD},  // 10 characters
        {"", "", "", FORM_PSEUDO_SHORT | FORM_PASSWORD_SHORT | FORM_EMAIL_BAD},
    };
    for (const row_t& r : rows)
        EXPECT_EQ(accountFormErrors(r.pseudo, r.password, r.email), r.errors) << r.pseudo << " " << r.email;
}

// A port of 0 in the result means none was typed, which is why a typed 0 is refused. 65536 is
// refused too: cut to 16 bits it would read as 0.
TEST(ServerAddress, HostWithAnOptionalPort) {
    struct row_t {
        const char* text;
        bool read;
        const char* host;
        uint16_t port;
    };
    const row_t rows[] = {
        {"", true, "", 0},
        {"127.0.0.1", true, "127.0.0.1", 0},
        {"127.0.0.1:2302", true, "127.0.0.1", 2302},
        {"serveur.local:65535", true, "serveur.local", 65535},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:23a", false, "", 0},
    };
    for (const row_t& r : rows) {
        // The starting values differ from every expected answer, so an accepted text has to write
        // both outputs, even the empty one. After a refusal they are not checked.
        std::string host = "unchanged";
        uint16_t port = 1;
        EXPECT_EQ(parseServerAddress(r.text, host, port), r.read) << r.text;
        if (!r.read) continue;
        EXPECT_EQ(host, r.host) << r.text;
        EXPECT_EQ(port, r.port) << r.text;
    }
}

}  // namespace
