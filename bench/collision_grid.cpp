// collision_grid.cpp - building the collision grid of each project map: time, cells, lists and their memory.
#include <benchmark/benchmark.h>

#include "bench_map.h"
#include "map/coll_grid.h"
#include "map/map_face.h"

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

// One face across a map 12,700 units each way (128 cells a side) and a few small ones: the lists
// follow the faces, the cells cost only their list index.
void BM_BuildCollisionGridAcrossTheMap(benchmark::State& state)
{
    std::vector<mapFace_t> ids(3);
    auto box = [&](int id, vec3d_t lo, vec3d_t hi) {
        return gridFace_t{&ids[id], {lo, {hi.x, lo.y, lo.z}, hi, {lo.x, hi.y, hi.z}}, true};
    };
    const std::vector<gridFace_t> faces = {box(0, {0, 0, 0}, {12700, 12700, 12700}),
                                           box(1, {100, 100, 100}, {150, 150, 150}),
                                           box(2, {6000, 6000, 0}, {6100, 6100, 12700})};
    size_t lists = 0, cells = 0;
    for (auto _ : state) {
        auto grid = buildCollGrid(faces, 100);
        lists = grid->lists.size();
        cells = grid->cellLists.size();
        benchmark::DoNotOptimize(grid);
    }
    state.counters["cells"] = double(cells);
    state.counters["lists"] = double(lists);
}
BENCHMARK(BM_BuildCollisionGridAcrossTheMap)->Unit(benchmark::kMillisecond);

}  // namespace
