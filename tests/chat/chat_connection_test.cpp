// chat_connection_test.cpp - the game's chat client against a stand-in chat server on the
// loopback: connecting, what the client sends (lines, private copies, the status every 5
// seconds) and what each server message changes in the game, a frame too long for the wire, and
// a server that goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "core/aplayer.h"
#include "core/engine.h"
#include "gl_test_context.h"
#include "graphics/chat_box.h"
#include "graphics/news_ticker.h"
#include "network/chat_client.h"
#include "platform/clock.h"
#include "loopback_port.h"
#include "test_chat_server.h"
#include "wait_until.h"

namespace {

class ChatConnection : public ::testing::Test {
protected:
    testChatServer_t server;
    std::unique_ptr<Engine> e = std::make_unique<Engine>();

    void SetUp() override {
        ASSERT_GT(server.port(), 0);
        e->mainChatBox = new Cchat(0, 0, 10, nullptr);
        e->account = new account_t;
        e->account->id = 42;
        e->account->score = 1234;
        std::strcpy(e->account->name, "R\xe9mi");
        auto* me = new Aplayer;
        me->isLocal = true;
        me->outfit = 3;
        me->position = vec3_t(10, 20, 30);
        e->players.push_back(me);
        e->playerCount.store(1);
        e->localIndex = 0;
        engine = e.get();
        ASSERT_EQ(connectChatServer(&e->chatSocket, server.host().c_str(), CHAT_DEFAULT_PORT), 0);
        ASSERT_TRUE(server.waitForClients(1));
    }
    void TearDown() override {
        e->shutdown();  // joins the receive thread before the boxes go
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        engine = nullptr;
    }

    std::vector<std::string> mainLines() const {
        std::vector<std::string> out;
        for (const chatLine_t& l : e->mainChatBox->lines()) out.push_back(l.text);
        return out;
    }
    bool lineShown(const std::string& text) const {
        const auto lines = mainLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // Sends a chat line from the server and waits until the box shows it: every message sent
    // before it has then been applied.
    void markApplied(const char* marker) {
        server.sendMessage(std::string("<racine><pseudo>srv</pseudo><msg>") + marker + "</msg></racine>");
        ASSERT_TRUE(waitUntil([&] { return lineShown(std::string("srv:") + marker); })) << marker;
    }
    Aplayer& me() { return *e->players[0]; }
};
}  // namespace

TEST(ChatConnect, FailuresGiveTheirCodes) {
    auto made = std::make_unique<Engine>();
    Engine& e = *made;
    int slot = SOCKET_NONE;
    EXPECT_EQ(connectChatServer(e, &slot, "pas un nom", CHAT_DEFAULT_PORT), 2);
    EXPECT_EQ(slot, SOCKET_NONE);
    EXPECT_EQ(connectChatServer(e, &slot, "127.0.0.1:99999", CHAT_DEFAULT_PORT), 2);
    // Refused: the socket stays in the slot, so that the menus do not try again; sends on it do nothing.
    EXPECT_EQ(connectChatServer(e, &slot, "127.0.0.1", unusedLoopbackPort()), 4);
    EXPECT_NE(slot, SOCKET_NONE);
    e.chatSocket = slot;
    e.account = new account_t;
    std::strcpy(e.account->name, "Lise");
    EXPECT_EQ(sendChatLine(e, "dans le vide", false), 1);
    e.shutdown();
    EXPECT_EQ(e.chatSocket, SOCKET_NONE);
}

TEST_F(ChatConnection, LinesArriveFramedAndEscapedOnlyWithAnAccountName) {
    sendChatLine("bonjour <tous> & \"toi\"");
    sendPrivateChatLine("equipe\r\nKILL");
    sendChatLine("");
    ASSERT_TRUE(server.waitForMessages(2));
    e->account->name[0] = '\0';
    sendChatLine("sans nom");
    sendChatStatus();
    std::strcpy(e->account->name, "Lise");
    sendChatLine("fin");
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(server.messages(), (std::vector<std::string>{
                                     "<racine><pseudo>R\xe9mi</pseudo><msg>bonjour &lt;tous&gt; &amp; &quot;toi&quot;</msg></racine>",
                                     "<racine><pseudo>R\xe9mi</pseudo><msg>equipe  KILL</msg><priv>oui</priv></racine>",
                                     "<racine><pseudo>Lise</pseudo><msg>fin</msg></racine>",
                                 }));
}

TEST_F(ChatConnection, StatusGoesEveryFiveSecondsWithTheGamesModeAndMap) {
    fakeClock_t clock;
    clock.now = 1000000000;
    setClockSource(&clock);
    e->screenState.store(51);
    e->modeCtf = true;
    me().team = 1;
    me().health = 64;
    e->scoreTerro = 3;
    std::strcpy(e->mapName, "bv_ctf");
    e->lastStatusTick = tickCount();
    for (int ms = 0; ms <= 12000; ms += 100) {  // 12 seconds of frames, 100 ms apart
        e->runChatStatusJob();
        clock.advanceMs(100);
    }
    setClockSource(nullptr);
    ASSERT_TRUE(server.waitForMessages(2));
    const auto m = server.messages();
    ASSERT_EQ(m.size(), 2u);  // at 5.1 s and 10.2 s
    EXPECT_EQ(m[0], "<who><pseudo>R\xe9mi</pseudo><site>Partie en cours v157</site><map>bv_ctf CTF #2</map>"
                    "<score>3</score><life>64</life><id_player>42</id_player><host>0</host><MODE>1</MODE>"
                    "<DESARME>0</DESARME><ECOUTE>0</ECOUTE><STORM>1</STORM></who>");
    // In LAN mode, nothing.
    e->lanMode = true;
    sendChatStatus();
    e->lanMode = false;
    e->playerCount.store(0);
    e->screenState.store(2);
    sendChatStatus();
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(server.messages()[2], "<who><pseudo>R\xe9mi</pseudo><site>Liste des parties</site><score>1234</score></who>");
}

TEST_F(ChatConnection, EachServerCommandHasItsEffect) {
    // A chat line: shown with its sound while the chat is shown, nothing while it is hidden.
    server.sendMessage("<racine><pseudo>Lise</pseudo><msg>salut, \xe7" "a va ?</msg></racine>");
    ASSERT_TRUE(waitUntil([&] { return lineShown("Lise:salut   a va ?"); }));
    e->chatShown = false;
    server.sendMessage("<racine><pseudo>Lise</pseudo><msg>cache</msg></racine>");
    server.sendMessage("<ECOUTEON/>");
    ASSERT_TRUE(waitUntil([&] { return e->listening.load(); }));
    EXPECT_FALSE(lineShown("Lise:cache"));
    e->chatShown = true;

    // Disarm keeps the first saved outfit; rearm puts it back; a second rearm changes nothing.
    server.sendMessage("<NIGHT>1</NIGHT>");
    server.sendMessage("<NIGHT>oui</NIGHT>");
    markApplied("disarmed");
    {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        EXPECT_TRUE(e->disarmed);
        EXPECT_EQ(me().outfit, 14);
        EXPECT_EQ(e->savedOutfit, 3);
    }
    server.sendMessage("<NIGHT>0</NIGHT>");
    server.sendMessage("<NIGHT>0</NIGHT>");
    markApplied("rearmed");
    {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        EXPECT_FALSE(e->disarmed);
        EXPECT_EQ(me().outfit, 3);
    }

    server.sendMessage("<ECOUTEOFF/>");
    ASSERT_TRUE(waitUntil([&] { return !e->listening.load(); }));
    server.sendMessage("<STORM>0</STORM>");
    ASSERT_TRUE(waitUntil([&] { return e->stormActive.load() && e->lightningFlash.load(); }));
    server.sendMessage("<STORM>1</STORM>");
    ASSERT_TRUE(waitUntil([&] { return !e->stormActive.load() && !e->lightningFlash.load(); }));

    // A kick in operator mode does nothing; otherwise it sends the player back to the menus.
    e->operatorMode = true;
    server.sendMessage("<KILL/>");
    markApplied("operateur");
    EXPECT_FALSE(e->leaveRequested.load());
    EXPECT_FALSE(e->menuMode.load());
    e->operatorMode = false;
    server.sendMessage("<KILL/>");
    ASSERT_TRUE(waitUntil([&] { return e->leaveRequested.load(); }));
    EXPECT_TRUE(e->menuMode.load());
    ASSERT_TRUE(waitUntil([&] { return lineShown("tu a ete vire par un admin"); }));

    // Nothing changes for who, m, unknown roots and text that is not XML.
    const size_t before = mainLines().size();
    server.sendMessage("<who><pseudo>x</pseudo></who>");
    server.sendMessage("<m>x</m>");
    server.sendMessage("<INCONNU/>");
    server.sendMessage("<<<");
    markApplied("fin");
    EXPECT_EQ(mainLines().size(), before + 1);
}

TEST_F(ChatConnection, ScrollSetsTheNewsTickersMessage) {
    glTestContext gl;  // the ticker's font makes textures
    REQUIRE_GL(gl);
    // Made before the connection, as Engine::init makes it before the login connects.
    e->closeChatConnection();
    e->newsTicker = new news_ticker(640);
    ASSERT_EQ(connectChatServer(&e->chatSocket, server.host().c_str(), CHAT_DEFAULT_PORT), 0);
    ASSERT_TRUE(server.waitForClients(2));
    server.sendMessage("<SCROLL><LINE>Tournoi ce soir</LINE><LINE>21h</LINE></SCROLL>");
    ASSERT_TRUE(waitUntil([&] { return e->newsTicker->messageActive(); }));
    markApplied("apres");
    // The ticker goes while the GL context lives.
    e->closeChatConnection();
    delete e->newsTicker;
    e->newsTicker = nullptr;
}

TEST_F(ChatConnection, FrameOfSeventyKilobytesIsDroppedAndTheNextRead) {
    server.sendRaw("<racine><pseudo>x</pseudo><msg>" + std::string(70 * 1024, 'a') + "</msg></racine>" +
                   std::string(1, '\0'));
    markApplied("suivant");
    EXPECT_EQ(mainLines(), (std::vector<std::string>{"srv:suivant"}));
}

TEST_F(ChatConnection, ServerClosingMidGameEndsNothingElse) {
    e->screenState.store(51);
    server.closeClients();
    // Sends into the dead connection do nothing: no SIGPIPE, no wait.
    for (int i = 0; i < 50; ++i) {
        sendChatLine("encore");
        sendChatStatus();
    }
    EXPECT_EQ(e->screenState.load(), 51);
    EXPECT_FALSE(e->leaveRequested.load());
    EXPECT_NE(e->chatSocket, SOCKET_NONE);  // not connected again, not forgotten either
    e->closeChatConnection();
    EXPECT_FALSE(e->chatThread.joinable());
    EXPECT_EQ(e->chatSocket, SOCKET_NONE);
}

TEST_F(ChatConnection, ShutdownWakesAndJoinsTheReceiveThread) {
    markApplied("pret");  // the thread is in its receive
    e->shutdown();
    EXPECT_FALSE(e->chatThread.joinable());
    EXPECT_EQ(e->chatSocket, SOCKET_NONE);
}
