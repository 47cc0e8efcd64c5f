// session_lifecycle_test.cpp - initialising, closing and ending sessions; calls made at the wrong time.
#include "session_test_peer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void expectNoFaults(testPeer_t& p) {
    std::lock_guard<std::mutex> lock(p.mu);
    EXPECT_TRUE(p.faults.empty()) << p.name << ": " << (p.faults.empty() ? "" : p.faults.front());
}

TEST(sessionLifecycle, initializeTwiceAndAgainAfterClose) {
    testPeer_t p("seul");
    sessionPeer_t& peer = p.peer;
    EXPECT_EQ(peer.Close(0), SESSION_E_NOT_INITIALIZED);
    sessionSpCaps_t caps;
    EXPECT_EQ(peer.GetSPCaps(sessionSpUdp, &caps, 0), SESSION_E_NOT_INITIALIZED);
    ASSERT_EQ(p.start(), SESSION_OK);
    EXPECT_EQ(peer.Initialize(&p, [](void*, uint32_t, void*) -> sessionResult_t { return SESSION_OK; }, 0),
              SESSION_E_ALREADY_INITIALIZED);
    // The second call changed nothing: the first handler still gets the messages.
    ASSERT_EQ(p.host(freeUdpPort()), SESSION_OK);
    ASSERT_TRUE(p.waitPlayers(1));
    ASSERT_EQ(peer.GetSPCaps(sessionSpUdp, &caps, 0), SESSION_OK);
    EXPECT_GT(caps.defaultEnumRetryInterval, 0u);
    EXPECT_EQ(peer.GetSPCaps(sessionGuid_t{}, &caps, 0), SESSION_E_INVALID_PROVIDER);
    EXPECT_EQ(p.host(freeUdpPort()), SESSION_E_ALREADY_CONNECTED);
    ASSERT_EQ(p.close(), SESSION_OK);
    EXPECT_EQ(p.count(SESSION_MSG_DESTROY_PLAYER), 1u);
    ASSERT_EQ(p.start(), SESSION_OK);
    ASSERT_EQ(p.host(freeUdpPort()), SESSION_OK);
    ASSERT_TRUE(p.waitPlayers(1));
    ASSERT_EQ(p.close(), SESSION_OK);
    expectNoFaults(p);
}

// Each call without a session answers with an error and changes nothing.
TEST(sessionLifecycle, callsWithoutASession) {
    testPeer_t p("seul");
    ASSERT_EQ(p.start(), SESSION_OK);
    const uint8_t byte = 1;
    uint32_t size = 0;
    sessionConnectionInfo_t info;
    info.size = sizeof info;
    EXPECT_EQ(p.peer.TerminateSession(nullptr, 0, 0), SESSION_E_NO_CONNECTION);
    EXPECT_EQ(p.peer.SendTo(SESSION_ID_ALL_PLAYERS, &byte, 1, 0, nullptr, nullptr, 0), SESSION_E_NO_CONNECTION);
    EXPECT_EQ(p.peer.GetPeerInfo(12345, nullptr, &size, 0), SESSION_E_INVALID_PLAYER);
    EXPECT_EQ(p.peer.GetConnectionInfo(12345, &info, 0), SESSION_E_NO_CONNECTION);
    EXPECT_EQ(p.peer.CancelAsyncOperation(77, 0), SESSION_E_INVALID_HANDLE);
    sessionAddress_t noProvider;
    sessionAppDesc_t d;
    EXPECT_EQ(p.peer.Host(d, noProvider, 0), SESSION_E_INVALID_ADDRESS);
    d.sessionName.assign(SESSION_MAX_NAME + 1, 'x');
    EXPECT_EQ(p.peer.Host(d, deviceAt(0), 0), SESSION_E_INVALID_PARAM);
    EXPECT_EQ(p.count(SESSION_MSG_CREATE_PLAYER), 0u);
}

// A send to oneself comes back as a receive on the dispatch thread; no-loopback keeps it away.
TEST(sessionLifecycle, loopbackAndNoLoopback) {
    uint16_t port = freeUdpPort();
    testPeer_t host("hote"), joiner("joueur");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(joiner.start(), SESSION_OK);
    ASSERT_EQ(host.host(port), SESSION_OK);
    ASSERT_TRUE(host.waitPlayers(1));
    std::thread::id caller = std::this_thread::get_id(), receiver;
    {
        std::lock_guard<std::mutex> lock(host.mu);
        host.extra = [&](uint32_t id, void*) {
            if (id == SESSION_MSG_RECEIVE) receiver = std::this_thread::get_id();
        };
    }
    const char alone[] = "alone";
    ASSERT_EQ(host.peer.SendTo(SESSION_ID_ALL_PLAYERS, alone, sizeof alone, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED),
              SESSION_PENDING);
    ASSERT_TRUE(host.waitFor([&] {
        for (auto& m : host.log)
            if (m.msgId == SESSION_MSG_RECEIVE) return true;
        return false;
    }));
    {
        std::lock_guard<std::mutex> lock(host.mu);
        EXPECT_TRUE(receiver != caller);
        host.extra = nullptr;
    }
    ASSERT_EQ(joiner.join(port), SESSION_OK);
    ASSERT_TRUE(host.waitPlayers(2));

    struct row_t {
        sessionPlayerId_t to;  // 0: everyone; 1: the sender itself
        uint32_t flags;
        bool senderHears, otherHears;
    } rows[] = {
        {SESSION_ID_ALL_PLAYERS, SESSION_SEND_GUARANTEED, true, true},
        {SESSION_ID_ALL_PLAYERS, SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK, false, true},
        {1, SESSION_SEND_GUARANTEED, true, false},
        {SESSION_ID_ALL_PLAYERS, SESSION_SEND_PRIORITY_HIGH, true, true},
    };
    uint8_t tag = 0;
    for (const row_t& row : rows) {
        ++tag;
        uint8_t msg[3] = {0xAB, tag, 0};
        sessionPlayerId_t to = row.to == 1 ? host.localId : row.to;
        ASSERT_EQ(host.peer.SendTo(to, msg, 3, 0, nullptr, nullptr, row.flags), SESSION_PENDING);
    }
    // A last guaranteed message to both marks the end of the rows.
    uint8_t end[3] = {0xAB, 0xFF, 0};
    ASSERT_EQ(host.peer.SendTo(SESSION_ID_ALL_PLAYERS, end, 3, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED),
              SESSION_PENDING);
    auto heard = [](testPeer_t& p, uint32_t sender, uint8_t t) {
        for (auto& d : p.from(sender))
            if (d.size() == 3 && d[0] == 0xAB && d[1] == t) return true;
        return false;
    };
    ASSERT_TRUE(host.waitFor([&] {
        for (auto& m : host.log)
            if (m.msgId == SESSION_MSG_RECEIVE && m.data.size() == 3 && m.data[1] == 0xFF) return true;
        return false;
    }));
    ASSERT_TRUE(joiner.waitFor([&] {
        for (auto& m : joiner.log)
            if (m.msgId == SESSION_MSG_RECEIVE && m.data.size() == 3 && m.data[1] == 0xFF) return true;
        return false;
    }));
    tag = 0;
    for (const row_t& row : rows) {
        ++tag;
        SCOPED_TRACE(int(tag));
        EXPECT_EQ(heard(host, host.localId, tag), row.senderHears);
        // Unguaranteed rows may be lost; on loopback without loss they arrive.
        EXPECT_EQ(heard(joiner, host.localId, tag), row.otherHears);
    }
    // A player id nobody has.
    EXPECT_EQ(host.peer.SendTo(0x12345678u == host.localId ? 0x12345679u : 0x12345678u, end, 3, 0, nullptr, nullptr, 0),
              SESSION_E_INVALID_PLAYER);
    expectNoFaults(host);
    expectNoFaults(joiner);
}

// A host and two joiners, every one of them seeing the three players.
class sessionOfThree : public ::testing::Test {
protected:
    testPeer_t host{"hote"}, a{"a"}, b{"b"};
    void SetUp() override {
        uint16_t port = freeUdpPort();
        for (auto* p : {&host, &a, &b}) ASSERT_EQ(p->start(), SESSION_OK);
        ASSERT_EQ(host.host(port), SESSION_OK);
        ASSERT_EQ(a.join(port), SESSION_OK);
        ASSERT_EQ(b.join(port), SESSION_OK);
        for (auto* p : {&host, &a, &b}) ASSERT_TRUE(p->waitPlayers(3));
    }
};

// TerminateSession from the host: every peer gets its destroy messages and the session ends.
TEST_F(sessionOfThree, terminateSessionEndsItForEveryone) {
    EXPECT_EQ(a.peer.TerminateSession(nullptr, 0, 0), SESSION_E_NOT_HOST);
    ASSERT_EQ(host.peer.TerminateSession(nullptr, 0, 0), SESSION_OK);
    for (auto* p : {&host, &a, &b}) {
        ASSERT_TRUE(p->waitFor([&] { return p->names.empty(); })) << p->name;
        ASSERT_TRUE(p->waitFor([&] {
            for (auto& m : p->log)
                if (m.msgId == SESSION_MSG_TERMINATE_SESSION) return true;
            return false;
        })) << p->name;
        EXPECT_EQ(p->count(SESSION_MSG_DESTROY_PLAYER), 3u) << p->name;
        EXPECT_EQ(p->count(SESSION_MSG_HOST_MIGRATE), 0u) << p->name;
        EXPECT_EQ(p->peer.TerminateSession(nullptr, 0, 0), SESSION_E_NO_CONNECTION);
    }
    // The peer can host again without a Close.
    ASSERT_EQ(a.host(freeUdpPort()), SESSION_OK);
    ASSERT_TRUE(a.waitPlayers(1));
    for (auto* p : {&host, &a, &b}) {
        ASSERT_EQ(p->close(), SESSION_OK);
        expectNoFaults(*p);
    }
}

// Close on a joiner: its own handler sees every player destroyed, the others see it leave,
// and no handler of its runs once Close has returned.
TEST_F(sessionOfThree, closeDestroysEveryPlayerAndStopsTheHandler) {
    uint32_t leaving = a.localId;
    // Traffic towards the closing peer keeps coming while it closes.
    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        uint8_t m[4] = {1, 2, 3, 4};
        for (int i = 0; i < 100000 && !stop; ++i)
            host.peer.SendTo(SESSION_ID_ALL_PLAYERS, m, 4, 0, nullptr, nullptr, 0);
    });
    ASSERT_EQ(a.close(), SESSION_OK);
    size_t logged = a.count(SESSION_MSG_RECEIVE);
    stop = true;
    chatter.join();
    EXPECT_EQ(a.count(SESSION_MSG_DESTROY_PLAYER), 3u);
    EXPECT_EQ(a.count(SESSION_MSG_RECEIVE), logged);
    for (auto* p : {&host, &b}) {
        ASSERT_TRUE(p->waitPlayers(2)) << p->name;
        auto gone = p->messages(SESSION_MSG_DESTROY_PLAYER);
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_EQ(gone[0].player, leaving);
        EXPECT_EQ(gone[0].result, sessionResult_t(SESSION_DESTROY_NORMAL));
    }
    // A handler may not close its own peer.
    sessionResult_t fromHandler = SESSION_OK;
    {
        std::lock_guard<std::mutex> lock(b.mu);
        b.extra = [&](uint32_t id, void*) {
            if (id == SESSION_MSG_RECEIVE) fromHandler = b.peer.Close(0);
        };
    }
    uint8_t m = 7;
    ASSERT_EQ(host.peer.SendTo(b.localId, &m, 1, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED), SESSION_PENDING);
    ASSERT_TRUE(b.waitFor([&] { return fromHandler != SESSION_OK; }));
    {
        std::lock_guard<std::mutex> lock(b.mu);  // the handler writes it under this lock
        EXPECT_EQ(fromHandler, SESSION_E_NOT_ALLOWED);
        b.extra = nullptr;
    }
    for (auto* p : {&host, &a, &b}) {
        p->close();
        expectNoFaults(*p);
    }
}

// The round trip of every remote player is known; the local player has none.
TEST(sessionLifecycle, connectionInfoGivesTheRoundTrip) {
    testPeer_t host("hote"), joiner("joueur");
    ASSERT_TRUE(twoPlayerSession(host, joiner));
    sessionConnectionInfo_t info;
    info.size = sizeof info;
    EXPECT_EQ(host.peer.GetConnectionInfo(joiner.localId, &info, 0), SESSION_OK);
    EXPECT_LT(info.roundTripLatencyMs, 5000u);
    EXPECT_EQ(host.peer.GetConnectionInfo(host.localId, &info, 0), SESSION_E_INVALID_PLAYER);
    info.size = 0;
    EXPECT_EQ(host.peer.GetConnectionInfo(joiner.localId, &info, 0), SESSION_E_INVALID_PARAM);
}

}  // namespace
