// player_pass.cpp - benchmark: 32 players replayed from their states, animated, posed and drawn in one
// frame, beside the bare draw of the same models (frame advance and draw only) in the same run. The
// time spent issuing the frame and the time the GL then takes to finish it are counted apart.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_gl_window.h"
#include "core/aplayer.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/weapon_model_fill.h"
#include "core/weapons_table.h"

namespace {

// Two benchmarks draw the same 32 bodies and weapons on one grid and report under the same counter
// names, so their difference is the cost of the player code around the bare draw. The first queues
// snapshots in the Engine for the remote players and lets Aplayer::updateAndDraw do the rest,
// while the second advances and draws plain copies of the models. Both open the GL window before
// loading models_t and skip the run if loading failed. Issue time ends when the last draw call
// returns, and glFinish is timed after it.
constexpr int PLAYERS = 32;
constexpr float FRAME = 0.016f;

using clock_t_ = std::chrono::steady_clock;

double microsSince(clock_t_::time_point t) {
    return std::chrono::duration<double, std::micro>(clock_t_::now() - t).count();
}

// The models of the run: the agtx outfit and the USP's two models, loaded with their textures.
struct models_t {
    Model_MDL body, third, first;
    bool ok = false;
    std::string error;
    // ok is set last, so a basic_exception from any step leaves it false with the text in error;
    // other exception types pass through.
    models_t() {
        try {
            const std::string root = BV_SOURCE_DIR;
            body.load((root + "/data/model/tenues/equipe1/agtx.mdl").c_str(), true);
            third.load((root + "/data/weapons/ext/p_USP.mdl").c_str(), false);
            first.load((root + "/data/weapons/int/v_USP.mdl").c_str(), false);
            arme_t records[WEAPON_COUNT];
            buildWeaponRecords(records);
            copyWeaponRecordIntoModels(records[0], third, first);
            ok = true;
        } catch (const basic_exception& e) {
            error = e.what();
        }
    }
};

void setUpView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is 400 units wide and high. The grid spans x -160 to 155 and y -70 to 65, and
    // runners drift less than 20 further along x, so their positions stay inside it.
    glOrtho(-200, 200, -200, 200, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

// Eight to a row, 45 units apart: i = 10 is column 2, row 1, so x = 90 - 160 = -70 and y = 45 - 70
// = -25.
vec3_t placeOf(int i) { return {float(i % 8) * 45 - 160, float(i / 8) * 45 - 70, 0}; }

// A running remote player's state at a time: moving along x, legs on "run", upper body aiming.
playerSnapshot_t runningState(int i, uint32_t tick, const Model_MDL& body) {
    playerSnapshot_t s;
    s.tick = tick;
    const vec3_t at = placeOf(i);
    // Ticks arrive in steps of 100, so x grows by 2 per state up to 18, then drops back to 0 when
    // the tick reaches a multiple of 1000.
    s.position[0] = at.x + float(tick % 1000) * 0.02f;
    s.position[1] = at.y;
    s.angles[1] = float((tick / 10 + uint32_t(i) * 7) % 360);
    s.sequenceA = 1;  // run
    // One animation frame per 33 ticks, wrapped to the sequence's length; the count must not be
    // zero, as it is the divisor.
    s.frameA = int(tick / 33) % body.sequenceFrameCount(1);
    s.sequenceB = 14;  // ref_aim_onehanded
    s.frameB = 0;
    s.running = 1;
    return s;
}

}  // namespace

static void BM_ThirtyTwoPlayersReplayedAnimatedPosedAndDrawn(benchmark::State& state) {
    benchGlWindow_t window(640, 480);
    models_t models;
    if (!models.ok) {
        state.SkipWithError(models.error.c_str());
        return;
    }
    auto game = std::make_unique<Engine>();
    // The global must point at this game while players exist. It is set only after the early
    // return above, so a skipped run leaves it untouched.
    engine = game.get();
    std::vector<std::unique_ptr<Aplayer>> players;
    for (int i = 0; i < PLAYERS; ++i) {
        auto p = std::make_unique<Aplayer>();
        p->isLocal = i == 0;
        p->dead = false;
        p->bodyModel = models.body;
        p->weaponModel = models.third;
        // Set after the assignment, which would otherwise overwrite it with the source model's
        // value.
        p->weaponModel.useHandMatrix = 1;
        p->viewModel = models.first;
        p->position = placeOf(i);
        std::snprintf(p->bodyAnim, sizeof p->bodyAnim, "aim");
        std::snprintf(p->legsAnim, sizeof p->legsAnim, "run");
        p->drawType = 2;
        players.push_back(std::move(p));
    }
    setUpView();
    uint32_t tick = 1000;
    int frame = 0;
    double issued = 0, finished = 0;
    for (auto _ : state) {
        // A state per remote player every sixth frame (about every 100 ms at 60 frames a second).
        if (frame++ % 6 == 0) {
            // Frame 0 takes this branch too, so remote players have a state before their first
            // update. Six steps of 0.016 s make 96 ms against 100 ticks.
            tick += 100;
            for (int i = 1; i < PLAYERS; ++i)
                game->remoteQueues[players[size_t(i)].get()].snapshots.push_back(runningState(i, tick, models.body));
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const auto start = clock_t_::now();
        for (auto& p : players) {
            p->animStep = FRAME;
            p->updateAndDraw(FRAME);
        }
        issued += microsSince(start);
        const auto before = clock_t_::now();
        // Blocks until the GL has completed the frame; without it, pending work would leak into
        // the next frame's issue time.
        glFinish();
        finished += microsSince(before);
    }
    state.counters["issue_us_per_frame"] = issued / double(state.iterations());
    state.counters["gl_finish_us_per_frame"] = finished / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * PLAYERS);
    // Players go first, while the engine and its queues still exist; the global is then cleared
    // before game frees the Engine on return.
    players.clear();
    engine = nullptr;
}
BENCHMARK(BM_ThirtyTwoPlayersReplayedAnimatedPosedAndDrawn)->Unit(benchmark::kMicrosecond);

static void BM_ThirtyTwoBareModelDrawsOfTheSameModels(benchmark::State& state) {
    benchGlWindow_t window(640, 480);
    models_t models;
    if (!models.ok) {
        state.SkipWithError(models.error.c_str());
        return;
    }
    std::vector<Model_MDL> bodies(PLAYERS, models.body), weapons(PLAYERS, models.third);
    for (int i = 0; i < PLAYERS; ++i) {
        const vec3_t at = placeOf(i);
        for (Model_MDL* m : {&bodies[size_t(i)], &weapons[size_t(i)]}) {
            m->origin[0] = at.x;
            m->origin[1] = at.y;
        }
        // The same sequences, 1 and 14, that runningState gives the remote players, so both
        // benchmarks draw comparable poses.
        bodies[size_t(i)].sequenceA = 1;
        bodies[size_t(i)].sequenceB = 14;
        weapons[size_t(i)].useHandMatrix = 1;
    }
    setUpView();
    double issued = 0, finished = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const auto start = clock_t_::now();
        for (int i = 0; i < PLAYERS; ++i) {
            bodies[size_t(i)].advanceFrame(FRAME, 0);
            bodies[size_t(i)].advanceFrame(FRAME, 1);
            bodies[size_t(i)].drawPlayer(2);
            weapons[size_t(i)].drawPlayer(2);
        }
        issued += microsSince(start);
        const auto before = clock_t_::now();
        glFinish();
        finished += microsSince(before);
    }
    state.counters["issue_us_per_frame"] = issued / double(state.iterations());
    state.counters["gl_finish_us_per_frame"] = finished / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * PLAYERS);
}
BENCHMARK(BM_ThirtyTwoBareModelDrawsOfTheSameModels)->Unit(benchmark::kMicrosecond);
