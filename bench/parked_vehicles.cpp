// parked_vehicles.cpp - benchmark: one frame of 32 parked vehicles on bv_testbed, each simulated with a
// 60-frames-a-second step (sweeping its particles through the collision grid) and drawn.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <vector>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/phys_env.h"
#include "map/world.h"

static void thirtyTwoParkedVehiclesInOneFrame(benchmark::State& state) {
    glTestContext ctx(1280, 1024);
    if (!ctx.ok()) {
        state.SkipWithError(("no GL context: " + ctx.error()).c_str());
        return;
    }
    applyFixedGlState();
    World map;
    loadWorldMap(map, "bv_testbed", 0);
    // Four rows of eight on the open floor of the testbed's east half, settled before the frames.
    std::vector<CPhysEnv*> vehicles;
    for (int i = 0; i < 32; ++i) {
        CPhysEnv* v = new CPhysEnv;
        v->world = &map;
        const float x = 1000 + 110 * float(i % 8), y = 520 + 120 * float(i / 8);
        v->buildBody(x, y, 30);
        v->place(x, y, 30, 0, 0, 0);
        for (int f = 0; f < 120; ++f) v->simulate(vehicleFrameStep(1 / 60.0f));
        vehicles.push_back(v);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, 1.25, 1, 4000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(1400, 200, 300, 1400, 700, 0, 0, 0, 1);
    for (auto _ : state) {
        for (CPhysEnv* v : vehicles) {
            v->simulate(vehicleFrameStep(1 / 60.0f));
            v->draw();
        }
        glFinish();
    }
    state.counters["vehicles"] = double(vehicles.size());
    for (CPhysEnv* v : vehicles) delete v;
}
BENCHMARK(thirtyTwoParkedVehiclesInOneFrame)->Unit(benchmark::kMillisecond);
