// map_load.cpp - time and peak heap of loading each project map into a World, its lightmaps made once
// or twice (run under Xvfb).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench_gl_window.h"
#include "map/gl_state.h"
#include "map/world.h"

namespace {

// Heap accounting of this program: bytes in use and the peak since the last reset.
std::atomic<long long> heapInUse{0}, heapPeak{0};

void noteAllocation(long long bytes) {
    const long long now = heapInUse += bytes;
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

benchGlWindow_t& glWindow() {
    static benchGlWindow_t window(64, 64);
    return window;
}

// The lightmaps made by the load with the gamma level (once), or by the load and then again by
// applyGamma (twice, the route the game took before).
enum class gammaRoute_t { duringLoad, afterLoad };

void loadMap(benchmark::State& state, const char* name, gammaRoute_t route) {
    glWindow();
    applyFixedGlState();
    World w;
    openWadFile((std::string("data/map/") + name + ".wad").c_str(), w.wadFiles);
    const std::string bsp = std::string("data/map/") + name + ".bsp";
    long long peak = 0;
    for (auto _ : state) {
        const long long base = heapInUse.load();
        heapPeak = base;
        if (route == gammaRoute_t::duringLoad) {
            w.loadMap(bsp.c_str(), 0);
        } else {
            w.loadMap(bsp.c_str());
            w.applyGamma(0);
        }
        peak = heapPeak.load() - base;
        state.PauseTiming();
        w.unloadMap();
        state.ResumeTiming();
    }
    state.counters["peak_heap_kB"] = double(peak) / 1024.0;
}

}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    noteAllocation((long long)n);
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    void* base = static_cast<char*>(p) - 16;
    heapInUse -= (long long)*static_cast<size_t*>(base);
    std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

BENCHMARK_CAPTURE(loadMap, bv_arena_lightmaps_once, "bv_arena", gammaRoute_t::duringLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMap, bv_arena_lightmaps_twice, "bv_arena", gammaRoute_t::afterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMap, bv_ctf_lightmaps_once, "bv_ctf", gammaRoute_t::duringLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMap, bv_ctf_lightmaps_twice, "bv_ctf", gammaRoute_t::afterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMap, bv_testbed_lightmaps_once, "bv_testbed", gammaRoute_t::duringLoad)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMap, bv_testbed_lightmaps_twice, "bv_testbed", gammaRoute_t::afterLoad)
    ->Unit(benchmark::kMillisecond);
