// map_draw.cpp - one frame of bv_arena: collectVisibleFaces, and collectVisibleFaces plus drawFaces (run under Xvfb).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "bench_gl_window.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"

namespace {

constexpr int W = 640, H = 480;

struct arena_t {
    benchGlWindow_t window{W, H};
    World w;
    camera_t camera;
    arena_t() {
        applyFixedGlState();
        loadWorldMap(w, "bv_arena", 5);
        w.setProjection(W, H);
        // From a GIGN spawn, looking across the arena.
        camera.position = vec3_t(-600, -300, 100);
        camera.angles[0] = -90;
        camera.angles[2] = -60;
        camera.buildView();
    }
};

arena_t& arena() {
    static arena_t a;
    return a;
}

void collectVisibleFaces(benchmark::State& state) {
    arena_t& a = arena();
    for (auto _ : state) a.w.collectVisibleFaces(a.camera);
    state.counters["faces"] = a.w.visibleFaceCount;
}

void collectAndDrawFaces(benchmark::State& state) {
    arena_t& a = arena();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadMatrixf(a.camera.view.m);
        a.w.collectVisibleFaces(a.camera);
        glEnable(GL_TEXTURE_2D);
        a.w.drawFaces(a.camera.position, false);
        glFinish();
    }
    state.counters["faces"] = a.w.visibleFaceCount;
}

}  // namespace

BENCHMARK(collectVisibleFaces);
BENCHMARK(collectAndDrawFaces)->Unit(benchmark::kMicrosecond);
