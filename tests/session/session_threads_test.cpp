// session_threads_test.cpp - sends from several threads while handlers run and send from inside.
#include "session_test_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr uint8_t kPing = 'P', kPong = 'Q';

std::vector<uint8_t> tagged(uint8_t kind, uint8_t thread, uint32_t seq) {
    std::vector<uint8_t> b(6);
    b[0] = kind;
    b[1] = thread;
    std::memcpy(b.data() + 2, &seq, 4);
    return b;
}

TEST(sessionThreads, sendsFromManyThreadsWhileHandlersSend) {
    uint16_t port = freeUdpPort();
    testPeer_t a("a"), b("b"), c("c");
    testPeer_t* peers[] = {&a, &b, &c};
    for (auto* p : peers) ASSERT_EQ(p->start(), SESSION_OK);
    // Each handler answers a ping with a pong, from inside the handler, with its own lock held
    // (as the game's receivers hold theirs).
    for (auto* p : peers) {
        std::lock_guard<std::mutex> lock(p->mu);
        p->extra = [p](uint32_t id, void* msg) {
            if (id != SESSION_MSG_RECEIVE) return;
            auto* m = static_cast<sessionMsgReceive_t*>(msg);
            if (m->size == 6 && m->data[0] == kPing) {
                uint8_t pong[6];
                std::memcpy(pong, m->data, 6);
                pong[0] = kPong;
                p->peer.SendTo(m->senderId, pong, 6, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED);
            }
        };
    }
    ASSERT_EQ(a.host(port), SESSION_OK);
    ASSERT_EQ(b.join(port), SESSION_OK);
    ASSERT_EQ(c.join(port), SESSION_OK);
    for (auto* p : peers) ASSERT_TRUE(p->waitPlayers(3));

    const int threads = 4;
    const uint32_t perThread = 150;
    std::vector<std::thread> senders;
    std::atomic<bool> stop{false};
    for (auto* p : peers) {
        for (int t = 0; t < threads; ++t) {
            senders.emplace_back([p, t, perThread] {
                for (uint32_t i = 0; i < perThread; ++i) {
                    auto ping = tagged(kPing, uint8_t(t), i);
                    p->peer.SendTo(SESSION_ID_ALL_PLAYERS, ping.data(), 6, 0, nullptr, nullptr,
                                   SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK);
                    auto noise = tagged('N', uint8_t(t), i);
                    sessionHandle_t h;
                    p->peer.SendTo(SESSION_ID_ALL_PLAYERS, noise.data(), 6, 100, nullptr, &h,
                                   SESSION_SEND_PRIORITY_LOW);
                }
            });
        }
        // A reader of player and connection information at the same time.
        senders.emplace_back([p, &stop] {
            while (!stop) {
                std::vector<uint32_t> ids;
                {
                    std::lock_guard<std::mutex> lock(p->mu);
                    for (auto& [id, n] : p->names) ids.push_back(id);
                }
                for (uint32_t id : ids) {
                    uint32_t size = 0;
                    p->peer.GetPeerInfo(id, nullptr, &size, 0);
                    sessionConnectionInfo_t info;
                    info.size = sizeof info;
                    p->peer.GetConnectionInfo(id, &info, 0);
                }
                std::this_thread::yield();
            }
        });
    }
    // Every peer gets every ping from both others, each thread's in order, and a pong for each
    // of its own pings from both others.
    for (auto* r : peers) {
        ASSERT_TRUE(r->waitFor([&] {
            size_t pings = 0, pongs = 0;
            for (auto& m : r->log) {
                if (m.msgId != SESSION_MSG_RECEIVE || m.data.size() != 6) continue;
                pings += m.data[0] == kPing;
                pongs += m.data[0] == kPong;
            }
            return pings == 2u * threads * perThread && pongs == 2u * threads * perThread;
        }, 120000)) << r->name;
    }
    stop = true;
    for (auto& s : senders) s.join();
    for (auto* r : peers) {
        for (auto* s : peers) {
            if (r == s) continue;
            uint32_t next[threads] = {};
            bool ordered = true;
            for (auto& d : r->from(s->localId)) {
                if (d.size() != 6 || d[0] != kPing) continue;
                uint32_t seq;
                std::memcpy(&seq, d.data() + 2, 4);
                if (seq != next[d[1]]++) ordered = false;
            }
            EXPECT_TRUE(ordered) << r->name << " from " << s->name;
        }
    }
    for (auto* p : peers) {
        std::lock_guard<std::mutex> lock(p->mu);
        p->extra = nullptr;
    }
    for (auto* p : peers) {
        ASSERT_EQ(p->close(), SESSION_OK);
        std::lock_guard<std::mutex> lock(p->mu);
        EXPECT_TRUE(p->faults.empty()) << p->name << ": " << (p->faults.empty() ? "" : p->faults.front());
    }
}

// One sender's guaranteed records reach the handler in the order sent, whichever of the layer's
// threads takes each from the socket: bursts come while the receiving dispatch thread is idle (it
// takes the first records itself) and while its handler is busy with an earlier one (the I/O thread
// takes them meanwhile), and the two meet at every burst's edges.
TEST(sessionThreads, guaranteedRecordsKeepTheirOrderWhileTheHandlerIsIdleOrBusy) {
    testPeer_t sender("sender"), receiver("receiver");
    ASSERT_TRUE(twoPlayerSession(receiver, sender));

    // A handler that works for a while on the first few records of every other burst, as a game's
    // receiver does when it waits for a lock the frame holds.
    std::atomic<uint32_t> busyFrom{UINT32_MAX};
    std::atomic<int> busyMicros{0};
    receiver.before = [&](uint32_t id, void* msg) {
        if (id != SESSION_MSG_RECEIVE) return;
        auto* m = static_cast<sessionMsgReceive_t*>(msg);
        uint32_t seq = 0;
        if (m->size == 6) std::memcpy(&seq, m->data + 2, 4);
        if (seq - busyFrom.load() < 4) std::this_thread::sleep_for(std::chrono::microseconds(busyMicros.load()));
    };
    const uint32_t senderId = sender.localId;
    auto received = [&] {
        size_t n = 0;
        for (auto& m : receiver.log) n += m.msgId == SESSION_MSG_RECEIVE && m.player == senderId;
        return n;
    };

    const uint32_t total = 3000;
    uint32_t seq = 0;
    for (uint32_t burst = 0; seq < total; ++burst) {
        const uint32_t size = std::min<uint32_t>(total - seq, 1 + (burst * 7) % 64);
        busyFrom = burst % 2 ? seq : UINT32_MAX;
        busyMicros = 200 + int(burst % 5) * 300;
        for (uint32_t i = 0; i < size; ++i, ++seq) {
            auto rec = tagged(kPing, 0, seq);
            ASSERT_EQ(sender.peer.SendTo(SESSION_ID_ALL_PLAYERS, rec.data(), 6, 0, nullptr, nullptr,
                                         SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK),
                      SESSION_PENDING);
        }
        // The receiver goes idle between bursts.
        ASSERT_TRUE(receiver.waitFor([&] { return received() == seq; }, 60000)) << "burst " << burst;
    }
    uint32_t next = 0, outOfOrder = 0;
    for (auto& d : receiver.from(senderId)) {
        uint32_t got = UINT32_MAX;
        if (d.size() == 6) std::memcpy(&got, d.data() + 2, 4);
        if (got != next) ++outOfOrder;
        next = got + 1;
    }
    EXPECT_EQ(outOfOrder, 0u);
    ASSERT_EQ(sender.close(), SESSION_OK);
    ASSERT_EQ(receiver.close(), SESSION_OK);
    std::lock_guard<std::mutex> lock(receiver.mu);
    EXPECT_TRUE(receiver.faults.empty()) << (receiver.faults.empty() ? "" : receiver.faults.front());
}

}  // namespace
