// game_frame.cpp - one game frame on bv_arena at 1024 x 768 in the Engine's own window (run from the
// repository root under Xvfb): the time in our code and the time OpenGL needs to finish the frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "map/map_test_helpers.h"
#include "map/map_loading.h"
#include "map/world.h"

namespace {

// The Engine in a game hosted on bv_arena, its camera inside the map looking down the arena.
Engine* playingEngine() {
    static Engine* e = [] {
        Engine* made = new Engine;
        try {
            made->create(1024, 768, 24, 0, false);
            loadWorldMap(world, "bv_arena", made->config.gamma);
        } catch (const basic_exception& x) {
            std::fprintf(stderr, "cannot start: %s\n", x.what());
            std::exit(1);
        }
        made->frameLimiter->msPerFrame = 0;  // no waiting between frames
        made->screenState.store(51);
        made->menuMode = false;
        made->playerCount.store(1);
        made->worldCamera = lookAt({-600, 0, 100}, {0, 0, 100});
        return made;
    }();
    return e;
}

using clock_t_ = std::chrono::steady_clock;
clock_t_::time_point beforeSwap, afterFinish;

// Just before the swap: everything our code asked of OpenGL is finished here.
void finishBeforeSwap(const char* step) {
    if (std::string_view(step) != "swapBuffers") return;
    beforeSwap = clock_t_::now();
    glFinish();
    afterFinish = clock_t_::now();
}

double seconds(clock_t_::time_point a, clock_t_::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Our code: the frame up to the swap, with OpenGL's queued work drained before the swap. GL:
// that drain plus the swap itself.
void GameFrameOnArena(benchmark::State& state) {
    Engine* e = playingEngine();
    glFinish();
    setFrameTraceHook(&finishBeforeSwap);
    double cpu = 0, gl = 0;
    for (auto _ : state) {
        const auto start = clock_t_::now();
        e->frame();
        const auto end = clock_t_::now();
        cpu += seconds(start, beforeSwap);
        gl += seconds(beforeSwap, end);
    }
    setFrameTraceHook(nullptr);
    const double n = double(state.iterations());
    state.counters["our_code_ms"] = 1000 * cpu / n;
    state.counters["gl_finish_ms"] = 1000 * gl / n;
    state.counters["faces"] = world.visibleFaceCount;
}
BENCHMARK(GameFrameOnArena)->Unit(benchmark::kMillisecond);

}  // namespace
