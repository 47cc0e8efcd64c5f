// session_game_sender_test.cpp - the senders through the real session layer: what loops back to a lone host.
#include "network/game_message_senders.h"
#include "platform/session/session_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Gets a port from the system by binding a loopback UDP socket to port 0 and reading back what was
// assigned. The socket is closed before returning so that the session layer can bind the same
// port.
uint16_t freeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// Keeps the local id and every payload received.
struct loneHost_t {
    std::mutex mu;
    std::condition_variable cv;
    sessionPlayerId_t localId = 0;
    std::vector<std::pair<sessionPlayerId_t, std::vector<uint8_t>>> received;

    // Static because the session layer takes a plain function pointer; the loneHost_t comes back
    // through self. The lock is needed because the test thread reads the same fields while
    // callbacks arrive.
    static sessionResult_t handler(void* self, uint32_t msgId, void* msg) {
        loneHost_t& h = *static_cast<loneHost_t*>(self);
        std::lock_guard<std::mutex> lock(h.mu);
        if (msgId == SESSION_MSG_CREATE_PLAYER) {
            h.localId = static_cast<sessionMsgCreatePlayer_t*>(msg)->playerId;
        } else if (msgId == SESSION_MSG_RECEIVE) {
            auto* r = static_cast<sessionMsgReceive_t*>(msg);
            // Copies the payload, so the tests do not depend on how long the message buffer lives.
            h.received.push_back({r->senderId, {r->data, r->data + r->size}});
        }
        // Wakes the waiter for every message, even one that changed nothing, because waitFor
        // checks its predicate again on each wake.
        h.cv.notify_all();
        return SESSION_OK;
    }
    // The predicate runs with mu held, so it may read the fields directly but must not lock mu
    // itself. Returns false if it still fails after 20 seconds.
    template <class P> bool waitFor(P pred) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(20), pred);
    }
};

TEST(sessionGameSender, aLoneHostHearsItsGuaranteedKindsButNotItsOwnState) {
    loneHost_t h;
    sessionPeer_t peer;
    sessionTuning_t tuning;
    // The loopback broadcast address keeps the session's traffic on this machine.
    tuning.broadcastAddress = "127.255.255.255";
    peer.setTuning(tuning);
    ASSERT_EQ(peer.Initialize(&h, &loneHost_t::handler, 0), SESSION_OK);
    ASSERT_EQ(peer.SetPeerInfo("hote", 0), SESSION_OK);
    sessionAppDesc_t desc;
    desc.applicationGuid = sessionGuid_t::random();
    desc.sessionName = "seul";
    sessionAddress_t device;
    device.SetSP(sessionSpUdp);
    device.AddComponent(SESSION_KEY_PORT, freeUdpPort());
    ASSERT_EQ(peer.Host(desc, device, SESSION_OKTOQUERYFORADDRESSING), SESSION_OK);
    // localId is filled in by the create-player callback, so a nonzero value shows that the host's
    // own player exists before anything is sent.
    ASSERT_TRUE(h.waitFor([&] { return h.localId != 0; }));

    sessionGameSender_t out(peer);
    netLocalPlayer_t me;
    // Sent first on purpose: if state did loop back, it would be expected ahead of the score and
    // would upset the exact count and order checked below.
    sendNetPlayerState(out, 1, me, 100);   // never looped back
    sendNetScore(out, 1, 4);
    sendNetRadio(out, 1, 45);
    ASSERT_TRUE(h.waitFor([&] { return h.received.size() >= 2; }));
    // Closing comes before mu is taken, so a callback still waiting for the lock cannot be held up
    // by this thread.
    peer.Close(0);

    std::lock_guard<std::mutex> lock(h.mu);
    ASSERT_EQ(h.received.size(), 2u);
    EXPECT_EQ(h.received[0].first, h.localId);
    EXPECT_EQ(h.received[0].second[0], NETMSG_SCORE);
    EXPECT_EQ(h.received[1].second[0], NETMSG_RADIO);
    netRadio_t radio;
    ASSERT_EQ(decodeNetMessage(h.received[1].second.data(), h.received[1].second.size(), radio), NET_ACCEPTED);
    EXPECT_EQ(radio.soundSlot, 45);
}

}  // namespace
