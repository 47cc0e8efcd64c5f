// hit_scan.cpp - benchmark: one hit scan against 16 posed players around the shooter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/hit_scan.h"
#include "core/teams.h"
#include "players/players_fixture.h"

// range(0) percent of the shots aim at a player's chest, the rest between players.
static void BM_HitScanSixteenPlayers(benchmark::State& state) {
    engineWithPlayers e;
    e.local().team = TEAM_GIGN;
    e.local().selectWeapon(12, e->weaponModels);
    // Read once and shared: all 16 players attach the same files through this pointer.
    const std::shared_ptr<studioFile_t> files =
        readStudioFiles(std::string(BV_SOURCE_DIR) + "/data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
    std::vector<vec3_t> targets, misses;
    for (int i = 0; i < 16; ++i) {
        // The players stand on a spiral, 22.5 degrees apart and 200 to 1100 units out, so from the
        // centre none is straight behind another. A miss is aimed 0.2 radians (about 11.5 degrees)
        // further round, roughly halfway to the next player.
        const float a = float(i) / 16 * 6.2831853f, r = 200.0f + 60.0f * float(i);
        Aplayer* p = e.addPlayer(uint32_t(10 + i), TEAM_TERRO);
        p->bodyModel.attachFiles(files, false);
        p->position = vec3_t(r * std::cos(a), r * std::sin(a), 0);
        poseBody(*p);
        targets.push_back(p->position + vec3_t(0, 0, 20));
        misses.push_back(vec3_t(r * std::cos(a + 0.2f), r * std::sin(a + 0.2f), 20));
    }
    const vec3_t start(0, 0, 20);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The shots come in blocks of 100: at range(0) = 50, shots 0 to 49 take targets and 50 to
        // 99 take misses, while i % 16 walks round the players in both.
        const vec3_t& to = int(i % 100) < state.range(0) ? targets[i % 16] : misses[i % 16];
        vec3_t d = to - start;
        vec3Normalize(d);
        hits += e->hitScan(start, start + d * SHOT_RANGE, start + d * 5000) >= 0;
        ++i;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HitScanSixteenPlayers)->Arg(0)->Arg(50)->Arg(100);
