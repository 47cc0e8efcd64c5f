// collision_grid.cpp - building the collision grid of each project map: time, cells, lists and their memory.
#include <benchmark/benchmark.h>

#include "bench_map.h"
#include "map/coll_grid.h"

namespace {

const char* const maps[] = {"bv_testbed", "bv_arena", "bv_ctf"};

void BM_BuildCollisionGrid(benchmark::State& state)
{
    World w;
    loadCollisionOnly(w, std::string(BV_SOURCE_DIR "/data/map/") + maps[state.range(0)] + ".bsp");
    for (auto _ : state) {
        w.buildCollisionGrid();
        benchmark::DoNotOptimize(w.grid);
    }
    const collGrid_t& g = *w.grid;
    size_t entries = 0;
    size_t bytes = sizeof g + g.lists.capacity() * sizeof(faceList_t) + g.cellLists.capacity() * sizeof(uint32_t);
    for (const faceList_t& list : g.lists) {
        entries += list.size();
        bytes += list.capacity() * sizeof(mapFace_t*);
    }
    state.SetLabel(maps[state.range(0)]);
    state.counters["faces"] = double(w.faces.size());
    state.counters["cells"] = double(g.cellLists.size());
    state.counters["lists"] = double(g.lists.size());
    state.counters["entries"] = double(entries);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BuildCollisionGrid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
