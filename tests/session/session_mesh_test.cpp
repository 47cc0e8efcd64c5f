// session_mesh_test.cpp - peers in one process: hosting, finding, joining, sending, leaving.
#include "session_test_peer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::vector<uint8_t> numbered(uint32_t n, uint8_t tag) {
    std::vector<uint8_t> b(8, tag);
    std::memcpy(b.data(), &n, 4);
    return b;
}

// True when the payloads are exactly numbered(0..count-1) in order.
bool exactlyInOrder(const std::vector<std::vector<uint8_t>>& got, uint32_t count) {
    if (got.size() != count) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (got[i] != numbered(i, got[i].size() == 8 ? got[i][4] : 0)) return false;
    return true;
}

void expectNoFaults(testPeer_t& p) {
    std::lock_guard<std::mutex> lock(p.mu);
    EXPECT_TRUE(p.faults.empty()) << p.name << ": " << (p.faults.empty() ? "" : p.faults.front());
}

class sessionMesh : public ::testing::TestWithParam<double> {
protected:
    double loss() const { return GetParam(); }
    std::unique_ptr<testPeer_t> make(const std::string& name, uint32_t seed) {
        sessionTuning_t t = loopbackTuning(loss(), seed);
        // Under loss ENet resends a reliable command after a time-out that starts from a 500 ms
        // round trip and doubles on every loss, so a new connection can take tens of seconds to
        // come up, longer on a busy machine. The layer's time-outs are set to what that needs: a
        // join that two such connections in a row still fit, and a link that a host refusing a
        // joiner closes only once the refusal had its resends (else the joiner sees no answer).
        // The side that opens a connection sends its first record as soon as ENet says it is up,
        // but the other side drops, unacknowledged, all but the acknowledgement of its handshake
        // until that acknowledgement has come through: when it is lost a few times, ENet's own
        // time-out (30 seconds at the most) ends the connection after the record's sixth sending.
        // The peer time-out and the wait for a first record get the whole join time instead.
        if (loss() > 0) {
            t.joinTimeoutMs = 120000;
            t.leaveFlushMs = 20000;
            t.silentLinkMs = t.joinTimeoutMs;
            t.peerTimeoutMs = t.joinTimeoutMs;
        }
        auto p = std::make_unique<testPeer_t>(name, t);
        EXPECT_EQ(p->start(), SESSION_OK);
        return p;
    }
};

// Guaranteed messages from every peer to all arrive exactly once and in order at every other peer,
// and each peer sees the players in the order they joined.
TEST_P(sessionMesh, guaranteedMessagesArriveOnceAndInOrder) {
    uint16_t port = freeUdpPort();
    auto a = make("alpha", 11), b = make("bravo", 12), c = make("charlie", 13);
    ASSERT_EQ(a->host(port), SESSION_OK);
    ASSERT_EQ(b->join(port), SESSION_OK);
    ASSERT_EQ(c->join(port), SESSION_OK);
    for (auto* p : {a.get(), b.get(), c.get()}) ASSERT_TRUE(p->waitPlayers(3)) << p->name;

    // Join order on the last joiner: the host, then bravo, then itself.
    auto creates = c->messages(SESSION_MSG_CREATE_PLAYER);
    ASSERT_EQ(creates.size(), 3u);
    {
        std::lock_guard<std::mutex> lock(c->mu);
        EXPECT_EQ(c->names[creates[0].player], "alpha");
        EXPECT_EQ(c->names[creates[1].player], "bravo");
        EXPECT_EQ(c->names[creates[2].player], "charlie");
        EXPECT_EQ(c->hostId, creates[0].player);
        EXPECT_EQ(c->localId, creates[2].player);
    }
    // On a joiner every player is created before the connect completes.
    {
        std::lock_guard<std::mutex> lock(c->mu);
        size_t created = 0;
        for (auto& m : c->log) {
            if (m.msgId == SESSION_MSG_CREATE_PLAYER) ++created;
            if (m.msgId == SESSION_MSG_CONNECT_COMPLETE) {
                EXPECT_EQ(created, 3u);
                break;
            }
        }
    }

    const uint32_t n = 200;
    testPeer_t* peers[] = {a.get(), b.get(), c.get()};
    for (uint32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            auto msg = numbered(i, uint8_t(k));
            ASSERT_EQ(peers[k]->peer.SendTo(SESSION_ID_ALL_PLAYERS, msg.data(), uint32_t(msg.size()), 0, nullptr,
                                            nullptr, SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK),
                      SESSION_PENDING);
        }
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
            if (r == s) continue;
            uint32_t sender = peers[s]->localId;
            ASSERT_TRUE(peers[r]->waitFor([&] {
                size_t got = 0;
                for (auto& m : peers[r]->log) got += m.msgId == SESSION_MSG_RECEIVE && m.player == sender;
                return got >= n;
            })) << peers[r]->name << " from " << peers[s]->name;
            EXPECT_TRUE(exactlyInOrder(peers[r]->from(sender), n)) << peers[r]->name << " from " << peers[s]->name;
        }
    // No loopback: nobody heard itself.
    for (auto* p : peers) EXPECT_TRUE(p->from(p->localId).empty()) << p->name;
    for (auto* p : peers) ASSERT_EQ(p->close(), SESSION_OK);
    for (auto* p : peers) expectNoFaults(*p);
}

// The host leaves; the oldest remaining peer becomes host; a fourth peer finds it by address and
// joins it, its password checked by the new host.
TEST_P(sessionMesh, hostLeavesAndOldestPeerTakesOverWithThePassword) {
    uint16_t hostPort = freeUdpPort(), secondPort = freeUdpPort();
    auto a = make("alpha", 21), b = make("bravo", 22), c = make("charlie", 23), d = make("delta", 24);
    ASSERT_EQ(a->host(hostPort, "sesame"), SESSION_OK);
    // bravo listens on a known port so that the fourth peer can find it once it hosts.
    {
        sessionAppDesc_t desc;
        desc.applicationGuid = testApplication;
        desc.password = "sesame";
        ASSERT_EQ(b->peer.Connect(desc, hostAt("127.0.0.1", hostPort), deviceAt(secondPort), nullptr, 0, nullptr,
                                  nullptr, 0),
                  SESSION_PENDING);
        ASSERT_TRUE(b->waitFor([&] { return b->names.size() == 2; }, b->joinWaitMs()));
    }
    ASSERT_EQ(c->join(hostPort, "sesame"), SESSION_OK);
    for (auto* p : {a.get(), b.get(), c.get()}) ASSERT_TRUE(p->waitPlayers(3)) << p->name;
    uint32_t oldHost = a->localId, bravo = b->localId;
    sessionAppDesc_t filter;
    filter.applicationGuid = testApplication;
    // What the fourth peer finds at an address, by an endless enumeration that it then cancels.
    auto findAt = [&](uint16_t port) {
        size_t before = d->count(SESSION_MSG_ENUM_HOSTS_RESPONSE);
        sessionAddress_t target = hostAt("127.0.0.1", port);
        sessionHandle_t h = 0;
        EXPECT_EQ(d->peer.EnumHosts(filter, &target, deviceAt(0), nullptr, 0, SESSION_INFINITE, 200, 0, nullptr, &h, 0),
                  SESSION_PENDING);
        EXPECT_TRUE(d->waitFor([&] {
            size_t n = 0;
            for (auto& m : d->log) n += m.msgId == SESSION_MSG_ENUM_HOSTS_RESPONSE;
            return n > before;
        }));
        EXPECT_EQ(d->peer.CancelAsyncOperation(h, 0), SESSION_OK);
        auto found = d->messages(SESSION_MSG_ENUM_HOSTS_RESPONSE);
        return found.empty() ? recorded_t{} : found.back();
    };
    sessionGuid_t instance = findAt(hostPort).desc.instanceGuid;
    ASSERT_FALSE(instance.isNull());
    ASSERT_EQ(a->close(), SESSION_OK);

    for (auto* p : {b.get(), c.get()}) {
        ASSERT_TRUE(p->waitFor([&] { return p->hostId == bravo && p->names.size() == 2; })) << p->name;
        auto migrations = p->messages(SESSION_MSG_HOST_MIGRATE);
        ASSERT_EQ(migrations.size(), 1u) << p->name;
        EXPECT_EQ(migrations[0].player, bravo);
        std::lock_guard<std::mutex> lock(p->mu);
        EXPECT_FALSE(p->names.count(oldHost));
    }
    // The new host answers enumerations with the same instance and the password flag.
    recorded_t found = findAt(secondPort);
    EXPECT_EQ(found.desc.instanceGuid, instance);
    EXPECT_TRUE(found.desc.flags & SESSION_FLAG_REQUIRE_PASSWORD);
    EXPECT_TRUE(found.desc.password.empty());
    EXPECT_EQ(found.desc.currentPlayers, 2u);
    EXPECT_EQ(found.desc.reservedData.size(), 100u);

    EXPECT_EQ(d->join(secondPort, "wrong"), SESSION_E_INVALID_PASSWORD);
    EXPECT_EQ(d->join(secondPort, "sesame"), SESSION_OK);
    for (auto* p : {b.get(), c.get(), d.get()}) ASSERT_TRUE(p->waitPlayers(3)) << p->name;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        EXPECT_EQ(d->hostId, bravo);
        EXPECT_FALSE(d->names.count(oldHost));
    }
    // The mesh works after the migration: guaranteed messages in order, in both directions.
    const uint32_t n = 50;
    for (uint32_t i = 0; i < n; ++i) {
        auto msg = numbered(i, 9);
        ASSERT_EQ(c->peer.SendTo(SESSION_ID_ALL_PLAYERS, msg.data(), 8, 0, nullptr, nullptr,
                                 SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK),
                  SESSION_PENDING);
    }
    for (auto* p : {b.get(), d.get()}) {
        ASSERT_TRUE(p->waitFor([&] {
            size_t got = 0;
            for (auto& m : p->log) got += m.msgId == SESSION_MSG_RECEIVE && m.player == c->localId;
            return got >= n;
        })) << p->name;
        EXPECT_TRUE(exactlyInOrder(p->from(c->localId), n)) << p->name;
    }
    for (auto* p : {b.get(), c.get(), d.get()}) ASSERT_EQ(p->close(), SESSION_OK);
    for (auto* p : {a.get(), b.get(), c.get(), d.get()}) expectNoFaults(*p);
}

INSTANTIATE_TEST_SUITE_P(transport, sessionMesh, ::testing::Values(0.0, 0.2),
                         [](const auto& info) { return info.param == 0.0 ? "clean" : "lossy20"; });

}  // namespace
