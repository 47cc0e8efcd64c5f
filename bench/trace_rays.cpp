// trace_rays.cpp - benchmark: shot traces, solid traces, sphere slides and sweeps per second on bv_arena.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../tests/map/map_test_helpers.h"
#include "bench_gl_window.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {

// Times four kinds of query against one loaded map, all from the same eye point. The fan of
// directions is built once, and each iteration sends the whole fan through the query chosen by
// this enum, so the item count is queries and not fans. The GL context comes first, then the map,
// its projection and the faces visible from the eye, all before timing starts.
enum query_t { SHOT, SOLID, SLIDE, SWEEP };

// A fan of 256 directions around the view of a player at a spawn point, reaching 3000 units.
std::vector<vec3_t> shotFan() {
    std::vector<vec3_t> fan;
    for (int i = 0; i < 256; ++i) {
        // Yaw spans -0.8 to 0.75 radians and pitch -0.32 to 0.24: i = 40 is column 8, row 1, so
        // yaw -0.4 and pitch -0.24.
        const float yaw = (i % 32 - 16) * 0.05f, pitch = (i / 32 - 4) * 0.08f;
        fan.push_back(vec3_t(std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), std::sin(pitch)) * 3000);
    }
    return fan;
}

void traceOnArena(benchmark::State& state, query_t query) {
    glTestContext ctx(640, 480);
    if (!ctx.ok()) {
        state.SkipWithError(("no GL context: " + ctx.error()).c_str());
        return;
    }
    applyFixedGlState();
    World map;
    loadWorldMap(map, "bv_arena", 0);
    map.setProjection(640, 480);
    const vec3_t eye(-600, 0, 60);
    map.collectVisibleFaces(lookAt(eye, eye + vec3_t(1, 0, 0)));
    map.sphereRadius = 5;
    const std::vector<vec3_t> fan = shotFan();
    int hits = 0;
    for (auto _ : state) {
        for (const vec3_t& d : fan) {
            switch (query) {
                case SHOT: hits += map.traceLine(eye, d).hit; break;
                case SOLID: hits += map.traceLineSolid(eye, d).hit; break;
                // Slides and sweeps move a thirtieth of the fan's reach, 100 units instead of
                // 3000.
                case SLIDE: benchmark::DoNotOptimize(map.slideSphere(eye, d * (1.0f / 30), 0)); break;
                case SWEEP: hits += map.sweepSphere(eye, d * (1.0f / 30), 5).hit; break;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(fan.size()));
    state.counters["visible faces"] = map.visibleFaceCount;
}

}  // namespace

BENCHMARK_CAPTURE(traceOnArena, shot, SHOT)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(traceOnArena, solid, SOLID)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(traceOnArena, slide, SLIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(traceOnArena, sweep, SWEEP)->Unit(benchmark::kMicrosecond);
