// session_join_test.cpp - finding sessions and the host's answers to joiners.
#include "session_test_peer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// Runs real peers against each other over loopback and checks what a searching or joining peer is
// told, and when. Peers start first, then one hosts on a free port, and only then do others
// enumerate or join it. Calls that return SESSION_PENDING hand back a handle, and their outcome
// arrives later through the peer's handler, which records it in a log. Tests wait on that log
// before checking results. Handler and test threads share it, so direct access takes the peer's
// mutex.
size_t responses(testPeer_t& p) { return p.count(SESSION_MSG_ENUM_HOSTS_RESPONSE); }

// An endless enumeration asks again every retry interval until cancelled; its completion
// comes afterwards, on the dispatch thread.
TEST(sessionFind, broadcastAndNamedHostRepeatUntilCancelled) {
    uint16_t port = freeUdpPort();
    testPeer_t host("hote"), seeker("chercheur");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(seeker.start(), SESSION_OK);
    ASSERT_EQ(host.host(port, "", 8), SESSION_OK);

    struct target_t {
        const char* hostname;  // null: broadcast to 127.255.255.255
    } targets[] = {{nullptr}, {"127.0.0.1"}};
    for (const target_t& t : targets) {
        SCOPED_TRACE(t.hostname ? t.hostname : "broadcast");
        // The seeker's log is kept across both passes, so answers are counted from here. If the
        // broadcast pass left 5 in it, the named pass has to reach 8, and old answers can't
        // satisfy it.
        size_t before = responses(seeker);
        sessionAppDesc_t filter;
        filter.applicationGuid = testApplication;
        sessionAddress_t where = hostAt(t.hostname, port);
        sessionHandle_t h = 0;
        ASSERT_EQ(seeker.peer.EnumHosts(filter, &where, deviceAt(0), nullptr, 0, SESSION_INFINITE, 50,
                                        SESSION_INFINITE, nullptr, &h, 0),
                  SESSION_PENDING);
        ASSERT_NE(h, 0u);
        // Only one host listens on this port, so one answer could come from a single query.
        // Waiting for three more shows that the query is repeated.
        ASSERT_TRUE(seeker.waitFor([&] {
            size_t n = 0;
            for (auto& m : seeker.log) n += m.msgId == SESSION_MSG_ENUM_HOSTS_RESPONSE;
            return n >= before + 3;
        }));
        auto found = seeker.messages(SESSION_MSG_ENUM_HOSTS_RESPONSE).back();
        EXPECT_EQ(found.desc.applicationGuid, testApplication);
        EXPECT_FALSE(found.desc.instanceGuid.isNull());
        EXPECT_EQ(found.desc.sessionName, "hote game");
        EXPECT_EQ(found.desc.maxPlayers, 8u);
        // The host counts as a player of its own session, so an empty one already reports 1.
        EXPECT_EQ(found.desc.currentPlayers, 1u);
        EXPECT_FALSE(found.desc.flags & SESSION_FLAG_REQUIRE_PASSWORD);
        // An ASSERT, because the comparison below reads the first six bytes of this buffer.
        ASSERT_EQ(found.desc.reservedData.size(), 100u);
        EXPECT_EQ(std::memcmp(found.desc.reservedData.data(), "CTF 0 ", 6), 0);
        // This holds in the broadcast pass too: the answer carries the host's own address, not the
        // one that was queried.
        EXPECT_EQ(found.senderHost, "127.0.0.1");
        EXPECT_EQ(found.senderPort, port);
        EXPECT_LT(found.rtt, 60000u);

        // Taken before the cancel, so that exactly one completion can be shown per enumeration: 0
        // becomes 1 in the first pass, 1 becomes 2 in the second.
        size_t completions = seeker.count(SESSION_MSG_ASYNC_OP_COMPLETE);
        {
            // Cancelling from under the handler's lock shows that the completion is not delivered inside.
            std::lock_guard<std::mutex> lock(seeker.mu);
            // A std::mutex is not recursive: a handler called from inside this call would have to
            // take a lock that this thread already holds.
            ASSERT_EQ(seeker.peer.CancelAsyncOperation(h, 0), SESSION_OK);
        }
        // The lock must be released by now, or the handler could not log the completion awaited
        // here.
        ASSERT_TRUE(seeker.waitFor([&] {
            // The handle has to match as well, since in the second pass the log still holds the
            // first pass's completion.
            for (auto& m : seeker.log)
                if (m.msgId == SESSION_MSG_ASYNC_OP_COMPLETE && m.handle == h) return true;
            return false;
        }));
        EXPECT_EQ(seeker.count(SESSION_MSG_ASYNC_OP_COMPLETE), completions + 1);
        EXPECT_EQ(seeker.messages(SESSION_MSG_ASYNC_OP_COMPLETE).back().result, SESSION_E_USER_CANCEL);
        EXPECT_EQ(seeker.peer.CancelAsyncOperation(h, 0), SESSION_E_INVALID_HANDLE);
    }
}

// A handler that has seen an enumeration's completion finds its handle gone: cancelling it then
// answers "invalid handle", whether the enumeration ended by itself or was cancelled before.
TEST(sessionFind, completedEnumerationHandleIsGoneWhenItsCompletionArrives) {
    std::vector<sessionResult_t> cancelAfterCompletion;  // under seeker.mu; outlives the peer
    testPeer_t seeker("chercheur");
    // Installed before start(), while no handler can be running, so no lock is needed here.
    seeker.extra = [&](uint32_t msgId, void* msg) {
        if (msgId != SESSION_MSG_ASYNC_OP_COMPLETE) return;
        auto* done = static_cast<sessionMsgAsyncOpComplete_t*>(msg);
        // The handle is taken from the message, since this lambda is set up before any enumeration
        // exists. The cancel runs inside the handler, at the earliest moment the caller can know
        // of the completion.
        cancelAfterCompletion.push_back(seeker.peer.CancelAsyncOperation(done->handle, 0));
    };
    ASSERT_EQ(seeker.start(), SESSION_OK);
    // With no host on this port, the uncancelled rounds end by running out of time.
    const uint16_t nobody = freeUdpPort();
    sessionAppDesc_t filter;
    filter.applicationGuid = testApplication;
    const int rounds = 40;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        // Even rounds end by themselves and odd ones are cancelled, which makes 20 of each.
        const bool cancelled = i % 2 == 1;
        sessionAddress_t where = hostAt("127.0.0.1", nobody);
        sessionHandle_t h = 0;
        // One query and a short wait for answers, or an endless one that the caller cancels.
        ASSERT_EQ(seeker.peer.EnumHosts(filter, &where, deviceAt(0), nullptr, 0, cancelled ? SESSION_INFINITE : 1,
                                        1, 1, nullptr, &h, 0),
                  SESSION_PENDING);
        if (cancelled) {
            ASSERT_EQ(seeker.peer.CancelAsyncOperation(h, 0), SESSION_OK);
        }
        // Each round adds one entry, so round 0 waits for 1 and round 39 for 40. Waiting here also
        // keeps rounds from overlapping.
        ASSERT_TRUE(seeker.waitFor([&] { return cancelAfterCompletion.size() == size_t(i + 1); }));
        // The same question again, this time from the test's thread instead of the handler.
        EXPECT_EQ(seeker.peer.CancelAsyncOperation(h, 0), SESSION_E_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> lock(seeker.mu);
    for (sessionResult_t r : cancelAfterCompletion) EXPECT_EQ(r, SESSION_E_INVALID_HANDLE);
}

// The instance GUID of a session stays the same whatever the number of players.
TEST(sessionFind, finiteEnumerationCompletesByItselfAndCountsPlayers) {
    uint16_t port = freeUdpPort();
    testPeer_t host("hote"), joiner("joueur"), seeker("chercheur");
    for (auto* p : {&host, &joiner, &seeker}) ASSERT_EQ(p->start(), SESSION_OK);
    ASSERT_EQ(host.host(port), SESSION_OK);
    ASSERT_EQ(joiner.join(port), SESSION_OK);
    sessionAppDesc_t filter;  // null application: any
    sessionAddress_t where = hostAt("127.0.0.1", port);
    sessionHandle_t h = 0;
    // Two queries 20 ms apart and a limited wait for answers, so the completion comes without a
    // cancel and carries SESSION_OK.
    ASSERT_EQ(seeker.peer.EnumHosts(filter, &where, deviceAt(0), nullptr, 0, 2, 20, 200, nullptr, &h, 0),
              SESSION_PENDING);
    ASSERT_TRUE(seeker.waitFor([&] {
        for (auto& m : seeker.log)
            if (m.msgId == SESSION_MSG_ASYNC_OP_COMPLETE) return true;
        return false;
    }));
    auto done = seeker.messages(SESSION_MSG_ASYNC_OP_COMPLETE);
    EXPECT_EQ(done[0].result, SESSION_OK);
    EXPECT_EQ(done[0].handle, h);
    auto found = seeker.messages(SESSION_MSG_ENUM_HOSTS_RESPONSE);
    // Guards back() and found[0] below, which are undefined on an empty vector.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back().desc.currentPlayers, 2u);
    for (auto& f : found) EXPECT_EQ(f.desc.instanceGuid, found[0].desc.instanceGuid);
}

// Each row: how the host is set up, what the joiner offers, and what the connect completes with.
TEST(sessionJoin, hostAnswersJoinersByPasswordAndRoom) {
    struct row_t {
        const char* what;
        std::string password;
        // 0 means no limit. The host takes one of the places: a limit of 2 with one joiner in is
        // full, while a limit of 3 still has one place.
        uint32_t maxPlayers;
        int alreadyIn;          // joiners that come in first, with the right password
        std::string offered;
        sessionResult_t expected;
    } rows[] = {
        {"right password", "sesame", 0, 0, "sesame", SESSION_OK},
        {"wrong password", "sesame", 0, 0, "sesam", SESSION_E_INVALID_PASSWORD},
        {"no password offered", "sesame", 0, 0, "", SESSION_E_INVALID_PASSWORD},
        {"open session ignores a password", "", 0, 0, "anything", SESSION_OK},
        {"full session", "", 2, 1, "", SESSION_E_SESSION_FULL},
        {"last place", "", 3, 1, "", SESSION_OK},
        {"no limit", "", 0, 4, "", SESSION_OK},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        uint16_t port = freeUdpPort();
        testPeer_t host("hote");
        ASSERT_EQ(host.start(), SESSION_OK);
        ASSERT_EQ(host.host(port, row.password, row.maxPlayers), SESSION_OK);
        // Held by pointer because a peer contains a mutex and can't be moved when the vector
        // grows. Declared after the host, so these joiners are destroyed before it.
        std::vector<std::unique_ptr<testPeer_t>> in;
        for (int i = 0; i < row.alreadyIn; ++i) {
            std::string name = "j";
            name += char('a' + i);
            in.push_back(std::make_unique<testPeer_t>(name));
            ASSERT_EQ(in.back()->start(), SESSION_OK);
            ASSERT_EQ(in.back()->join(port, row.password), SESSION_OK);
        }
        testPeer_t last("dernier");
        ASSERT_EQ(last.start(), SESSION_OK);
        EXPECT_EQ(last.join(port, row.offered), row.expected);
        // Those already in, the host, and the last joiner if admitted: "full session" gives 1 + 1
        // + 0 = 2, "no limit" gives 4 + 1 + 1 = 6.
        size_t players = size_t(row.alreadyIn) + 1 + (row.expected == SESSION_OK ? 1 : 0);
        EXPECT_TRUE(host.waitPlayers(players));
        // A refused joiner must not have been told of any player.
        if (row.expected != SESSION_OK) {
            std::lock_guard<std::mutex> lock(last.mu);
            EXPECT_TRUE(last.names.empty());
        }
    }
}

// The host's reply reaches the joiner with its connect completion; a refusal by the handler ends the join.
TEST(sessionJoin, replyDataAndHandlerRefusal) {
    uint16_t port = freeUdpPort();
    testPeer_t host("hote"), joiner("joueur");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(joiner.start(), SESSION_OK);
    // The zeros between and after the two texts check that the reply travels by its length and is
    // not cut at the first zero byte.
    std::vector<uint8_t> reply(306, 0);
    std::memcpy(reply.data(), "de_dust", 7);
    std::memcpy(reply.data() + 256, "maps.example", 12);
    {
        // The host is already started, so its handler's settings are changed under its lock. This
        // happens before hosting, so the first joiner gets the reply.
        std::lock_guard<std::mutex> lock(host.mu);
        host.reply = reply;
    }
    ASSERT_EQ(host.host(port), SESSION_OK);
    ASSERT_EQ(joiner.join(port), SESSION_OK);
    EXPECT_EQ(joiner.messages(SESSION_MSG_CONNECT_COMPLETE).back().data, reply);
    // join() waits only for the joiner's side, so the host's own message about the reply buffer
    // may still be on its way.
    EXPECT_TRUE(host.waitFor([&] {
        for (auto& m : host.log)
            if (m.msgId == SESSION_MSG_RETURN_BUFFER) return true;
        return false;
    }));

    testPeer_t refused("refuse");
    ASSERT_EQ(refused.start(), SESSION_OK);
    {
        std::lock_guard<std::mutex> lock(host.mu);
        host.indicateResult = SESSION_E_GENERIC;
    }
    // The joiner sees a general rejection, not the code that the host's handler returned.
    EXPECT_EQ(refused.join(port), SESSION_E_HOST_REJECTED);
}

// A handler that has seen a connect's completion finds its handle gone: cancelling it then answers
// "invalid handle", however the connect ended. Each way is tried a few times: the fault is a race
// between the completion and the handle's removal.
TEST(sessionJoin, completedConnectHandleIsGoneWhenItsCompletionArrives) {
    const uint16_t port = freeUdpPort(), nobody = freeUdpPort();
    testPeer_t host("hote");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(host.host(port, "sesame"), SESSION_OK);
    struct row_t {
        const char* what;
        uint16_t port;
        const char* password;
        // Short only where the timeout is the expected end. The cancelled row keeps a long one, so
        // that running out of time can't complete the connect before the cancel does.
        uint32_t joinTimeoutMs;
        bool cancelled;  // the caller cancels the connect as soon as it is started
        sessionResult_t expected;
    } rows[] = {
        {"joined", port, "sesame", 20000, false, SESSION_OK},
        {"refused by the host", port, "sesam", 20000, false, SESSION_E_INVALID_PASSWORD},
        {"no answer in time", nobody, "", 200, false, SESSION_E_NO_RESPONSE},
        {"cancelled", nobody, "", 20000, true, SESSION_E_USER_CANCEL},
    };
    const int rounds = 10;
    for (const row_t& row : rows)
        for (int i = 0; i < rounds; ++i) {
            SCOPED_TRACE(std::string(row.what) + ", round " + std::to_string(i));
            std::vector<sessionResult_t> cancelAfterCompletion;  // under joiner.mu; outlives the peer
            sessionTuning_t t = loopbackTuning();
            t.joinTimeoutMs = row.joinTimeoutMs;
            testPeer_t joiner("joueur", t);
            joiner.extra = [&](uint32_t msgId, void* msg) {
                if (msgId != SESSION_MSG_CONNECT_COMPLETE) return;
                auto* done = static_cast<sessionMsgConnectComplete_t*>(msg);
                cancelAfterCompletion.push_back(joiner.peer.CancelAsyncOperation(done->handle, 0));
            };
            ASSERT_EQ(joiner.start(), SESSION_OK);
            sessionAppDesc_t d;
            d.applicationGuid = testApplication;
            d.password = row.password;
            sessionHandle_t h = 0;
            // Connect is called directly because join() waits for the outcome, and the handle is
            // needed while the connect is still pending.
            ASSERT_EQ(joiner.peer.Connect(d, hostAt("127.0.0.1", row.port), deviceAt(0), nullptr, 0, nullptr, &h, 0),
                      SESSION_PENDING);
            if (row.cancelled) {
                ASSERT_EQ(joiner.peer.CancelAsyncOperation(h, 0), SESSION_OK);
            }
            ASSERT_TRUE(joiner.waitFor([&] { return !cancelAfterCompletion.empty(); }, joiner.joinWaitMs()));
            auto done = joiner.messages(SESSION_MSG_CONNECT_COMPLETE);
            // Cancelling from inside the handler must not produce a second completion.
            ASSERT_EQ(done.size(), 1u);
            EXPECT_EQ(done[0].handle, h);
            EXPECT_EQ(done[0].result, row.expected);
            {
                std::lock_guard<std::mutex> lock(joiner.mu);
                EXPECT_EQ(cancelAfterCompletion[0], SESSION_E_INVALID_HANDLE);
            }
            EXPECT_EQ(joiner.peer.CancelAsyncOperation(h, 0), SESSION_E_INVALID_HANDLE);
        }
}

// A host that is not there: no response; cancelling a connect completes it as cancelled.
TEST(sessionJoin, missingHostAndCancelledConnect) {
    // The lambda is called on the spot to pass the constructor a tuning with a shorter join
    // timeout.
    testPeer_t joiner("joueur", [] {
        sessionTuning_t t = loopbackTuning();
        t.joinTimeoutMs = 1500;
        return t;
    }());
    ASSERT_EQ(joiner.start(), SESSION_OK);
    EXPECT_EQ(joiner.join(freeUdpPort()), SESSION_E_NO_RESPONSE);

    sessionAppDesc_t d;
    d.applicationGuid = testApplication;
    sessionHandle_t h = 0;
    ASSERT_EQ(joiner.peer.Connect(d, hostAt("127.0.0.1", freeUdpPort()), deviceAt(0), nullptr, 0, nullptr, &h, 0),
              SESSION_PENDING);
    {
        // Held across the cancel for the same reason as with enumerations: the completion must not
        // be delivered inside the call.
        std::lock_guard<std::mutex> lock(joiner.mu);
        ASSERT_EQ(joiner.peer.CancelAsyncOperation(h, 0), SESSION_OK);
    }
    ASSERT_TRUE(joiner.waitFor([&] {
        size_t n = 0;
        for (auto& m : joiner.log) n += m.msgId == SESSION_MSG_CONNECT_COMPLETE;
        // The first completion belongs to the join that timed out above, the second to the
        // cancelled connect.
        return n == 2;
    }));
    EXPECT_EQ(joiner.messages(SESSION_MSG_CONNECT_COMPLETE).back().result, SESSION_E_USER_CANCEL);
    // A name that can't be resolved fails in the call itself, so no completion follows and no
    // handle is asked for.
    EXPECT_EQ(joiner.peer.Connect(d, hostAt("no such host name.invalid", 1), deviceAt(0), nullptr, 0, nullptr,
                                  nullptr, 0),
              SESSION_E_INVALID_ADDRESS);
}

}  // namespace
