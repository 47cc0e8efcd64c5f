// command_keys_test.cpp - the outfit cycles with and without special outfits, the team change, the
// chat-server display and scoreboard keys, and when the music and next-track keys act.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "controls_fixture.h"
#include "core/command_keys.h"
#include "core/music_player.h"
#include "core/outfits.h"
#include "core/teams.h"
#include "graphics/score_board.h"
#include "network/account.h"
#include "network/downloader.h"

namespace {

// Feeds each result back into nextOutfit and returns the outfits reached, without the starting
// one.
std::vector<int> cycle(int from, bool terro, const std::vector<int>& owned, int steps) {
    std::vector<int> seen;
    int o = from;
    for (int i = 0; i < steps; ++i) seen.push_back(o = nextOutfit(o, terro, owned).outfit);
    return seen;
}

TEST(OutfitCycle, EachSideCyclesItsOutfitsThenTheOwnedSpecialOnes) {
    // Outfits 7 to 13 are the TERRO side and 0 to 6 the GIGN side. Eight steps are enough to see
    // each side wrap to its first outfit, for GIGN after the owned 20.
    EXPECT_EQ(cycle(7, true, {}, 8), (std::vector<int>{8, 9, 10, 11, 12, 13, 7, 8}));
    EXPECT_EQ(cycle(0, false, {20}, 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 20, 0}));
    // The flag describes the outfit being reached: 6 leads to the owned 20, while 20 leads back to
    // the ordinary 0.
    EXPECT_TRUE(nextOutfit(6, false, {20}).special);
    EXPECT_FALSE(nextOutfit(20, false, {20}).special);
    // Owned numbers outside 0..29 from the web service are never worn.
    EXPECT_EQ(cycle(13, true, {35, -4, 255}, 2), (std::vector<int>{7, 8}));
    // 29 is the highest owned number that is accepted, and the wrap to 7 comes only after it.
    EXPECT_EQ(cycle(13, true, {16, 29}, 3), (std::vector<int>{16, 29, 7}));
    // A current outfit outside the known range restarts at the side's first one.
    EXPECT_EQ(nextOutfit(-9, false, {}).outfit, 0);
}

class CommandKeys : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked again
        // here before the engine is touched.
        if (IsSkipped()) return;
        e->account = &account;
        e->webClient.offline = true;
        e->allowedOutfits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    }
    // The account is a member of this class and is destroyed before the base's engine, and a score
    // board lives on a test's stack. Both pointers are cleared here so that the engine does not
    // keep them past their targets. The music player is allocated by the test that needs it and
    // deleted here.
    void TearDown() override {
        if (e->musicPlayer) delete e->musicPlayer;
        e->musicPlayer = nullptr;
        e->account = nullptr;
        e->scoreBoard = nullptr;
        ControlsTest::TearDown();
    }
    // Runs one frame with the key down and one with it up, so that a second press of the same key
    // starts from a released key. The fake clock does not move.
    void press(int key) {
        e->keyDown[key] = true;
        e->handleCommandKeys();
        e->keyDown[key] = false;
        e->handleCommandKeys();
    }
    account_t account;
};

TEST_F(CommandKeys, NextOutfitDressesTheLocalPlayerAndNamesTheOutfit) {
    account.outfit = 12;
    // The account and the player record each hold the outfit, so both start at 12 and both are
    // checked after the key.
    e.local().setOutfit(12, e->outfitModels);
    press(e->config.keys[CONTROL_NEXT_OUTFIT]);
    EXPECT_EQ(account.outfit, 13);
    EXPECT_EQ(e.local().outfit, 13);
    EXPECT_EQ(texts(mainBox).back(), outfitName(13));
    press(e->config.keys[CONTROL_NEXT_OUTFIT]);
    EXPECT_EQ(account.outfit, 7);
    // In operator mode the key does nothing.
    e->operatorMode = true;
    press(e->config.keys[CONTROL_NEXT_OUTFIT]);
    EXPECT_EQ(account.outfit, 7);
}

TEST_F(CommandKeys, WithoutALocalRecordTheOutfitNumberGivesTheSide) {
    // The list holds raw pointers, so the records are deleted before it is cleared. The player
    // count is stored separately and has to be set to zero as well.
    for (Aplayer* p : e->players) delete p;
    e->players.clear();
    e->playerCount.store(0);
    account.outfit = 13;
    press(e->config.keys[CONTROL_NEXT_OUTFIT]);
    EXPECT_EQ(account.outfit, 7) << "13 is TERRO: back to 7";
    account.outfit = 6;
    press(e->config.keys[CONTROL_NEXT_OUTFIT]);
    EXPECT_EQ(account.outfit, 0) << "6 is GIGN: back to 0";
    // The account now wears 0, a GIGN number, so the change leads to the TERRO side.
    press(e->config.keys[CONTROL_TEAM_CHANGE]);
    EXPECT_EQ(account.outfit, 7);
}

TEST_F(CommandKeys, TeamChangeSwapsTheOutfitAndKillsTheLivingPlayer) {
    e->config.outfitGign = 3;
    account.outfit = 9;
    e.local().setOutfit(9, e->outfitModels);
    ASSERT_EQ(e.local().team, TEAM_TERRO);
    press(e->config.keys[CONTROL_TEAM_CHANGE]);
    EXPECT_EQ(account.outfit, 3);
    EXPECT_EQ(e.local().team, TEAM_GIGN);
    EXPECT_TRUE(e.local().dead);
    const std::vector<chatLine_t> lines = mainBox.lines();
    ASSERT_GE(lines.size(), 2u);
    // The accented letters are single bytes written as hex escapes. Such an escape takes in every
    // hex digit that follows; it ends here because q and t are not hex digits.
    EXPECT_EQ(lines[0].text, "Changement d'\xe9quipe : vous \xeates maintenant un membre du gign");
    EXPECT_EQ(lines[0].colour, CCHAT_PINK);
    EXPECT_EQ(lines[1].text, outfitName(3));
    // Back to TERRO with a configured outfit that is not allowed: outfit 7.
    e->config.outfitTerro = 6;
    e->allowedOutfits = {0, 7};
    // The player is still dead from the first change, and the key swaps the side all the same.
    press(e->config.keys[CONTROL_TEAM_CHANGE]);
    EXPECT_EQ(account.outfit, 7);
    EXPECT_EQ(e.local().team, TEAM_TERRO);
}

TEST_F(CommandKeys, TeamChangeWithASpecialOutfitChangesOnlyTheSide) {
    account.outfit = 20;
    account.specialOutfit = 1;
    // 20 lies outside both sides' ranges, so the number cannot give a side and the team is set
    // directly. The key must then flip the team and leave the outfit alone in the account and in
    // the player record.
    e.local().team = TEAM_GIGN;
    e.local().setOutfit(20, e->outfitModels);
    press(e->config.keys[CONTROL_TEAM_CHANGE]);
    EXPECT_EQ(account.outfit, 20);
    EXPECT_EQ(e.local().outfit, 20);
    EXPECT_EQ(e.local().team, TEAM_TERRO);
}

TEST_F(CommandKeys, ChatDisplayAndScoreboardKeys) {
    press(e->config.keys[CONTROL_CHAT_DISPLAY]);
    EXPECT_FALSE(e->chatShown);
    press(e->config.keys[CONTROL_CHAT_DISPLAY]);
    EXPECT_EQ(texts(mainBox), (std::vector<std::string>{"RuvoVoro Desactive", "RuvoVoro Active"}));
    scoreBoard_t board(nullptr, nullptr);
    e->scoreBoard = &board;
    // A shownTime of 30 stands for a hidden board and 0 for one just shown, so two presses go from
    // 30 to 0 and back to 30.
    board.shownTime = 30;
    press(e->config.keys[CONTROL_SCOREBOARD]);
    EXPECT_EQ(board.shownTime, 0) << "hidden: shown again";
    press(e->config.keys[CONTROL_SCOREBOARD]);
    EXPECT_EQ(board.shownTime, 30) << "just shown: hidden";
}

TEST_F(CommandKeys, MusicKeyActsOnlyOnlineOutOfTheHomeScreenWithATrack) {
    e->musicPlayer = new Cmp3(nullptr);
    e->lanMode = false;
    e->config.musicOn = true;
    struct row_t {
        const char* what;
        int screen;
        bool lan, debug;
        int tracks;
        // Each of the first four rows breaks a single condition and keeps the others met, so a
        // failure points at the check concerned. The last row meets them all.
        bool acts;
    } rows[] = {
        {"home screen", SCREEN_HOME, false, false, 1, false},
        {"LAN mode", 51, true, false, 1, false},
        {"debug setting", 51, false, true, 1, false},
        {"no track", 51, false, false, 0, false},
        {"in a game online", 51, false, false, 1, true},
    };
    for (const row_t& r : rows) {
        e->screenState.store(r.screen);
        e->lanMode = r.lan;
        e->config.debug = r.debug;
        e->trackList.count = r.tracks;
        std::snprintf(e->trackList.entries[0].name, sizeof e->trackList.entries[0].name, "piste");
        const bool before = e->config.musicOn;
        press(e->config.keys[CONTROL_MUSIC]);
        // Compares with the value before the press because musicOn carries over from row to row;
        // it starts true and only the last row may turn it off.
        EXPECT_EQ(e->config.musicOn != before, r.acts) << r.what;
    }
    EXPECT_FALSE(e->config.musicOn);
    // Exactly two lines also shows that the four refused presses wrote nothing to the chat.
    EXPECT_EQ(texts(mainBox), (std::vector<std::string>{"dula_1 OFF", "Config sauvegardee"}));
    EXPECT_NE(savedConfig().find("[music_on]\nfalse\n"), std::string::npos);
}

TEST_F(CommandKeys, NextTrackDownloadsAMissingTrackAndWaitsForARunningDownload) {
    e->lanMode = false;
    e->trackList.count = 2;
    // Only entry 1 is filled in, as the key moves on from track 0. The test runs in its own
    // folder, where no such mp3 exists, so the key has to start a download.
    std::snprintf(e->trackList.entries[1].name, sizeof e->trackList.entries[1].name, "absente");
    std::snprintf(e->trackList.entries[1].host, sizeof e->trackList.entries[1].host, "127.0.0.1");
    e->currentTrack = 0;
    e->downloadState = 2;
    press(e->config.keys[CONTROL_NEXT_TRACK]);
    EXPECT_EQ(e->currentTrack, 0) << "a download runs";
    e->downloadState = 0;
    press(e->config.keys[CONTROL_NEXT_TRACK]);
    EXPECT_EQ(e->currentTrack, 1);
    EXPECT_EQ(e->downloadState, 1);
    EXPECT_EQ(e->downloadKind, 1);
    EXPECT_STREQ(e->downloadRemotePath, "brennavolt/mp3/absente.mp3");
    EXPECT_STREQ(e->downloadLocalPath, "data/mp3/absente.mp3");
    EXPECT_STREQ(e->downloadHost, "127.0.0.1");
    // Back to 0, so that a download started without a track list would show up as a changed state.
    e->downloadState = 0;
    e->trackList.count = 0;
    press(e->config.keys[CONTROL_NEXT_TRACK]);
    EXPECT_EQ(e->downloadState, 0) << "no track list";
}

// A player joining while the next-track key starts a download reads the download host on the
// session's thread: the key writes it under the session lock (the TSan build reports it otherwise).
TEST_F(CommandKeys, NextTrackSetsTheDownloadHostUnderTheSessionLock) {
    e->lanMode = false;
    e->trackList.count = 2;
    std::snprintf(e->trackList.entries[1].name, sizeof e->trackList.entries[1].name, "absente");
    std::snprintf(e->trackList.entries[1].host, sizeof e->trackList.entries[1].host, "127.0.0.1");
    std::atomic<bool> stop{false};
    // The thread uses the engine and stop by reference and must be joined before the test ends. An
    // ASSERT between here and the join could return early and destroy a joinable thread, which
    // terminates the program.
    std::thread joins([&] {
        while (!stop) (void)lockedText(e->sessionLock, e->downloadHost);
    });
    for (int i = 0; i < 20; ++i) {
        // Both values are reset on each pass: a download still marked as running would make the
        // key do nothing, and only the step from track 0 to 1 reaches the entry with a host.
        e->currentTrack = 0;
        e->downloadState = 0;
        press(e->config.keys[CONTROL_NEXT_TRACK]);
    }
    stop = true;
    joins.join();
    EXPECT_EQ(lockedText(e->sessionLock, e->downloadHost), "127.0.0.1");
}

}  // namespace
