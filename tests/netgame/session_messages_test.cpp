// session_messages_test.cpp - the handler's own messages on a fake session: the connect's outcome and
// the join reply, the reply the host gives, host migration, and the list of sessions found.
#include <string>
#include <utility>

#include "core/frame_trace.h"
#include "graphics/draw2d.h"
#include "graphics/hud.h"
#include "netgame_fixture.h"
#include "platform/session/session_address.h"

namespace {
// An alias with no members of its own: it gives these tests their own suite name on top of the
// shared fixture.
class sessionMessages : public fakeSessionGame {};

// The chat box the trace watches, and whether a line had come when playersLock was let go.
const Cchat* watchedBox = nullptr;
// Stays false when the line is written after the last unlock as well as when it is never written,
// so a test reading it has to check the box too.
bool migrationLineBeforeUnlock = false;
// The trace hook is a plain function pointer and can capture nothing, so the box and the result
// live in the two variables above. A null watchedBox makes it do nothing.
void noteLineAtUnlock(const char* step) {
    if (std::string(step) != "unlock" || !watchedBox) return;
    for (const auto& l : watchedBox->lines())
        if (l.text == "Tu es devenu le serveur") migrationLineBeforeUnlock = true;
}

// A record that says when it is deleted.
class countedPlayer_t : public Aplayer {
public:
    // Holds a reference to the caller's counter, which must outlive the record.
    explicit countedPlayer_t(int& deleted) : deleted(deleted) {}
    ~countedPlayer_t() override { ++deleted; }

private:
    int& deleted;
};
}  // namespace

// Each row is one connect outcome: the session's result, the reply bytes that came with it, and
// the screen and chat line they must lead to. A null line marks the row that succeeds.
TEST_F(sessionMessages, connectOutcomeAndJoinReplyChooseTheNextScreen) {
    const auto good = encodeJoinReply(makeJoinReply("bv_arena", "maps.example"));
    std::vector<uint8_t> unterminated(good.begin(), good.end());
    // Fills the first 256 bytes and leaves the length that of a good reply, so the size alone
    // cannot give this one away; the short reply row covers the size.
    std::fill(unterminated.begin(), unterminated.begin() + 256, 'x');
    struct row_t {
        const char* what;
        sessionResult_t result;
        std::vector<uint8_t> reply;
        bool lan;
        int screen;
        const char* line;
    } rows[] = {
        {"joined", SESSION_OK, {good.begin(), good.end()}, false, 63, nullptr},
        {"wrong password", SESSION_E_INVALID_PASSWORD, {}, false, 1, "mot de passe invalide"},
        {"no answer, LAN", SESSION_E_NO_RESPONSE, {}, true, 990, "DPNERR_NORESPONSE"},
        {"unreachable player", SESSION_E_PLAYER_NOT_REACHABLE, {}, false, 1, "DPNERR_PLAYERNOTREACHABLE"},
        {"full", SESSION_E_SESSION_FULL, {}, false, 1, "error dplay"},
        {"short reply", SESSION_OK, {good.begin(), good.begin() + 100}, false, 1, "error dplay"},
        {"map name without its NUL", SESSION_OK, unterminated, false, 1, "error dplay"},
    };
    for (const row_t& r : rows) {
        // The rows share one Engine. Without this reset, the "bv_arena" left by the joined row
        // would fail the empty map name expected of the next one.
        e->mainChatBox->clear();
        e->mapName[0] = 0;
        e->lanMode = r.lan;
        // A row without reply bytes passes a null pointer and size 0. Otherwise the message points
        // into the row's own vector, which outlives the call.
        sessionMsgConnectComplete_t m{1, nullptr, r.result, r.reply.empty() ? nullptr : r.reply.data(),
                                      uint32_t(r.reply.size())};
        handleDplayMessage(e.get(), SESSION_MSG_CONNECT_COMPLETE, &m);
        EXPECT_EQ(e->screenState.load(), r.screen) << r.what;
        // The session's result is kept as received: the short reply still leaves SESSION_OK here,
        // though the screen is 1.
        EXPECT_EQ(e->connectResult, r.result) << r.what;
        if (r.line) {
            // Comparing the whole list also proves that a refusal writes one line and no more.
            EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{r.line}) << r.what;
            EXPECT_STREQ(e->mapName, "") << r.what;
        } else {
            EXPECT_STREQ(e->mapName, "bv_arena");
            EXPECT_STREQ(e->downloadHost, "maps.example");
        }
    }
}

TEST_F(sessionMessages, hostRepliesWithItsMapAndFreesTheReplyWhenReturned) {
    std::snprintf(e->mapName, sizeof e->mapName, "bv_arena");
    sessionMsgIndicateConnect_t m{};
    EXPECT_EQ(handleDplayMessage(e.get(), SESSION_MSG_INDICATE_CONNECT, &m), SESSION_OK);
    ASSERT_EQ(m.replySize, JOIN_REPLY_SIZE);
    joinReply_t reply;
    ASSERT_TRUE(decodeJoinReply(static_cast<const uint8_t*>(m.replyData), m.replySize, reply));
    EXPECT_STREQ(reply.mapName, "bv_arena");
    // Hands back the same pointer and context the handler put in the connect message. This comes
    // last because the reply bytes are gone afterwards.
    sessionMsgReturnBuffer_t back{SESSION_OK, m.replyData, m.replyContext};
    handleDplayMessage(e.get(), SESSION_MSG_RETURN_BUFFER, &back);  // freed: the leak check sees it
}

TEST_F(sessionMessages, migrationToTheLocalPeerMakesItHost) {
    e->lanMode = true;
    // A migration to some other peer: only the host's id may change. That it writes no chat line
    // is proved by the single line expected at the end.
    sessionMsgHostMigrate_t other{5};
    handleDplayMessage(e.get(), SESSION_MSG_HOST_MIGRATE, &other);
    EXPECT_EQ(e->hostDpnid, 5u);
    EXPECT_FALSE(e->isHost);
    sessionMsgHostMigrate_t mine{1};
    handleDplayMessage(e.get(), SESSION_MSG_HOST_MIGRATE, &mine);
    EXPECT_EQ(e->hostDpnid, 1u);
    EXPECT_TRUE(e->isHost);
    EXPECT_EQ(e->screenState.load(), 51);
    EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{"Tu es devenu le serveur"});
}

TEST_F(sessionMessages, migrationToTheLocalPeerRunsWithoutThePlayersLock) {
    // The new host registers the game again, which waits on the web service: nothing may wait on
    // it holding playersLock. The line it writes is there only once the lock has been let go.
    e->lanMode = true;
    watchedBox = e->mainChatBox;
    migrationLineBeforeUnlock = false;
    // The box and the flag are set before the hook goes in, and the hook comes out before the box
    // is forgotten, so it never runs on half-set state.
    setFrameTraceHook(&noteLineAtUnlock);
    sessionMsgHostMigrate_t mine{1};
    handleDplayMessage(e.get(), SESSION_MSG_HOST_MIGRATE, &mine);
    setFrameTraceHook(nullptr);
    watchedBox = nullptr;
    // Needed for the next check to mean something: had the line never been written, the flag would
    // be false as well.
    EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{"Tu es devenu le serveur"});
    EXPECT_FALSE(migrationLineBeforeUnlock);
    EXPECT_FALSE(e->playersLock.heldByThisThread());
}

TEST_F(sessionMessages, playersIconPulsesAgainWhenAPlayerEntersOrLeaves) {
    drawRecorder_t noWindow;  // the pictures' sizes only: no GL context here
    // The recorder has to be in place while hud_t is constructed, and is removed right after.
    setDrawRecorder(&noWindow);
    hud_t hud;
    setDrawRecorder(nullptr);
    e->hud = &hud;
    // Any value but 0 would do: it makes the return to 0 visible. It is set again before the
    // departure so that each event is tested alone.
    hud.playersPulse = 7;
    sessionMsgCreatePlayer_t enter{9, nullptr};  // no peer to ask: no record, but the icon still moves
    handleDplayMessage(e.get(), SESSION_MSG_CREATE_PLAYER, &enter);
    EXPECT_EQ(hud.playersPulse, 0);
    // The handler left a context in the message; with no real session to hand it back later, the
    // test deletes it, through its real type.
    delete static_cast<playerContext_t*>(enter.playerContext);
    hud.playersPulse = 7;
    sessionMsgDestroyPlayer_t leave{2, nullptr, SESSION_DESTROY_NORMAL};
    addPlayer(2, "loin", 1);
    handleDplayMessage(e.get(), SESSION_MSG_DESTROY_PLAYER, &leave);
    EXPECT_EQ(e->playerCount.load(), 1);
    EXPECT_EQ(hud.playersPulse, 0);
    // The hud is a local of this test, so the Engine must drop its pointer before it goes out of
    // scope.
    e->hud = nullptr;
}

TEST_F(sessionMessages, shutdownDeletesThePlayerRecordsAndTheSessionsFound) {
    int deleted = 0;
    for (uint32_t id : {2u, 3u}) {
        auto* p = new countedPlayer_t(deleted);
        p->dpnid = id;
        e->players.push_back(p);
    }
    // The records were pushed straight into the vector, so the count is brought in line by hand.
    e->playerCount.store(int(e->players.size()));
    sessionAddress_t from, device;
    from.SetSP(sessionSpUdp);
    device.SetSP(sessionSpUdp);
    sessionAppDesc_t desc;
    desc.instanceGuid = sessionGuid_t::random();
    desc.sessionName = "partie";
    sessionMsgEnumHostsResponse_t m{&desc, &from, &device, 12, nullptr};
    handleDplayMessage(e.get(), SESSION_MSG_ENUM_HOSTS_RESPONSE, &m);
    // Makes sure the list holds an entry; otherwise the sentinel check at the end would pass
    // without anything having been freed.
    ASSERT_NE(firstValidSession(*e), nullptr);
    // The fixture's boxes are its own: shutdown deletes the Engine's.
    Cchat* main = std::exchange(e->mainChatBox, nullptr);
    Cchat* feed = std::exchange(e->feedChatBox, nullptr);
    e->shutdown();
    // Given back after shutdown so that the fixture finds its boxes again.
    e->mainChatBox = main;
    e->feedChatBox = feed;
    EXPECT_EQ(deleted, 2) << "the local record too";
    EXPECT_TRUE(e->players.empty());
    // Clearing a vector keeps its storage; a capacity of 0 shows that the memory was released too.
    EXPECT_EQ(e->players.capacity(), 0u);
    EXPECT_EQ(e->playerCount.load(), 0);
    // The list is circular: it is empty when the sentinel points to itself.
    EXPECT_EQ(e->sessionSentinel.next, &e->sessionSentinel);
}

TEST_F(sessionMessages, sessionListKeepsOneEntryPerInstanceAndExpiresSilentOnes) {
    e->sessionListExpiry = 1000;
    sessionAddress_t from, device;
    from.SetSP(sessionSpUdp);
    from.AddComponent(SESSION_KEY_HOSTNAME, "127.0.0.1");
    device.SetSP(sessionSpUdp);
    sessionAppDesc_t desc;
    desc.instanceGuid = sessionGuid_t::random();
    desc.sessionName = "partie";
    desc.currentPlayers = 2;
    desc.maxPlayers = 8;
    sessionMsgEnumHostsResponse_t m{&desc, &from, &device, 12, nullptr};
    handleDplayMessage(e.get(), SESSION_MSG_ENUM_HOSTS_RESPONSE, &m);
    desc.currentPlayers = 3;
    // Cleared between the two answers, so a true value can only come from the second. That one
    // carries the same instanceGuid, with 3 players instead of 2.
    e->sessionListChanged = false;
    handleDplayMessage(e.get(), SESSION_MSG_ENUM_HOSTS_RESPONSE, &m);
    EXPECT_TRUE(e->sessionListChanged);  // the player count changed the text
    sessionEntry_t* entry = firstValidSession(*e);
    ASSERT_NE(entry, nullptr);
    // Built from the session's name, current and maximum players, and the 12 given in the message.
    EXPECT_STREQ(entry->displayText, "partie (3/8) (12ms) ");
    EXPECT_EQ(entry->next, &e->sessionSentinel);  // one node
    // Times are taken from the entry's own lastSeenMs, so no waiting is needed: with an expiry of
    // 1000, a silence of 500 keeps the entry and 1500 ends it.
    expireSessions(*e, entry->lastSeenMs + 500);
    EXPECT_NE(firstValidSession(*e), nullptr);
    expireSessions(*e, entry->lastSeenMs + 1500);
    EXPECT_EQ(firstValidSession(*e), nullptr);
    freeSessionList(*e);
    EXPECT_EQ(e->sessionSentinel.next, &e->sessionSentinel);
}
