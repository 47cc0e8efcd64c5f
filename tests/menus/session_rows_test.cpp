// session_rows_test.cpp - the session search screen's rows: one per session found, each joining its own
// session with its own private flag, the refusal of a session of the other kind, and expiry.
#include <cstdio>
#include <memory>

#include "menu_fixture.h"
#include "network/game_session.h"
#include "network/session_records.h"
#include "platform/clock.h"

namespace {

class SessionRows : public MenuFrames {
protected:
    void SetUp() override {
        MenuFrames::SetUp();
        if (IsSkipped()) return;
        freeSessionList(*e);
        e->sessionListExpiry = 60000;
        e->lanMode = true;
        e->privateGame = false;
        box(boxJoinPassword).typed.setText("");
    }
    void TearDown() override {
        if (e) freeSessionList(*e);
        MenuFrames::TearDown();
    }
    // A session found by enumeration, put at the head of the list as the responses put them.
    sessionEntry_t& addSession(const char* text, bool privateSession, bool lanSession, uint32_t ageMs = 0) {
        if (!e->sessionSentinel.next) e->sessionSentinel.next = &e->sessionSentinel;
        auto* n = new sessionEntry_t;
        n->valid = true;
        n->lastSeenMs = mediaTime() - ageMs;
        n->desc.flags = privateSession ? SESSION_FLAG_REQUIRE_PASSWORD : 0;
        sessionRulesFields_t rules;
        rules.modeCode = "CTF";
        rules.weaponAvailability = std::string(WEAPON_AVAILABILITY_LENGTH, '*');
        rules.lanMode = lanSession;
        const auto bytes = formatSessionRules(rules);
        n->desc.reservedData.assign(bytes.begin(), bytes.end());
        n->hostAddress = std::make_unique<sessionAddress_t>();
        std::snprintf(n->displayText, sizeof n->displayText, "%s", text);
        n->next = e->sessionSentinel.next;
        e->sessionSentinel.next = n;
        return *n;
    }
};

TEST_F(SessionRows, EverySessionHasItsOwnRowAndAPrivateOneShowsThePasswordBox) {
    addSession("beta (1/4) (3ms) privee", true, false);
    addSession("alpha (1/4) (2ms) ", false, false);
    enter(110);
    frames(2);
    ASSERT_EQ(e->sessionRows.size(), 1u);
    EXPECT_STREQ(e->buttons[btnWaiting]->label, "alpha (1/4) (2ms) ");
    EXPECT_STREQ(e->sessionRows[0]->label, "beta (1/4) (3ms) privee");
    EXPECT_TRUE(e->buttons[btnWaiting]->visible && e->sessionRows[0]->visible);
    EXPECT_GT(e->sessionRows[0]->y, e->buttons[btnWaiting]->y);  // below the first
    EXPECT_TRUE(e->privateGame);
    EXPECT_EQ(e->inputFocus, int(boxJoinPassword));
    EXPECT_TRUE(box(boxJoinPassword).visible);
    EXPECT_TRUE(e->chatInputOpen);
}

TEST_F(SessionRows, PublicSessionsAloneGiveTheFocusToTheLobbyChat) {
    addSession("alpha (1/4) (2ms) ", false, true);
    enter(110);
    frames(2);
    EXPECT_FALSE(e->privateGame);
    EXPECT_EQ(e->inputFocus, int(boxLobbyChat));
    EXPECT_FALSE(box(boxJoinPassword).visible);
}

TEST_F(SessionRows, ClickedRowJoinsItsOwnSessionWithItsOwnPrivateFlag) {
    // Both sessions are online games: a LAN search refuses them, and says so.
    addSession("beta (1/4) (3ms) privee", true, false);
    addSession("alpha (1/4) (2ms) ", false, false);
    enter(110);
    frames(2);
    click(btnWaiting);  // alpha, the public one
    EXPECT_FALSE(e->privateGame);
    EXPECT_TRUE(said("Interdit"));
    EXPECT_EQ(e->screenState.load(), 990);

    e->mainChatBox->clear();
    enter(110);
    frames(2);
    ASSERT_EQ(e->sessionRows.size(), 1u);
    pointAt(*e->sessionRows[0]);
    e->mouseLeft = true;
    frame();
    e->mouseLeft = false;
    frame();
    EXPECT_TRUE(e->privateGame);  // beta's, whichever answered last
    EXPECT_TRUE(said("Interdit"));
    EXPECT_EQ(e->screenState.load(), 990);
}

TEST_F(SessionRows, StaleSessionLeavesTheList) {
    e->sessionListExpiry = 1000;
    addSession("old (1/4) (2ms) ", false, true, 5000);
    enter(110);
    frames(2);
    EXPECT_FALSE(e->buttons[btnWaiting]->visible);
    EXPECT_EQ(firstValidSession(*e), nullptr);
}

}  // namespace

#include "netgame/loopback_game.h"

namespace {

// The LAN screen with a session peer of its own on the loopback.
class LanJoin : public MenuFrames {
protected:
    void SetUp() override {
        MenuFrames::SetUp();
        if (IsSkipped()) return;
        sessionTuning_t t;
        t.broadcastAddress = "127.255.255.255";
        t.defaultPort = 0;
        peer.setTuning(t);
        e->dplayPeer = &peer;
        e->dplayHandler = handleDplayMessage;
        e->applicationGuid = loopbackApplication;
        e->serviceProviderGuid = sessionSpUdp;
        e->lanMode = true;
        enter(990);
        frame();
    }
    void TearDown() override {
        if (e) {
            peer.Close(0);
            e->dplayPeer = nullptr;
            freeSessionList(*e);
        }
        MenuFrames::TearDown();
    }
    sessionPeer_t peer;
};

TEST_F(LanJoin, BackFromASearchThatFindsNothingLetsTheNextJoinStart) {
    // Nobody hosts on this port: the search runs and finds nothing.
    box(boxServerAddress).typed.setText(("127.0.0.1:" + std::to_string(freeUdpPort())).c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        e->mainChatBox->clear();
        click(btnLanJoin);
        EXPECT_EQ(e->screenState.load(), 110) << "attempt " << attempt;
        EXPECT_TRUE(said("rejoindre un serveur"));
        EXPECT_FALSE(said("dplay Initialize error")) << "attempt " << attempt;
        EXPECT_FALSE(said("SessionsDlgEnumHosts error"));
        frames(3);
        EXPECT_EQ(e->screenState.load(), 110);  // stays until Back
        click(btnSearchBack);
        EXPECT_EQ(e->screenState.load(), 990);
        frame();
    }
    // Creating a game after the searches initializes again too.
    click(btnLanCreate);
    EXPECT_FALSE(said("dplay Initialize error"));
    EXPECT_EQ(e->screenState.load(), 150);
}

TEST_F(LanJoin, AddressWithABadPortIsRefusedOnTheLanScreen) {
    box(boxServerAddress).typed.setText("127.0.0.1:99999");
    click(btnLanJoin);
    frame();
    EXPECT_TRUE(said("SessionsDlgEnumHosts error"));
    EXPECT_EQ(e->screenState.load(), 990);
}

TEST_F(LanJoin, WithoutASessionPeerTheJoinStaysOnTheLanScreen) {
    e->dplayPeer = nullptr;
    click(btnLanCreate);
    EXPECT_TRUE(said("dplay Initialize error"));
    EXPECT_EQ(e->screenState.load(), 990);
}

}  // namespace
