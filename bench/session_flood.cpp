// session_flood.cpp - the round trip of a player's record to the host and back, on 127.0.0.1, with
// and without another player flooding the host with junk (unsequenced and guaranteed) meanwhile.
#include "platform/session/session_peer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Three peers in one process form a session: a host that echoes, a flooder and a player whose
// guaranteed ping is timed until its echo is counted. Session callbacks update each peer's
// counters under its mutex and wake waitFor, which is how the benchmark thread follows joins and
// echoes. The mesh must be complete before the junk thread starts, and that thread must be joined
// before the peers close. The argument, 0 or 1, turns the flood on.
const sessionGuid_t floodApp = {0x0F100D00, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77}};

// A null host or zero port leaves that component out, so udpAddress(nullptr, 0) names only the
// service provider.
sessionAddress_t udpAddress(const char* host, uint16_t port) {
    sessionAddress_t a;
    a.SetSP(sessionSpUdp);
    if (host) a.AddComponent(SESSION_KEY_HOSTNAME, host);
    if (port) a.AddComponent(SESSION_KEY_PORT, port);
    return a;
}

// A peer that counts its players and its echoes; the host sends 'P' records back to their sender.
struct floodPeer_t {
    sessionPeer_t peer;
    const bool echoes;
    std::mutex m;
    std::condition_variable cv;
    int players = 0;
    uint64_t echoed = 0;
    static sessionResult_t handler(void* self, uint32_t id, void* msg) {
        auto* p = static_cast<floodPeer_t*>(self);
        std::lock_guard<std::mutex> lock(p->m);
        if (id == SESSION_MSG_CREATE_PLAYER) ++p->players;
        if (id == SESSION_MSG_DESTROY_PLAYER) --p->players;
        if (id == SESSION_MSG_RECEIVE) {
            auto* r = static_cast<sessionMsgReceive_t*>(msg);
            // Size is tested before the first byte is read. Junk starts with 0xEE and is dropped
            // here; a ping also reaches the flooder, which merely counts it because it doesn't
            // echo.
            if (r->size > 0 && r->data[0] == 'P') {
                if (p->echoes) p->peer.SendTo(r->senderId, r->data, r->size, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED);
                else ++p->echoed;
            }
        }
        p->cv.notify_all();
        return SESSION_OK;
    }
    // The counters, mutex and condition variable are already built when Initialize hands out this,
    // so a callback can use them at once.
    floodPeer_t(const char* name, bool echoer) : echoes(echoer) {
        sessionTuning_t t;
        t.defaultPort = 0;
        peer.setTuning(t);
        peer.Initialize(this, &floodPeer_t::handler, 0);
        peer.SetPeerInfo(name, 0);
    }
    // The predicate runs with m held, so it may read players and echoed but must not lock m
    // itself. Returns false if it still fails after 30 seconds.
    template <class F>
    bool waitFor(F done) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(30), done);
    }
};

void BM_RoundTripDuringFlood(benchmark::State& state) {
    const bool flood = state.range(0) != 0;
    floodPeer_t host("hote", true), flooder("inondeur", false), player("joueur", false);
    sessionAppDesc_t d;
    d.applicationGuid = floodApp;
    uint16_t port = 0;
    // Takes the first port from 41000 to 41099 that can be hosted; port stays 0 if none can.
    for (uint16_t p = 41000; p < 41100 && !port; ++p)
        if (host.peer.Host(d, udpAddress(nullptr, p), 0) == SESSION_OK) port = p;
    for (floodPeer_t* joiner : {&flooder, &player}) {
        joiner->peer.Connect(d, udpAddress("127.0.0.1", port), udpAddress(nullptr, 0), nullptr, 0, nullptr, nullptr, 0);
        // A peer's count includes itself. The flooder waits for itself and the host; the player
        // may already see all three, hence >= and not ==.
        if (!joiner->waitFor([&] { return joiner->players >= 2; })) {
            state.SkipWithError("join failed");
            return;
        }
    }
    if (!player.waitFor([&] { return player.players == 3; })) {
        state.SkipWithError("mesh incomplete");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread junk([&] {
        const uint8_t record[8] = {0xEE, 1, 2, 3, 4, 5, 6, 7};
        // Without the flood the loop ends at once, so both runs start and join a thread. Every
        // fourth record (i = 0, 4, 8...) is guaranteed.
        for (uint32_t i = 0; flood && !stop; ++i) {
            flooder.peer.SendTo(SESSION_ID_ALL_PLAYERS, record, sizeof record, 0, nullptr, nullptr,
                                (i % 4 == 0 ? SESSION_SEND_GUARANTEED : 0u) | SESSION_SEND_NOLOOPBACK);
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    const uint8_t ping[8] = {'P'};
    for (auto _ : state) {
        uint64_t before;
        {
            std::lock_guard<std::mutex> lock(player.m);
            // Read before the send: a fast echo could otherwise be included in before, and the
            // wait would then expect one more that never comes.
            before = player.echoed;
        }
        player.peer.SendTo(SESSION_ID_ALL_PLAYERS, ping, sizeof ping, 0, nullptr, nullptr,
                           SESSION_SEND_GUARANTEED | SESSION_SEND_NOLOOPBACK);
        if (!player.waitFor([&] { return player.echoed > before; })) {
            state.SkipWithError("no echo");
            // Leaves by break, not return, so the junk thread is still joined; destroying a
            // joinable std::thread ends the program.
            break;
        }
    }
    stop = true;
    junk.join();
    for (floodPeer_t* p : {&player, &flooder, &host}) p->peer.Close(0);
}
// Real time, because the measuring thread spends most of a round trip blocked, which CPU time
// would not show.
BENCHMARK(BM_RoundTripDuringFlood)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
