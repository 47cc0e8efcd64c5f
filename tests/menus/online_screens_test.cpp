// online_screens_test.cpp - the online screens against the test web service on 127.0.0.1: the login by
// pseudo and password up to the lobby, a refused login, the game list and the tournaments. The program's
// working folder is a temporary one, so that the account file it writes stays there.
#include <unistd.h>

#include <string>

#include "gl_test_context.h"
#include "map/world.h"
#include "menu_fixture.h"
#include "netgame/loopback_game.h"
#include "platform/paths.h"
#include "program_process.h"
#include "test_web_service.h"

namespace {

// Runs the online menus one frame at a time against a web service on this machine, and checks the
// screen number, the messages said and the panels after each step. SetUp builds the surroundings
// in order: the data tree in a temporary folder, the working folder moved there, the web client
// aimed at the service, and a session peer attached. Each test then starts from a typed login or a
// screen number and an account id set by hand. Screen numbers change between frames, so the count
// of frames run before a check is part of what is tested.
class OnlineScreens : public MenuFrames {
protected:
    void SetUp() override {
        MenuFrames::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data"));
        // The old folder has to be read before the change of folder, because TearDown returns to
        // it.
        ASSERT_TRUE(getcwd(previous, sizeof previous));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        e->webClient.setHost(service.host().c_str());
        e->config.chatHost[0] = '\0';
        *e->account = account_t();
        // The broadcast address belongs to the loopback range, which keeps session traffic on this
        // machine.
        sessionTuning_t t;
        t.broadcastAddress = "127.255.255.255";
        t.defaultPort = 0;
        peer.setTuning(t);
        e->dplayPeer = &peer;
        e->dplayHandler = handleDplayMessage;
        e->serviceProviderGuid = sessionSpUdp;
    }
    // The peer is closed and its pointer cleared here because it is a member of the fixture: the
    // pointer would dangle once the fixture is destroyed. The working folder is also left before
    // dir is destroyed.
    void TearDown() override {
        if (e) {
            peer.Close(0);
            e->dplayPeer = nullptr;
            e->webClient.loginState = 0;
            *e->account = account_t();
            EXPECT_EQ(chdir(previous), 0);
        }
        MenuFrames::TearDown();
    }
    // Return is held for one frame only, which submits the form once. The answer is not in yet on
    // return: a login under way is on screen 445, and the caller runs one more frame to see
    // whether it leads to 10 or back to 444.
    void typeLogin(const char* pseudo, const char* password) {
        enter(444);
        frame();
        box(boxLoginName).typed.setText(pseudo);
        box(boxLoginPassword).typed.setText(password);
        e->keyDown[VK_RETURN] = true;
        frame();
        e->keyDown[VK_RETURN] = false;
    }
    tempDir dir;
    char previous[4096] = {};
    testWebService_t service;
    sessionPeer_t peer;
};

TEST_F(OnlineScreens, LoginByPseudoAndPasswordReachesTheLobbyWithItsStats) {
    typeLogin("remi", "secret");
    EXPECT_EQ(e->screenState.load(), 445);
    frame();  // the identifying request
    EXPECT_EQ(e->screenState.load(), 10);
    EXPECT_EQ(e->account->id, 42);
    // The thread takes no fixed number of frames, so this waits for the screen to change instead
    // of counting.
    framesWhileOn(10);  // the login thread
    EXPECT_EQ(e->screenState.load(), 2000);
    EXPECT_TRUE(said("Identifiants Corrects"));
    frame();
    EXPECT_EQ(e->screenState.load(), 0);
    frame();
    EXPECT_STREQ(panel(pnlStats).text, "stats");
    EXPECT_TRUE(panel(pnlStats).visible);
    EXPECT_TRUE(e->isOperatorAccount);
    EXPECT_TRUE(e->buttons[btnPlay]->visible);  // a validated account
    // The identity was saved: the next start goes to the lobby without typing.
    std::string saved;
    EXPECT_TRUE(readWholeFile(dir.file("data/player.ini"), saved));
    EXPECT_EQ(saved.find("secret"), std::string::npos) << "the password is stored sealed";
    const auto queries = service.queries();
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0].method, "get_id");
}

TEST_F(OnlineScreens, UnknownAccountStaysOnTheLoginForm) {
    // Id 0 in the answer means that no account matched; the other login test gets 42 at the same
    // step.
    service.setAnswer("get_id", "<REPONSE><ID_PLAYER>0</ID_PLAYER></REPONSE>");
    typeLogin("remi", "wrong");
    frame();
    EXPECT_EQ(e->screenState.load(), 444);
    EXPECT_TRUE(said("Compte joueur inconnu"));
    EXPECT_EQ(e->account->id, 0);
}

TEST_F(OnlineScreens, GameListShowsTheServiceGamesAndAHoveredRowsRules) {
    e->account->id = 42;
    e->screenState = 1;
    frame();
    ASSERT_EQ(e->screenState.load(), 2);
    EXPECT_EQ(e->gameServerCount, 2);
    frame();
    e->mouseX = width / 2;
    // The bracket is a height measured from the bottom of the screen, and the subtraction turns it
    // into a distance from the top. With a height of 600 it is 390 - 25 = 365, so the mouse goes
    // to y = 235.
    e->mouseY = int(height - (0.65 * height - 1.5 * height / 36.0));  // the first row
    frame();
    // The text is in a single-byte character set, where \xe8 is the accented e. The escape ends
    // there because g is not a hexadecimal digit.
    EXPECT_STREQ(panel(pnlRules).text, "R\xe8gles : pas de camping");
    click(btnListBack);
    EXPECT_EQ(e->screenState.load(), 10);
    e->screenState = SCREEN_HOME;
}

TEST_F(OnlineScreens, TournamentsListTheirEntriesAndTheTeamsOfOne) {
    e->account->id = 42;
    enter(0);
    frame();
    click(btnTournaments);
    ASSERT_EQ(e->screenState.load(), 350);
    frame();
    ASSERT_EQ(e->screenState.load(), 351);
    // Two entries are needed for the Next button below to move from key 3 to key 4.
    ASSERT_EQ(e->tournaments.size(), 2u);
    frame();
    EXPECT_EQ(e->tournamentKey, 3);
    click(btnTournamentNext);
    frame();
    EXPECT_EQ(e->tournamentKey, 4);
    EXPECT_EQ(e->tournamentRound, 2);
    click(btnTournamentTeams);
    ASSERT_EQ(e->screenState.load(), 352);
    frame();
    ASSERT_EQ(e->screenState.load(), 353);
    ASSERT_EQ(e->tournamentTeams.size(), 2u);
    EXPECT_EQ(e->tournamentTeams[0].members.size(), 3u);
    frame();
    click(btnTournamentPlay);
    EXPECT_EQ(e->screenState.load(), 1);
    e->screenState = SCREEN_HOME;
}

TEST_F(OnlineScreens, MapWhoseDigestDiffersFromTheListIsRefusedByName) {
    e->account->id = 42;
    e->lanMode = false;
    e->screenState = 150;
    frame();
    ASSERT_EQ(e->screenState.load(), 151);
    ASSERT_EQ(e->mapList.count, 2);
    EXPECT_STREQ(e->mapList.entries[0].name, "bv_arena");  // its digests are not the files'
    click(btnLaunchGame);
    // Runs until the list screen 151 is back, four frames at most, so a launch that goes through
    // fails the checks below instead of hanging the test.
    for (int i = 0; i < 4 && e->screenState.load() != 151; ++i) frame();
    EXPECT_TRUE(said("ERREUR MAP bv_arena INVALIDE"));
    EXPECT_EQ(e->screenState.load(), 151);
    EXPECT_FALSE(world.bsp);
}

TEST_F(OnlineScreens, HostLeavingItsGameDeletesItsRegistration) {
    e->account->id = 42;
    e->lanMode = false;
    e->serverKey = 57;
    enter(51);
    frame();
    click(btnHostBack);
    EXPECT_EQ(e->screenState.load(), 1);
    // Leaving the screen does not wait for the web service, so the queries are read only once two
    // have arrived.
    ASSERT_TRUE(service.waitForQueries(2));
    bool deleted = false;
    // Searches all the queries, so the order of arrival does not matter. The key is counted before
    // at() is called, since at() throws when it is absent.
    for (const auto& q : service.queries())
        deleted = deleted || (q.method == "delete_server" && q.values.count("CLE_SERVEUR") && q.values.at("CLE_SERVEUR") == "57");
    EXPECT_TRUE(deleted);
    e->screenState = SCREEN_HOME;
}

}  // namespace
