// game_messages.cpp - player-state records decoded and checked per second, and built for sending.
#include <benchmark/benchmark.h>

#include "network/game_message_senders.h"
#include "network/game_messages.h"

#include <vector>

namespace {

// A second of state from 16 players, 10 records each, ticks 100 ms apart.
std::vector<netRecordBytes_t> stateRecords() {
    // The records come out grouped by player, with ticks 1000 to 1900 inside each group: 16 x 10 =
    // 160 records.
    std::vector<netRecordBytes_t> out;
    for (int player = 0; player < 16; ++player)
        for (int i = 0; i < 10; ++i) {
            netLocalPlayer_t p;
            p.dead = false;
            p.position = {float(player * 64), float(i * 8), 32.0f};
            // Runs from -180 (i = 0) to 153 (i = 9), so the angle stays within half a turn either
            // way of zero.
            p.angles[1] = float(i * 37 - 180);
            p.headPitch = double(i - 5);
            p.frameA = float(i);
            p.weapon = player % 28;
            p.outfit = player % 30;
            p.sequenceA = i % 8;
            out.push_back(encodeNetMessage(buildNetPlayerState(p, uint32_t(1000 + i * 100))));
        }
    return out;
}

void BM_DecodePlayerState(benchmark::State& state) {
    const std::vector<netRecordBytes_t> records = stateRecords();
    size_t accepted = 0;
    for (auto _ : state) {
        for (const netRecordBytes_t& r : records) {
            netPlayerState_t m;
            // The && stops at a failed decode, so validatePlayerState only sees a message that
            // decoded. It is given the record's own tick less 100, which is the tick of the same
            // player's previous record (1400 for 1500); for the first record it is 900, which no
            // record carries.
            accepted += decodeNetMessage(r.data.data(), r.size, m) == NET_ACCEPTED &&
                        validatePlayerState(m, 64, m.tick - 100) == NET_ACCEPTED;
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * records.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * records.size() * netRecordSize(NETMSG_PLAYERSTATE)));
    // Accepted records per pass over the list: 160 when every one decodes and validates.
    state.counters["accepted"] = double(accepted) / double(state.iterations());
}
BENCHMARK(BM_DecodePlayerState);

// Through the kind dispatch, as a receiver would take any record.
void BM_DecodeAnyPlayerState(benchmark::State& state) {
    const std::vector<netRecordBytes_t> records = stateRecords();
    for (auto _ : state) {
        for (const netRecordBytes_t& r : records) {
            netMessage_t m;
            benchmark::DoNotOptimize(decodeAnyNetMessage(r.data.data(), r.size, m));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * records.size()));
}
BENCHMARK(BM_DecodeAnyPlayerState);

void BM_BuildPlayerState(benchmark::State& state) {
    netLocalPlayer_t p;
    p.dead = false;
    uint32_t tick = 0;
    for (auto _ : state) {
        // Angle and tick change on every pass, so no pass can reuse an earlier result. The tick is
        // raised before the call, so the first record carries 100; being unsigned, it wraps round
        // on a very long run.
        p.angles[1] += 13.0f;
        netRecordBytes_t b = encodeNetMessage(buildNetPlayerState(p, tick += 100));
        benchmark::DoNotOptimize(b);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BuildPlayerState);

}  // namespace
