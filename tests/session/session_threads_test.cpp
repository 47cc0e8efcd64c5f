// session_threads_test.cpp - sends from several threads while handlers run and send from inside.
#include "session_test_peer.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
