// online_program_test.cpp - the program played online through its real menus under Xvfb, with X input,
// against the test web service and the test chat server on 127.0.0.1: the identification form, the
// lobby, the game list, a game created and registered by one program and joined from the list by
// another, leaving, and logging out. Each program writes its screen changes, status panel and text box
// lines to its cerr.txt; the test waits for those lines and for the requests the services see.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "netgame/loopback_game.h"
#include "game_driver.h"
#include "network/file_digest.h"
#include "network/xml_layer.h"
#include "online_driver.h"
#include "private_display.h"
#include "test_chat_server.h"
#include "test_web_service.h"

namespace {

using namespace menuDriver;
using gameDriver::spawn_t;

constexpr int BOB_ID = 42, BID_ID = 43;
const std::initializer_list<int> BOB = {KEY_B, KEY_O, KEY_B}, BID = {KEY_B, KEY_I, KEY_D};
const std::initializer_list<int> TOTO = {KEY_T, KEY_O, KEY_T, KEY_O}, TITI = {KEY_T, KEY_I, KEY_T, KEY_I};

std::string digestOf(const std::string& path) {
    char digest[33] = {};
    md5File(digest, path.c_str());
    return digest;
}

// `shooter` kills `target` on bv_ctf, both standing where they spawned last; until the shot is clear
// (in sight, not too close) the target spawns again. The kill shows in both kill feeds, and the target
// comes back.
void kill(game_t& shooter, game_t& target, const std::string& shooterName, const std::string& targetName) {
    const spawn_t from = gameDriver::lastSpawn(shooter.log());
    spawn_t at = gameDriver::lastSpawn(target.log());
    ASSERT_TRUE(from.ok && at.ok) << shooter.log() << target.log();
    std::string blocker;
    for (int i = 0; i < 8 && !(blocker = gameDriver::shotBlocker("bv_ctf", from, at, {})).empty(); ++i) {
        at = gameDriver::spawnAgain(target);
        ASSERT_TRUE(at.ok) << target.log();
    }
    ASSERT_EQ(blocker, "") << "from " << from.x << "," << from.y << " at " << at.x << "," << at.y;
    const size_t before = target.log().size();
    const std::string line = "feed " + shooterName + " a tu\xe9 " + targetName;
    const auto killed = [&] { return target.log().find(line, before) != std::string::npos; };
    const bool done = gameDriver::shootUntil(shooter, from, at, killed);
    shooter.screenshot("shooting");
    ASSERT_TRUE(done) << "from " << from.x << "," << from.y << " yaw " << from.yaw << " at " << at.x << "," << at.y
                      << "\n" << target.log().substr(before);
    EXPECT_TRUE(shooter.waitFor([&] { return shooter.log().find(line) != std::string::npos; })) << shooter.log();
    EXPECT_TRUE(gameDriver::respawnByFire(target, before).ok) << target.log().substr(before);
}

// A program's cerr.txt kept beside the screenshots when the test leaves, on every path.
struct keptLog_t {
    game_t& g;
    ~keptLog_t() { writeBytes(artefactDir() + "/" + g.name + "-cerr.txt", g.log()); }
};

class OnlineProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        ASSERT_GT(service.port(), 0);
        ASSERT_GT(chat.port(), 0);
        // The sealing key of data/player.ini goes to a folder of the test's.
        ::setenv("XDG_CONFIG_HOME", keys.path().c_str(), 1);
        ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
        service.addAccount("bob", "toto", BOB_ID);
        service.addAccount("bid", "titi", BID_ID);
        service.setChatServer(chat.host());
        service.keepGames();
        // The map the programs have, with its digests: the host's check passes.
        const std::string maps = std::string(BV_SOURCE_DIR) + "/data/map/";
        service.setAnswer("get_map", "<MAPS><MAP><NAME>bv_ctf</NAME><MAPPEUR>Lise</MAPPEUR><WADMD5>" +
                                         digestOf(maps + "bv_ctf.wad") + "</WADMD5><BSPMD5>" +
                                         digestOf(maps + "bv_ctf.bsp") + "</BSPMD5><HOST>" + service.host() +
                                         "</HOST></MAP></MAPS>");
        service.setAnswer("get_mp3", "<MP3S><MP3><NAME>dula_1</NAME><COMMENTAIRE>calme</COMMENTAIRE><HOST>" +
                                         service.host() + "</HOST><ID>1</ID></MP3></MP3S>");
    }
    std::string settings() const { return onlineSettings(service.host(), chat.host()); }
    // The queries of a method seen so far.
    std::vector<testWebService_t::query_t> queriesOf(const std::string& method) const {
        std::vector<testWebService_t::query_t> out;
        for (const auto& q : service.queries())
            if (q.method == method) out.push_back(q);
        return out;
    }
    bool waitQuery(const std::string& method, const std::string& key, const std::string& value) const {
        return waitFor([&] {
            for (const auto& q : queriesOf(method))
                if (q.values.count(key) && q.values.at(key) == value) return true;
            return false;
        });
    }
    bool chatSaw(const std::string& part) const {
        const auto all = chat.messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.find(part) != std::string::npos; });
    }
    static void quitFromHome(game_t& g) {
        g.clickButton(BACK_X, BACK_Y);
        ASSERT_TRUE(g.program->waitForExit(programDeadlineMs)) << g.log();
        ASSERT_TRUE(WIFEXITED(g.program->status)) << g.log();
        EXPECT_EQ(WEXITSTATUS(g.program->status), 0) << g.log();
        // Only the lines the program means to write.
        EXPECT_EQ(gameDriver::joinLines(gameDriver::unexpectedLines(g.log())), "");
    }
    // Two players log in; one creates a game, which the service lists; the other finds it in the list,
    // chats in the lobby and joins it; both play (the host killing the joiner when `withKill`); each
    // leaves, reporting its result, the host's game leaves the list, and both log out and quit.
    void playRegisteredGame(bool withKill);
    privateDisplay x;
    tempDir keys;
    testWebService_t service;
    testChatServer_t chat;
};

// One player: the identification form to the lobby, which the chat server hears about; the saved
// identity brings the next start to the lobby without typing; logging out forgets it.
TEST_F(OnlineProgram, LoginFormReachesTheLobbyAndLoggingOutForgetsTheSavedIdentity) {
    {
        game_t g("login", 0, 0, "bv_ctf", settings());
        keptLog_t log{g};
        ASSERT_TRUE(g.ok) << "no window";
        logIn(g, BOB, TOTO);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(g.logHas("chat Connexion au serveur RuvoVoro " + chat.host() + " Ok")) << g.log();
        EXPECT_TRUE(waitQuery("info_joueur", "LENUM", std::to_string(BOB_ID)));
        // The lobby's status report, every 5 seconds, names the player.
        EXPECT_TRUE(waitFor([&] { return chatSaw("<pseudo>bob</pseudo><site>Connexion v157</site>"); }))
            << (chat.messages().empty() ? "" : chat.messages().back());
        g.screenshot("lobby");
        std::string saved;
        ASSERT_TRUE(readWholeFile(g.dir.file("data/player.ini"), saved));
        EXPECT_EQ(saved.find("toto"), std::string::npos) << "the password is stored sealed";
        // The request log has a line per request, each with the password left out.
        std::string requests;
        ASSERT_TRUE(readWholeFile(g.dir.file("XML_log.txt"), requests));
        std::istringstream lines(requests);
        std::string line, query;
        size_t logged = 0;
        while (std::getline(lines, line)) {
            ASSERT_TRUE(testWebService_t::unscramble(line, WEB_SCRAMBLE_KEY, query)) << line;
            EXPECT_EQ(query.find("toto"), std::string::npos) << query;
            EXPECT_EQ(testWebService_t::parseQuery(query)["LEPASS"], "") << query;
            ++logged;
        }
        EXPECT_EQ(logged, service.queries().size());
        g.clickButton(BACK_X, BACK_Y);  // QUITTER in the lobby
        ASSERT_TRUE(g.program->waitForExit(programDeadlineMs)) << g.log();
        EXPECT_TRUE(WIFEXITED(g.program->status) && WEXITSTATUS(g.program->status) == 0) << g.log();
        EXPECT_EQ(gameDriver::joinLines(gameDriver::unexpectedLines(g.log())), "");

        // The same folder again: INTERNET goes to the lobby on the saved identity.
        service.clearQueries();
        g.program = std::make_unique<program_t>(g.dir.path(), programPath());
        g.window = waitForWindow(*g.program);
        ASSERT_FALSE(g.window.empty());
        ASSERT_TRUE(g.waitLine("screen 1100", 30000)) << g.log();
        g.clickButton(INTERNET_X, INTERNET_Y);
        ASSERT_TRUE(g.waitLine("screen 0")) << g.log();
        EXPECT_TRUE(queriesOf("get_id").empty()) << "nothing was typed";
        EXPECT_TRUE(waitQuery("info_joueur", "LENUM", std::to_string(BOB_ID)));

        const size_t from = g.log().size();
        g.clickButton(LOGOUT_X, LOGOUT_Y);
        ASSERT_TRUE(waitLineSince(g, "screen 2565", from)) << g.log();
        g.clickButton(CONFIRM_X, CONFIRM_Y);
        ASSERT_TRUE(waitLineSince(g, "screen 1100", from)) << g.log();
        EXPECT_TRUE(logHasSince(g, "chat D\xe9" "connect\xe9", from)) << g.log();
        EXPECT_FALSE(readWholeFile(g.dir.file("data/player.ini"), saved)) << "the identity is forgotten";
        quitFromHome(g);
    }
}

void OnlineProgram::playRegisteredGame(bool withKill) {
    game_t host("online-host", 0, 0, "bv_ctf", settings());
    keptLog_t hostLog{host};
    ASSERT_TRUE(host.ok) << "no host window";
    logIn(host, BOB, TOTO);
    if (HasFatalFailure()) return;
    openGameList(host);
    if (HasFatalFailure()) return;
    // Without the automatic balance both players are GIGN and spawn in one base, in sight of each other.
    createListedGame(host, "bv_ctf", false);
    if (HasFatalFailure()) return;
    // Registered from the address the host plays at, with its map's digest; the host joins it too.
    ASSERT_EQ(service.games().size(), 1u);
    const testWebService_t::game_t registered = service.games()[0];
    EXPECT_EQ(registered.ip, "127.0.0.1");
    EXPECT_EQ(registered.map, "bv_ctf");
    EXPECT_EQ(registered.md5, digestOf(std::string(BV_SOURCE_DIR) + "/data/map/bv_ctf.wad"));
    const std::string key = std::to_string(registered.key);
    EXPECT_TRUE(waitQuery("set_server", "ANTILAG", "0")) << "the balance turned off";
    EXPECT_TRUE(waitQuery("joinserver", "SERVERID", key));
    host.screenshot("hosting");

    game_t joiner("online-joiner", WIDTH, 0, "bv_ctf", settings());
    keptLog_t joinerLog{joiner};
    ASSERT_TRUE(joiner.ok) << "no joiner window";
    logIn(joiner, BID, TITI);
    if (HasFatalFailure()) return;
    openGameList(joiner);
    if (HasFatalFailure()) return;
    joiner.screenshot("list");
    // The lobby chat: typed on the list, it reaches the chat server; a line from the server shows in
    // both programs.
    joiner.keys({KEY_B, KEY_O, KEY_N, KEY_J, KEY_O, KEY_U, KEY_R, KEY_RETURN});
    EXPECT_TRUE(waitFor([&] { return chatSaw("<racine><pseudo>bid</pseudo><msg>bonjour</msg></racine>"); }));
    chat.sendMessage("<racine><pseudo>bob</pseudo><msg>salut</msg></racine>");
    EXPECT_TRUE(joiner.waitLine("chat bob:salut")) << joiner.log();
    EXPECT_TRUE(host.waitLine("chat bob:salut")) << host.log();

    joinFirstListedGame(joiner, "bob");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(joiner.logHas("map bv_ctf loaded")) << joiner.log();
    ASSERT_TRUE(joiner.waitLine("status Map Serveur: bv_ctf*Joueurs :2")) << joiner.log();
    ASSERT_TRUE(host.waitLine("status MAP : bv_ctf*attente joueurs ...*joueurs : 2")) << host.log();
    EXPECT_TRUE(waitFor([&] {
        for (const auto& q : queriesOf("joinserver"))
            if (q.values.count("LENUM") && q.values.at("LENUM") == std::to_string(BID_ID) &&
                q.values.count("SERVERID") && q.values.at("SERVERID") == key)
                return true;
        return false;
    })) << "the joiner's participation";

    host.clickButton(START_X, START_Y);
    joiner.clickButton(START_X, START_Y);
    ASSERT_TRUE(host.waitLine("menus off")) << host.log();
    ASSERT_TRUE(joiner.waitLine("menus off")) << joiner.log();
    host.screenshot("playing");
    joiner.screenshot("playing");
    // In the game, the status reports say so.
    EXPECT_TRUE(waitFor([&] { return chatSaw("<pseudo>bid</pseudo><site>Partie en cours v157</site>"); }));

    ASSERT_EQ(service.games().size(), 1u);
    const std::map<int, int> took = service.games()[0].participations;
    ASSERT_TRUE(took.count(BOB_ID) && took.count(BID_ID));
    if (withKill) {
        // The host kills the joiner: the victim reports the kill with both accounts and
        // participations, the killer asks for its grade.
        ASSERT_TRUE(gameDriver::waitSpawn(host, 0).ok && gameDriver::waitSpawn(joiner, 0).ok);
        kill(host, joiner, "bob", "bid");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitQuery("se_faire_tuer", "V", std::to_string(BID_ID)));
        const bool headshot = joiner.log().find("feed bob a tu\xe9 bid (headshot)") != std::string::npos;
        for (const auto& q : queriesOf("se_faire_tuer")) {
            EXPECT_EQ(q.values.at("HS"), headshot ? "1" : "0");
            EXPECT_EQ(q.values.at("P"), "titi");
            EXPECT_EQ(q.values.at("T"), std::to_string(BOB_ID));
            EXPECT_EQ(q.values.at("PV"), std::to_string(took.at(BID_ID)));
            EXPECT_EQ(q.values.at("PT"), std::to_string(took.at(BOB_ID)));
        }
        EXPECT_TRUE(waitQuery("get_niveau_grade", "J", std::to_string(BOB_ID)));
        // The report's answer raises the victim's grade (5 to 6), which its game announces.
        EXPECT_TRUE(joiner.waitLine("centre NOUVEAU GRADE, FELICITATIONS !")) << joiner.log();
    }

    // Escape goes back to the game's screen; RETOUR leaves, reporting the result.
    for (game_t* g : {&joiner, &host}) {
        const size_t from = g->log().size();
        ASSERT_TRUE(holdKeyUntilLine(*g, "Escape", "menus on", from)) << g->log();
        leaveGame(*g);
        if (HasFatalFailure()) return;
    }
    // Each reports its frags and deaths of the game under its participation: the joiner's deaths are
    // the kill and the suicides that moved it off the shooter's spot.
    int suicides = 0;
    for (size_t at = joiner.log().find("chat Vous allez mourrir"); at != std::string::npos;
         at = joiner.log().find("chat Vous allez mourrir", at + 1))
        ++suicides;
    const int kills = withKill ? 1 : 0;
    ASSERT_TRUE(waitQuery("quitter_server", "LENUM", std::to_string(BOB_ID)));
    for (const auto& q : queriesOf("quitter_server")) {
        const bool bob = q.values.at("LENUM") == std::to_string(BOB_ID);
        EXPECT_EQ(q.values.at("LAPARTIE"), std::to_string(took.at(bob ? BOB_ID : BID_ID)));
        if (bob) EXPECT_EQ(q.values.at("KILLER"), std::to_string(kills));
        else EXPECT_EQ(q.values.at("KILLED"), std::to_string(kills + suicides));
    }
    EXPECT_TRUE(waitQuery("delete_server", "CLE_SERVEUR", key));
    EXPECT_TRUE(service.games().empty()) << "the host's game left the list";

    for (game_t* g : {&joiner, &host}) {
        logOutFromList(*g);
        if (HasFatalFailure()) return;
        quitFromHome(*g);
        if (HasFatalFailure()) return;
    }
}

TEST_F(OnlineProgram, AGameCreatedOnOneProgramIsRegisteredListedAndJoinedFromAnother) { playRegisteredGame(false); }

// The same game, in which the host kills the joiner.
TEST_F(OnlineProgram, AKillInARegisteredGameIsReportedToTheServiceByTheVictim) { playRegisteredGame(true); }

}  // namespace
