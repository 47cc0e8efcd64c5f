// map_draw.cpp - map frames at 1024 x 768 (run under Xvfb): collectVisibleFaces and drawFaces on bv_arena, and
// drawFaces against the one-call-per-face reference on each map.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>

#include "bench_gl_window.h"
#include "bench_views.h"
#include "face_by_face_draw.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/world.h"

namespace {

constexpr int W = 1024, H = 768;

// The window is declared before the World, so the GL context exists before loadWorldMap runs in
// the constructor body, and it is destroyed after the World that was loaded with it.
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
    // Built on the first call and kept until the program ends; both callers ask for it before
    // their timed loop, so the map load is not in their figures.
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
        // Replaces whichever matrix is current: this loop has no glMatrixMode, so the set-up has
        // to leave GL_MODELVIEW selected.
        glLoadMatrixf(a.camera.view.m);
        a.w.collectVisibleFaces(a.camera);
        glEnable(GL_TEXTURE_2D);
        a.w.drawFaces(a.camera.position, false);
        glFinish();
    }
    state.counters["faces"] = a.w.visibleFaceCount;
}

// Each map from one camera, drawn by drawFaces and by the plain one-call-per-face reference in turns.
// Counters: microseconds per frame of each and their ratio.
void drawFacesAgainstOneCallPerFace(benchmark::State& state) {
    // Static, so one window serves all three maps; each run's World is freed while the context
    // still exists.
    static benchGlWindow_t window{W, H};
    const mapView_t& v = benchViews[state.range(0)];
    applyFixedGlState();
    auto w = std::make_unique<World>();
    loadWorldMap(*w, v.map, 5);
    w->setProjection(W, H);
    const camera_t camera = lookAt(v.eye, v.target);
    // Both kinds of frame pay for the clear and collectVisibleFaces, so the ratio compares whole
    // frames: with 100 us shared, draws of 50 and 300 us would give 150 / 400 = 0.375, not 50 /
    // 300.
    auto frame = [&](bool reference) {
        const auto begin = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadMatrixf(camera.view.m);
        w->collectVisibleFaces(camera);
        glEnable(GL_TEXTURE_2D);
        if (reference)
            drawFacesOneByOne(*w);
        else
            w->drawFaces(camera.position, false);
        glFinish();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    };
    double project = 0, reference = 0;
    for (auto _ : state) {
        reference += frame(true);
        project += frame(false);
    }
    const double n = double(state.iterations());
    state.counters["drawFaces_us"] = project / n;
    state.counters["one_call_per_face_us"] = reference / n;
    state.counters["ratio"] = project / reference;
    state.counters["faces"] = w->visibleFaceCount;
    state.SetLabel(v.map);
}

}  // namespace

// Benchmarks run in the order they are registered. This one makes its window first; the arena's
// window is made later, so its context is the current one for the two below.
BENCHMARK(drawFacesAgainstOneCallPerFace)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(collectVisibleFaces);
BENCHMARK(collectAndDrawFaces)->Unit(benchmark::kMicrosecond);
