// effects_frame.cpp - benchmark: one frame of effects: 2,000 live particles updated and drawn, and the 40
// marks of the pool replaced by 40 new ones (every add reuses the oldest), updated and drawn.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include "core/data_files.h"
#include "core/frame_limiter.h"
#include "gl_test_context.h"
#include "graphics/decals.h"
#include "graphics/particles.h"
#include "graphics/texture_cache.h"
#include "platform/clock.h"

static void particlesAndMarksInOneFrame(benchmark::State& state) {
    glTestContext ctx(1280, 1024);
    if (!ctx.ok()) {
        state.SkipWithError(("no GL context: " + ctx.error()).c_str());
        return;
    }
    fakeClock_t clock;  // stands still: nothing expires while the frames repeat
    clock.now = int64_t(1000000) * 1000;
    setClockSource(&clock);
    texMan_t cache;
    pParticleManager_t particles(vec3_t(0, 0, -392));
    particles.texture[PSYSTEM_BLOOD] = cache.get(dataPath(DATA_PARTICLE_TEXTURE, "blood.tga").c_str());
    for (int i = 0; i < 125; ++i) particles.add(new pSystemSimple_t, {float(i % 25) * 8, 300, float(i / 25) * 8}, {});
    mMarkManager_t marks;
    marks.allocPool();
    marks.shotTexture = cache.get(dataPath(DATA_PARTICLE_TEXTURE, "torch2.tga").c_str());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, 1.25, 1, 4000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(100, 0, 20, 100, 300, 20, 0, 0, 1);
    frameTime = 1.0f / 60;
    for (auto _ : state) {
        for (int i = 0; i < mMarkManager_t::POOL_SIZE; ++i)
            marks.addMark({0, -1, 0}, {float(i) * 5, 290, 20}, MARK_SHOT, 3);
        particles.update(frameTime);
        particles.draw();
        marks.update();
        marks.draw();
        glFinish();
    }
    state.counters["particles"] = particles.particleCount();
    state.counters["marks"] = marks.liveCount();
    cache.clear();
    setClockSource(nullptr);
}
BENCHMARK(particlesAndMarksInOneFrame)->Unit(benchmark::kMillisecond);
