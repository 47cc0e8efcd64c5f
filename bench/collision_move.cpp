// collision_move.cpp - one frame's movement calls (collideWithBoxes then getOutCollBox) on bv_arena with
// eight other players near the mover, and the cost of players listed beyond the reach of the move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench_map.h"
#include "map/coll_grid.h"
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

// The mover takes a frame's step (8 units, in 72 directions) from the centre of bv_arena with eight players
// 40 units round it, whose hulls its moves touch, alone and then with 24 more listed 160 to 195 units away
// (within the 200 units of the nearby list, beyond the reach of the step). Counters: microseconds per 72
// moves of each, and the ratio; and, for comparison, the crowd through a slide over the hulls of every
// listed player (the sweep before players out of reach were left out).
void BM_CollideWithFarPlayersListed(benchmark::State& state)
{
    World w;
    loadCollisionOnly(w, BV_SOURCE_DIR "/data/map/bv_arena.bsp");
    const int box = static_cast<int>(state.range(0));
    const float z = box == BOX_CROUCHING ? 19.1f : 30.1f;
    std::vector<playerBox_t> touching, listed;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        touching.push_back({{40 * std::cos(a), 40 * std::sin(a), 30.1f}, 0});
    }
    listed = touching;
    for (int i = 0; i < 24; ++i) {
        const float a = float(i) * 0.261799f, r = 160.0f + float(i % 4) * 11.0f;
        listed.push_back({{r * std::cos(a), r * std::sin(a), i % 2 ? 19.1f : 30.1f}, (unsigned char)(i % 2)});
    }
    auto frame = [&](const std::vector<playerBox_t>& others) {
        const auto begin = std::chrono::steady_clock::now();
        for (int d = 0; d < 72; ++d) {
            const float a = float(d) * 0.0872665f;
            const vec3_t start{0, 0, z};
            vec3_t target = start + vec3_t(8 * std::cos(a), 8 * std::sin(a), -10);
            bool ceiling, stepped, ground;
            benchmark::DoNotOptimize(collideWithBoxes(ceiling, stepped, w, box, ground, others, start, target));
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    };
    moveScratch_t scratch;
    auto everyPlayerFrame = [&] {
        const auto begin = std::chrono::steady_clock::now();
        for (int d = 0; d < 72; ++d) {
            const float a = float(d) * 0.0872665f;
            const vec3_t start{0, 0, z};
            const vec3_t target = start + vec3_t(8 * std::cos(a), 8 * std::sin(a), -10);
            scratch.hulls.clear();
            for (const mapFace_t* face : *w.grid->cellAt(target.x, target.y, target.z))
                scratch.hulls.push_back(face->boxes[box]);
            appendPlayerHulls(scratch, w.playerShapes, box, listed);
            vec3d_t to = widen(target);
            bool ceiling, stepped, ground;
            benchmark::DoNotOptimize(
                slideMove(scratch.hulls, ground, ceiling, stepped, to, sweepSampleStep, widen(start)));
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    };
    double alone = 0, crowded = 0, everyPlayer = 0;
    for (auto _ : state) {
        alone += frame(touching);
        crowded += frame(listed);
        everyPlayer += everyPlayerFrame();
    }
    const double n = double(state.iterations());
    state.counters["eight_us"] = alone / n;
    state.counters["eight_and_24_far_us"] = crowded / n;
    state.counters["ratio"] = crowded / alone;
    state.counters["every_player_swept_ratio"] = everyPlayer / alone;
}
BENCHMARK(BM_CollideWithFarPlayersListed)->Arg(BOX_STANDING)->Arg(BOX_CROUCHING);

}  // namespace
