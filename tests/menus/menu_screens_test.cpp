// menu_screens_test.cpp - the screens in a real window, one frame at a time: the one-frame lag of the
// buttons, the create screen's options, the hand-over to the game, and the screens' refusals.
#include <cstdio>
#include <cstring>

#include "core/frame_limiter.h"
#include "gl_test_context.h"
#include "graphics/map_box.h"
#include "map/world.h"
#include "menu_fixture.h"
#include "network/chat_client.h"
#include "program_process.h"
#include "test_chat_server.h"

#include <unistd.h>

#include <filesystem>
namespace fs = std::filesystem;

namespace {

// Drives the engine's menus frame by frame: a test puts the engine on a screen number, sets the
// pointer, keys or typed text, runs frame() or click(), and reads back the next screen, the
// panels, the options and the chat lines. A screen's handler moves on by writing screenState, so a
// chain of screens takes one frame per link and the tests count frames exactly, except where a
// login thread answers. MenuScreens starts from a create screen with one map, GameList from a
// filled server list. State that SetUp does not reset, such as the account's id or menuMode, is
// put back by the test that changes it.
class MenuScreens : public MenuFrames {
protected:
    // The create screen with its map list, the session initialized as the LAN screen leaves it.
    void onCreateScreen(const char* mapName = "bv_ctf") {
        e->lanMode = true;
        e->mapList.count = 1;
        e->mapList.entries[0] = mediaEntry_t();
        std::snprintf(e->mapList.entries[0].name, sizeof e->mapList.entries[0].name, "%s", mapName);
        static_cast<MapBox*>(e->buttons[mapBox])->setMapList(&e->mapList);
        // The selection is held twice, in the map box and in selectedMap, and both must name entry
        // 0.
        static_cast<MapBox*>(e->buttons[mapBox])->selected = 0;
        e->selectedMap = 0;
        enter(151);
        frame();
    }
};

// The last of click()'s three frames is the one that acts on the release, so screenState already
// reads 990 while the visible buttons are still those of the home screen. A further frame is
// needed before a LAN button can be clicked.
TEST_F(MenuScreens, ButtonsOfANewScreenShowFromItsSecondFrameAndTheOldScreenKeepsItsClick) {
    enter(SCREEN_HOME);
    frame();
    ASSERT_TRUE(e->buttons[btnLan]->visible);
    // The LAN button's click: the home screen handles it and the LAN screen starts.
    click(btnLan);
    EXPECT_EQ(e->screenState.load(), 990);
    EXPECT_FALSE(e->buttons[btnLanJoin]->visible);
    frame();
    EXPECT_TRUE(e->lanMode);
    EXPECT_EQ(e->inputFocus, int(boxLanName));
    // The LAN screen's buttons were not drawn in the frame that left home; they are now.
    EXPECT_TRUE(e->buttons[btnLanJoin]->visible);
    EXPECT_FALSE(e->buttons[btnLan]->visible);
    // Back on 990 goes home with the LAN mode off.
    click(btnBack);
    EXPECT_EQ(e->screenState.load(), SCREEN_HOME);
    EXPECT_FALSE(e->lanMode);
}

// The key stays down for both frames: the first goes from home to 11, the second from 11 to 10.
// The test stops there and runs no frame of screen 10, where the login is awaited.
TEST_F(MenuScreens, HeldEnterOnTheHomeScreenStartsOnlinePlay) {
    enter(SCREEN_HOME);
    e->keyDown[VK_RETURN] = true;
    frame();
    EXPECT_EQ(e->screenState.load(), 11);
    frame();
    EXPECT_EQ(e->screenState.load(), 10);
    EXPECT_STREQ(panel(pnlStatus).text, "Brennavolt -chargement-");
}

// Both boxes stay checked throughout, which shows that a hidden box does not count: headshotOnly
// is false until sniper although its box is checked, and free-for-all keeps DAMAGE_NORMAL despite
// the friendly fire box.
TEST_F(MenuScreens, CreateOptionsFollowTheModePictureShown) {
    onCreateScreen();
    option(optHeadshots).setChecked(true);
    option(optFriendly).setChecked(true);
    struct row_t {
        bool headshotsShown, friendlyShown, headshotOnly;
        int damageMode;
    };
    // Free-for-all, then each click of the picture: team, CTF, sniper, duel, free-for-all.
    const row_t rows[] = {
        {false, false, false, DAMAGE_NORMAL}, {false, false, false, DAMAGE_FRIENDLY},
        {false, true, false, DAMAGE_FRIENDLY}, {true, true, true, DAMAGE_FRIENDLY},
        {true, true, true, DAMAGE_FRIENDLY},   {false, false, false, DAMAGE_NORMAL},
    };
    const int pictures[] = {btnModeFfa, btnModeTeam, btnModeCtf, btnModeSniper, btnModeDuel, btnModeFfa};
    for (int step = 0; step < 6; ++step) {
        const row_t& r = rows[step];
        // The click of the step before changed the mode in its last frame; the pictures and
        // options follow in this one.
        frame();
        EXPECT_TRUE(e->buttons[size_t(pictures[step])]->visible) << "step " << step;
        EXPECT_EQ(option(optHeadshots).shown, r.headshotsShown) << "step " << step;
        EXPECT_EQ(option(optFriendly).shown, r.friendlyShown) << "step " << step;
        EXPECT_EQ(panel(pnlDamageLabel).visible, r.friendlyShown) << "step " << step;
        EXPECT_EQ(e->headshotOnly, r.headshotOnly) << "step " << step;
        EXPECT_EQ(e->damageMode, r.damageMode) << "step " << step;
        // Five clicks for six steps: the last step only looks, so the flags below are those of
        // free-for-all reached again.
        if (step < 5) click(pictures[step]);
    }
    EXPECT_FALSE(e->modeCtf || e->modeDuel || e->modeSniper || e->modeTeam);
}

// Sniper keeps eight of the 28 toggles, 0 to 3 and 20 to 23. Leaving the mode brings the others
// back, and leaving the create screen hides them all.
TEST_F(MenuScreens, SniperModeOffersOnlyItsWeapons) {
    onCreateScreen();
    e->modeSniper = true;
    frame();
    ASSERT_EQ(e->weaponToggles.size(), 28u);
    for (size_t i = 0; i < 28; ++i)
        EXPECT_EQ(e->weaponToggles[i]->shown, i < 4 || (i >= 20 && i < 24)) << "weapon " << i;
    e->modeSniper = false;
    frame();
    for (option_bouton* t : e->weaponToggles) EXPECT_TRUE(t->shown);
    enter(990);
    frame();
    for (option_bouton* t : e->weaponToggles) EXPECT_FALSE(t->shown);
}

TEST_F(MenuScreens, MaximumPlayersButtonsShowUnlimitedAtZero) {
    onCreateScreen();
    e->maxPlayers = 0;
    frame();
    EXPECT_STREQ(panel(pnlMaxPlayers).text, "illimit\xe9");
    click(btnPlayersMore);
    // maxPlayers changes in the click's last frame, but its panel is read only after one more.
    frame();
    EXPECT_EQ(e->maxPlayers, 2);
    EXPECT_STREQ(panel(pnlMaxPlayers).text, "2");
    click(btnPlayersLess);
    // From 2 the first click gives 0 and this one must leave it there, not go negative.
    click(btnPlayersLess);
    EXPECT_EQ(e->maxPlayers, 0);
}

TEST_F(MenuScreens, LaunchWithoutAnyMapStaysAndSaysWhy) {
    onCreateScreen();
    // Only the count is emptied; entry 0 still holds bv_ctf. A launch that read the entry without
    // looking at the count would find a name, so the empty mapName below shows that it did not.
    e->mapList.count = 0;
    static_cast<MapBox*>(e->buttons[mapBox])->setMapList(&e->mapList);
    click(btnLaunchGame);
    EXPECT_EQ(e->screenState.load(), 50);
    frame();
    EXPECT_EQ(e->screenState.load(), 151);
    EXPECT_TRUE(said("Aucune map disponible"));
    EXPECT_EQ(e->mapName[0], '\0');
}

// Index 5 in a list of one entry. Screen 50 is set directly, so its handler has to check the range
// itself and cannot rely on the click that normally leads there.
TEST_F(MenuScreens, SelectionPastTheListIsNoMap) {
    onCreateScreen();
    static_cast<MapBox*>(e->buttons[mapBox])->selected = 5;  // a list that shrank under the selection
    frame();
    e->screenState = 50;
    frame();
    EXPECT_EQ(e->screenState.load(), 151);
}

TEST_F(MenuScreens, WebServiceDigestThatCannotBeComputedRefusesTheMap) {
    onCreateScreen();
    e->lanMode = false;
    std::snprintf(e->mapList.entries[0].wadMd5, sizeof e->mapList.entries[0].wadMd5, "%s",
                  "0123456789abcdef0123456789abcdef");
    // The digest left from before equals the listed one. If a failed computation kept it, the
    // comparison would succeed and the error line would not appear.
    std::snprintf(e->mapDigest, sizeof e->mapDigest, "%s", "0123456789abcdef0123456789abcdef");
    std::snprintf(e->mapName, sizeof e->mapName, "bv_ctf");
    e->screenState = 2052;
    frame();
    // No digest of the map's files could be made: a mismatch, not the previous digest.
    EXPECT_TRUE(said("ERREUR MAP bv_ctf INVALIDE"));
    EXPECT_EQ(e->screenState.load(), 151);
    EXPECT_EQ(e->inputFocus, int(boxGameRules));
}

// Enter goes down in the same frame that ends the menus. If prevKeyDown stayed false, the game's
// first frame would take the key for a new press.
TEST_F(MenuScreens, EnterThatStartsTheGameIsNoNewPressInTheGame) {
    e->screenState = 51;
    e->prevKeyDown[VK_RETURN] = false;
    e->keyDown[VK_RETURN] = true;
    frame();
    EXPECT_FALSE(e->menuMode);
    EXPECT_TRUE(e->prevKeyDown[VK_RETURN]);  // the game's edge test sees it as held, not new
    // The frame switched the menus off; they are put back on for what runs next.
    e->menuMode = true;
}

// The path is 63, 264, 64, 990, one frame each. Screen 264 refuses the name and sets
// leaveRequested, then 64 acts on the request and clears it, so the game is left once.
TEST_F(MenuScreens, MapNameThatLeavesTheDataTreeLeavesTheJoinedGameOnce) {
    e->lanMode = true;
    std::snprintf(e->mapName, sizeof e->mapName, "../../etc/passwd");
    e->screenState = 63;
    frame();
    EXPECT_EQ(e->screenState.load(), 264);
    frame();
    EXPECT_TRUE(e->leaveRequested.load());
    EXPECT_EQ(e->screenState.load(), 64);
    frame();
    EXPECT_EQ(e->screenState.load(), 990);
    EXPECT_FALSE(e->leaveRequested.load());
    int lines = 0;
    // Adds one for each line equal to the text, trailing space included. said() would not notice
    // the message printed twice.
    for (const auto& l : e->mainChatBox->lines()) lines += l.text == "probl\xe8me lecture du fichier map ";
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(said("map cleanup"));
}

TEST_F(MenuScreens, MapThatDoesNotLoadLeavesTheJoinedGame) {
    // A WAD that opens beside a BSP that is refused: the load throws and the game is left.
    tempDir dir;
    // Leaving a file out makes data/map a folder of its own (of links), where the broken map goes.
    ASSERT_TRUE(linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data", {"map/bv_testbed.map"}));
    // If data/map were still a link, the two broken files below would be written into the source
    // tree.
    ASSERT_FALSE(fs::is_symlink(dir.file("data/map")));
    ASSERT_TRUE(writeBytes(dir.file("data/map/bv_broken.wad"), "WAD3"));
    ASSERT_TRUE(writeBytes(dir.file("data/map/bv_broken.bsp"), "not a map"));
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    // The map is looked up from the working directory, which belongs to the whole process. Nothing
    // between here and the change back may return early, so the checks in between must not be
    // ASSERTs.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    e->lanMode = true;
    std::snprintf(e->mapName, sizeof e->mapName, "bv_broken");
    e->screenState = 264;
    frame();
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(e->screenState.load(), 64);
    EXPECT_TRUE(e->leaveRequested.load());
    EXPECT_TRUE(said("probl\xe8me lecture du fichier map "));
    frame();
    EXPECT_EQ(e->screenState.load(), 990);
}

// enumHandle 0 means that no search was started, and going back must work all the same. The target
// depends on lanMode: the LAN screen 990 with it, screen 1 without.
TEST_F(MenuScreens, SessionSearchBackWorksBeforeAnyEnumeration) {
    e->lanMode = true;
    e->enumHandle = 0;
    enter(110);
    frame();
    click(btnSearchBack);
    EXPECT_EQ(e->screenState.load(), 990);
    e->lanMode = false;
    enter(110);
    frame();
    click(btnSearchBack);
    EXPECT_EQ(e->screenState.load(), 1);
}

// Enter on 555 leads to 556, which checks the form and either returns to 555 with one chat line
// per fault or goes on to 8. The first form has all three faults: no name, a password of 4
// characters and an at sign in first place.
TEST_F(MenuScreens, AccountFormPrintsEachFaultAndCopiesAGoodFormBounded) {
    enter(555);
    box(boxNewName).typed.setText("");
    box(boxNewPassword).typed.setText("abcd");
    box(boxNewEmail).typed.setText("@nowhere.fr");
    e->keyDown[VK_RETURN] = true;
    frame();
    // The key comes up before the next frame, so that it cannot send the form again.
    e->keyDown[VK_RETURN] = false;
    EXPECT_EQ(e->screenState.load(), 556);
    frame();
    EXPECT_EQ(e->screenState.load(), 555);
    EXPECT_TRUE(said("Pseudo trop petit"));
    EXPECT_TRUE(said("Mot de passe trop petit"));
    EXPECT_TRUE(said("Email incorrect"));

    box(boxNewName).typed.setText("bob");
    box(boxNewPassword).typed.setText("secret");
    const std::string longMail = "someone.with.a.long.name@example.org.fr";  // 39: the box takes 40
    box(boxNewEmail).typed.setText(longMail.c_str());
    e->screenState = 556;
    frame();
    EXPECT_EQ(e->screenState.load(), 8);
    EXPECT_STREQ(e->account->name, "bob");
    // The account's field may be shorter than the typed address: the copy is cut to the field's
    // size less one, which leaves room for the ending zero.
    EXPECT_EQ(std::string(e->account->email), longMail.substr(0, sizeof e->account->email - 1));
}

TEST_F(MenuScreens, DebugLoginReachesTheLobbyWithoutTheChatServer) {
    e->config.debug = true;
    e->webClient.offline = true;
    e->account->id = 7;
    e->chatSocket = SOCKET_NONE;
    std::snprintf(e->config.chatHost, sizeof e->config.chatHost, "127.0.0.1");
    e->screenState = 10;
    // The answer comes from a thread, so the number of frames is not fixed; the wait ends when the
    // screen changes or after ten seconds.
    framesWhileOn(10);  // the login thread's fixed account
    EXPECT_EQ(e->screenState.load(), 2000);
    EXPECT_TRUE(said("Identifiants Corrects"));
    EXPECT_FALSE(said("Connexion au serveur RuvoVoro impossible"));
    frame();
    EXPECT_EQ(e->screenState.load(), 0);
    e->config.chatHost[0] = '\0';
    e->account->id = 0;
    e->webClient.offline = false;
}

// The web client is not offline here, so the login really calls the loopback port set in SetUp and
// fails there without a long wait.
TEST_F(MenuScreens, FailedLoginGoesHomeWithItsReason) {
    e->account->id = 7;
    e->screenState = 10;
    framesWhileOn(10);
    EXPECT_EQ(e->screenState.load(), SCREEN_HOME);
    EXPECT_TRUE(said("Echec de la connexion avec le serveur (v\xe9rifiez l'adresse dans bvconfig)"));
    EXPECT_EQ(e->webClient.loginState.load(), 0);  // a later identification asks again
    e->account->id = 0;
}

// With account id 0, screen 9 passes to 4. The frame before the click lets screen 4 show its back
// button.
TEST_F(MenuScreens, ScreenWithoutAccountHasAWayHome) {
    e->account->id = 0;
    e->screenState = 9;
    frame();
    EXPECT_EQ(e->screenState.load(), 4);
    frame();
    click(btnBack);
    EXPECT_EQ(e->screenState.load(), SCREEN_HOME);
}

TEST_F(MenuScreens, LogoutScreenQuitButtonReturnsToTheLobby) {
    enter(2565);
    frame();
    click(btnQuit);
    EXPECT_EQ(e->screenState.load(), 0);
}

// Checks the flag of each box, not the drawn text: a new box for a password belongs in the first
// list.
TEST_F(MenuScreens, PasswordBoxesShowStars) {
    for (int i : {boxLoginPassword, boxNewPassword, boxGamePassword, boxJoinPassword}) EXPECT_TRUE(box(i).password) << i;
    for (int i : {boxLoginName, boxNewEmail, boxLanName, boxServerAddress, boxLobbyChat}) EXPECT_FALSE(box(i).password) << i;
}

// The star in a panel's text separates its lines. The three sizes matter because the tests index
// these vectors by enumerator: a widget left out would shift those after it.
TEST_F(MenuScreens, TitleNamesTheVersionAndTheWebHostOnItsSecondLine) {
    EXPECT_EQ(std::string(panel(pnlTitle).text), std::string("BRENNAVOLT v157*") + e->config.webHost);
    EXPECT_EQ(e->buttons.size(), size_t(MENU_BUTTON_COUNT));
    EXPECT_EQ(e->textPanels.size(), size_t(MENU_PANEL_COUNT));
    EXPECT_EQ(e->inputBoxes.size(), size_t(MENU_BOX_COUNT));
    EXPECT_STREQ(box(boxLanName).text(), "PLAYER 1");
}

}  // namespace

namespace {

// Fills the engine's server list directly, with no call to the web service, then opens the list on
// screen 2.
class GameList : public MenuFrames {
protected:
    // The count must fit in gameServers, as nothing here bounds it. Only game 1 is on bv_ctf, so
    // one row has a map with a thumbnail.
    void listGames(int count) {
        e->gameServerCount = count;
        for (int i = 0; i < count; ++i) {
            gameServer_t& g = e->gameServers[i];
            g = gameServer_t();
            std::snprintf(g.name, sizeof g.name, "partie %d", i);
            std::snprintf(g.desc, sizeof g.desc, "regles %d", i);
            std::snprintf(g.map, sizeof g.map, "%s", i == 1 ? "bv_ctf" : "bv_nowhere");
        }
        e->serverListOffset = 0;
        enter(2);
        frame();
    }
    // The pointer in the middle of row r (1 to 11) of the list.
    void pointAtRow(int r) {
        e->mouseX = width / 2;
        // The list is measured from the bottom of the window and the mouse from the top, hence the
        // subtraction. With a height of 720 a row is 20 high, and row 2 lies at 720 - (468 - 50) =
        // 302.
        e->mouseY = int(height - (0.65 * height - (r + 0.5) * height / 36.0));
    }
};

TEST_F(GameList, SevenGamesScrollToOffsetTwo) {
    listGames(7);
    // Four clicks give 1, 2, 2, 2. The click up then gives 1 at once, so clicks past the end are
    // not stored.
    for (int i = 0; i < 4; ++i) click(btnListDown);
    EXPECT_EQ(e->serverListOffset, 2);  // 2 + 5 = 7
    click(btnListUp);
    EXPECT_EQ(e->serverListOffset, 1);
}

// Rows count from 1 and games from 0, so with no scrolling row 2 is game 1. Row 9 would be game 8
// of a list ending at 6, and the panel keeps the rules last shown.
TEST_F(GameList, HoveredRowShowsItsRulesAndItsMapsThumbnail) {
    listGames(7);
    pointAtRow(2);  // the second game, on bv_ctf
    frame();
    EXPECT_STREQ(panel(pnlRules).text, "R\xe8gles : regles 1");
    EXPECT_STREQ(e->buttons[btnMapPicture]->imageName, "bv_ctf.bmp");
    pointAtRow(3);  // a map without a thumbnail: the unknown-map picture
    frame();
    EXPECT_STREQ(panel(pnlRules).text, "R\xe8gles : regles 2");
    // The unknown-map picture stands under the row's name, so the next frame does not load it again.
    EXPECT_STREQ(e->buttons[btnMapPicture]->imageName, "bv_nowhere.bmp");
    EXPECT_TRUE(e->buttons[btnMapPicture]->texture);
    pointAtRow(9);  // past the last game: nothing changes
    frame();
    EXPECT_STREQ(panel(pnlRules).text, "R\xe8gles : regles 2");
}

// Enter with no chat connection must not lose what was typed: the line stays in the box. The test
// empties it itself at the end.
TEST_F(GameList, LobbyChatHasTheFocusAndKeepsItsLineWithoutAChatServer) {
    listGames(1);
    EXPECT_EQ(e->inputFocus, int(boxLobbyChat));
    EXPECT_TRUE(e->chatInputOpen);
    e->chatSocket = SOCKET_NONE;
    box(boxLobbyChat).typed.setText("salut");
    e->keyDown[VK_RETURN] = true;
    frame();
    e->keyDown[VK_RETURN] = false;
    EXPECT_STREQ(box(boxLobbyChat).text(), "salut");
    box(boxLobbyChat).typed.setText("");
}

TEST_F(GameList, LobbyChatLineGoesFramedAndEscapedToTheChatServer) {
    testChatServer_t server;
    ASSERT_NE(e->account, nullptr);
    char savedName[sizeof e->account->name];
    // The whole buffer is saved, not just the text, so the name comes back byte for byte.
    std::memcpy(savedName, e->account->name, sizeof savedName);
    std::strcpy(e->account->name, "Lise");
    // The global engine points to this one while the chat client is in use, and goes back to null
    // at the end.
    engine = e;
    ASSERT_EQ(connectChatServer(&e->chatSocket, server.host().c_str(), CHAT_DEFAULT_PORT), 0);
    listGames(1);
    box(boxLobbyChat).typed.setText("salut <tous> & \"toi\"");
    e->keyDown[VK_RETURN] = true;
    frame();
    e->keyDown[VK_RETURN] = false;
    // The line travels over a socket, so it has to be awaited; messages()[0] exists only once one
    // has arrived.
    ASSERT_TRUE(server.waitForMessages(1));
    // The four special characters typed are escaped once each, while the tags of the frame stay as
    // they are. Once sent, the line leaves the box, unlike in the test without a server.
    EXPECT_EQ(server.messages()[0],
              "<racine><pseudo>Lise</pseudo><msg>salut &lt;tous&gt; &amp; &quot;toi&quot;</msg></racine>");
    EXPECT_STREQ(box(boxLobbyChat).text(), "");
    // Closed while the test server still exists, since that object ends with the test.
    e->closeChatConnection();
    std::memcpy(e->account->name, savedName, sizeof savedName);
    engine = nullptr;
}

}  // namespace
