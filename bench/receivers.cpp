// receivers.cpp - benchmarks: player-state records one receiver handles per second, and the bytes per
// second that ten peers sending their state every 100 ms put on the network.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <span>

#include "core/aplayer.h"
#include "core/engine.h"
#include "network/game_message_senders.h"
#include "network/game_session.h"
#include "network/session_records.h"
#include "platform/session/session_wire.h"

namespace {

// A game of ten players; the local one is id 1, the sender id 2.
struct benchGame_t {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    playerContext_t context = makePlayerContext(2, "peer", 4);
    benchGame_t() {
        static const auto body =
            readStudioFiles(BV_SOURCE_DIR "/data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
        for (Model_MDL& m : e->outfitModels) m.attachFiles(body, true);
        for (uint32_t id = 1; id <= 10; ++id) {
            auto* p = new Aplayer;
            p->dpnid = id;
            p->ready = true;
            p->isLocal = id == 1;
            e->players.push_back(p);
        }
        e->playerCount.store(10);
        e->localDpnid = 1;
    }
    ~benchGame_t() {
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
    }
};

void playerStateRecordsPerSecond(benchmark::State& state) {
    benchGame_t game;
    netPlayerState_t s;
    s.flags = NET_STATE_ALIVE | NET_STATE_FORWARD;
    s.position = vec3_t(100, 200, 30);
    s.sequenceA = 1;
    s.sequenceB = 2;
    uint32_t tick = 0;
    for (auto _ : state) {
        s.tick = ++tick;
        const netRecordBytes_t b = encodeNetMessage(s);
        sessionMsgReceive_t m{2, &game.context, b.data.data(), uint32_t(b.size)};
        handleDplayMessage(game.e.get(), SESSION_MSG_RECEIVE, &m);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(playerStateRecordsPerSecond);

// What one state costs on the wire, from the record sizes: the game's 36-byte record inside the
// session layer's data record, one unsequenced ENet command per datagram (4-byte protocol header,
// 4-byte checksum, 8-byte command header), in a UDP datagram over IPv4 (28 bytes of headers).
// Each of ten peers sends to the nine others every 100 ms.
void tenPeersStateBytesPerSecond(benchmark::State& state) {
    constexpr size_t enetBytes = 4 + 4 + 8;
    constexpr size_t ipUdpBytes = 28;
    constexpr int peers = 10;
    constexpr int statesPerSecond = 10;
    double bytesPerSecond = 0;
    for (auto _ : state) {
        uint8_t record[36] = {NETMSG_PLAYERSTATE};
        const size_t sessionRecord = sessionData(record, sizeof record).size();
        const size_t datagram = sessionRecord + enetBytes + ipUdpBytes;
        bytesPerSecond = double(datagram) * peers * (peers - 1) * statesPerSecond;
        benchmark::DoNotOptimize(bytesPerSecond);
    }
    state.counters["datagram_bytes"] = bytesPerSecond / (peers * (peers - 1) * statesPerSecond);
    state.counters["all_peers_bytes_per_s"] = bytesPerSecond;
    state.counters["one_peer_upload_bytes_per_s"] = bytesPerSecond / peers;
}
BENCHMARK(tenPeersStateBytesPerSecond);

}  // namespace
