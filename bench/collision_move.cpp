// collision_move.cpp - one frame's movement calls (collideWithBoxes then getOutCollBox) on bv_arena with
// eight other players near the mover.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_map.h"
#include "map/coll_world.h"

namespace {

void BM_CollideAndGetOutWithEightPlayers(benchmark::State& state)
{
    World w;
    loadCollisionOnly(w, BV_SOURCE_DIR "/data/map/bv_arena.bsp");
    const int box = static_cast<int>(state.range(0));
    const float z = box == BOX_CROUCHING ? 19.1f : 30.1f;
    // The mover runs round a circle with eight players standing and crouching about it.
    std::vector<playerBox_t> others;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        others.push_back({{120 * std::cos(a), 120 * std::sin(a), i % 2 ? 19.1f : 30.1f}, (unsigned char)(i % 2)});
    }
    int step = 0;
    for (auto _ : state) {
        const float a = float(step++ % 360) * 0.0174533f;
        const vec3_t start{60 * std::cos(a), 60 * std::sin(a), z};
        vec3_t target = start + vec3_t(-4 * std::sin(a), 4 * std::cos(a), -10);
        bool ceiling, stepped, ground;
        collideWithBoxes(ceiling, stepped, w, box, ground, others, start, target);
        vec3_t out;
        benchmark::DoNotOptimize(getOutCollBox(w, out, box, target));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollideAndGetOutWithEightPlayers)->Arg(BOX_STANDING)->Arg(BOX_CROUCHING);

}  // namespace
