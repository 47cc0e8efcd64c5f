// studio_hitbox.cpp - benchmark: traceHitBoxes rays per second against a posed body.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "graphics/studio_model.h"

static void BM_TraceHitBoxes(benchmark::State& state) {
    Model_MDL body;
    body.attachFiles(readStudioFiles(std::string(BV_SOURCE_DIR) + "/data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk),
                     false);
    body.sequenceA = 1, body.sequenceB = 29;
    body.drawPlayer(0);
    body.drawPlayer(0);
    // Rays from 300 units away toward points around the body: range(0) percent of them aim at its centre.
    std::vector<vec3_t> origins, directions;
    for (int i = 0; i < 256; ++i) {
        float a = float(i) * 0.7f;
        vec3_t from{300 * std::cos(a), 300 * std::sin(a), float(i % 60) - 20};
        vec3_t to = (i % 100) < state.range(0) ? vec3_t{0, 0, float(i % 50) - 20} : vec3_t{0, 0, 200};
        vec3_t d = to - from;
        vec3Normalize(d);
        origins.push_back(from);
        directions.push_back(d);
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += body.traceHitBoxes(origins[i], directions[i]).size();
        i = (i + 1) & 255;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceHitBoxes)->Arg(0)->Arg(50)->Arg(100);
