// game_frame.cpp - whole game frames at 1024 x 768 in the Engine's own window (run from the repository
// root under Xvfb), 16 remote players posed and drawn in front of the camera, beside the bare frame of
// the same map from the same camera: a clear, every collected face drawn one call per face in two
// passes, and the swap. A second bare frame adds the same 16 players, posed as the game frame left them
// and drawn one glVertex at a time. A third frame, the same game frame with the remote players left out,
// shows what the players add. The frames take turns; the counters give each one's time and the ratios to
// the bare ones.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_views.h"
#include "core/aplayer.h"
#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/teams.h"
#include "face_by_face_draw.h"
#include "vertex_by_vertex_studio_draw.h"
#include "graphics/news_ticker.h"
#include "graphics/score_board.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/world.h"
#include "platform/sdl_libraries.h"

namespace {

constexpr int W = 1024, H = 768;
constexpr int REMOTE_PLAYERS = 16;
constexpr int AK47 = 11;

Engine* gameEngine() {
    static Engine* e = [] {
        startBitmapFonts();  // as start-up does: the frame's labels use GLUT's fonts
        Engine* made = new Engine;
        try {
            made->create(W, H, 24, 0, false);
        } catch (const basic_exception& x) {
            std::fprintf(stderr, "cannot start: %s\n", x.what());
            std::exit(1);
        }
        made->frameLimiter->msPerFrame = 0;  // no waiting between frames
        return made;
    }();
    return e;
}

// Four rows of four, 150 to 450 units ahead of the eye on the floor under it.
vec3_t placeOf(const mapView_t& v, int i) {
    vec3_t ahead = v.target - v.eye;
    ahead.z = 0;
    ahead = ahead * (1.0f / vec3Length(ahead));
    const vec3_t side(-ahead.y, ahead.x, 0);
    const vec3_t floor(v.eye.x, v.eye.y, v.eye.z - 64);
    return floor + ahead * float(150 + 100 * (i / 4)) + side * (float(i % 4) * 60 - 90);
}

// A remote player's state at a tick: running on the spot and facing the camera, upper body aiming.
playerSnapshot_t runningState(const mapView_t& v, int i, uint32_t tick, const Model_MDL& body) {
    playerSnapshot_t s;
    s.tick = tick;
    const vec3_t at = placeOf(v, i);
    s.position[0] = at.x;
    s.position[1] = at.y;
    s.position[2] = at.z;
    s.angles[1] = float((tick / 10 + uint32_t(i) * 7) % 360);
    s.sequenceA = 1;  // run
    s.frameA = int(tick / 33) % std::max(1, body.sequenceFrameCount(1));
    s.sequenceB = 14;  // ref_aim_onehanded
    s.running = 1;
    return s;
}

// A hosted game on the view's map: the local player sits in a vehicle (the benchmark keeps the camera),
// the remote players wear the outfits in turn and hold an AK47.
void startGame(Engine& e, const mapView_t& v) {
    loadWorldMap(world, v.map, e.config.gamma);
    e.screenState.store(51);
    e.menuMode = false;
    e.mouseX = e.halfWidth;
    e.mouseY = e.halfHeight;
    e.isHost = true;
    // As in play: the news ticker has closed and the scoreboard is not called up.
    e.newsTicker->state = TICKER_STILL;
    e.newsTicker->slide = 0;
    e.scoreBoard->shownTime = 30;
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    for (Aplayer* p : e.players) delete p;
    e.players.clear();
    e.remoteQueues.clear();
    for (int i = 0; i <= REMOTE_PLAYERS; ++i) {
        auto* p = new Aplayer;
        p->dpnid = uint32_t(i + 1);
        std::snprintf(p->name, sizeof p->name, "joueur%d", i);
        p->ready = true;
        p->dead = false;
        p->isLocal = i == 0;
        p->position = i == 0 ? v.eye : placeOf(v, i - 1);
        p->pendingOutfit = p->setOutfit(i % 14, e.outfitModels);
        p->selectWeapon(AK47, e.weaponModels);
        p->pendingWeapon = p->weapon;
        e.players.push_back(p);
    }
    e.players[0]->inVehicle = true;
    e.players[0]->team = TEAM_GIGN;
    e.localIndex = 0;
    e.localDpnid = 1;
    e.hostDpnid = 1;
    e.playerCount.store(int(e.players.size()));
}

using clock_t_ = std::chrono::steady_clock;
double microsSince(clock_t_::time_point t) {
    return std::chrono::duration<double, std::micro>(clock_t_::now() - t).count();
}

clock_t_::time_point beforeSwap;
double glDrainMicros = 0;
// Just before the swap: the time our code took to issue the frame, then the wait for OpenGL.
void finishBeforeSwap(const char* step) {
    if (std::string_view(step) != "swapBuffers") return;
    beforeSwap = clock_t_::now();
    glFinish();
    glDrainMicros += microsSince(beforeSwap);
}

void gameFrameAgainstBareDraw(benchmark::State& state) {
    Engine& e = *gameEngine();
    const mapView_t& v = benchViews[state.range(0)];
    startGame(e, v);
    const camera_t camera = lookAt(v.eye, v.target);
    auto bareFrame = [&](bool withPlayers) {
        const auto begin = clock_t_::now();
        world.setProjection(W, H);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.view.m);
        world.collectVisibleFaces(camera);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        drawFacesOneByOne(world);
        if (withPlayers) {
            std::lock_guard<criticalSection_t> hold(e.playersLock);
            for (int i = 1; i <= REMOTE_PLAYERS; ++i) {
                Aplayer* p = e.players[size_t(i)];
                drawPlayerVertexByVertex(p->bodyModel);
                drawPlayerVertexByVertex(p->weaponModel);
            }
        }
        e.swapBuffers();
        glFinish();
        return microsSince(begin);
    };
    uint32_t tick = 1000;
    int frames = 0, drawn = 0;
    // With players: the remote players are shown and counted, and the wait for OpenGL is timed.
    auto gameFrame = [&](bool withPlayers) {
        // A state per remote player every sixth frame (about every 100 ms at 60 frames a second).
        if (frames++ % 6 == 0) {
            tick += 100;
            std::lock_guard<criticalSection_t> hold(e.playersLock);
            for (int i = 1; i <= REMOTE_PLAYERS; ++i) {
                Aplayer* p = e.players[size_t(i)];
                e.remoteQueues[p].snapshots.push_back(runningState(v, i - 1, tick, p->bodyModel));
            }
        }
        {
            std::lock_guard<criticalSection_t> hold(e.playersLock);
            for (int i = 1; i <= REMOTE_PLAYERS; ++i) e.players[size_t(i)]->ready = withPlayers;
        }
        e.worldCamera = camera;
        setFrameTraceHook(withPlayers ? &finishBeforeSwap : nullptr);
        const auto begin = clock_t_::now();
        e.frame();
        glFinish();
        const double us = microsSince(begin);
        setFrameTraceHook(nullptr);
        if (!withPlayers) return us;
        std::lock_guard<criticalSection_t> hold(e.playersLock);
        for (int i = 1; i <= REMOTE_PLAYERS; ++i) drawn += e.players[size_t(i)]->visible ? 1 : 0;
        return us;
    };
    for (int i = 0; i < 10; ++i) gameFrame(true);  // the first states reach the players
    frames = drawn = 0;
    glDrainMicros = 0;
    double bare = 0, bareWithPlayers = 0, game = 0, withoutPlayers = 0;
    for (auto _ : state) {
        bare += bareFrame(false);
        game += gameFrame(true);
        bareWithPlayers += bareFrame(true);
        withoutPlayers += gameFrame(false);
    }
    const double n = double(state.iterations());
    state.counters["bare_frame_us"] = bare / n;
    state.counters["game_frame_us"] = game / n;
    state.counters["game_gl_drain_us"] = glDrainMicros / n;
    state.counters["ratio"] = game / bare;
    state.counters["bare_with_players_us"] = bareWithPlayers / n;
    state.counters["ratio_to_bare_with_players"] = game / bareWithPlayers;
    state.counters["no_players_us"] = withoutPlayers / n;
    state.counters["no_players_ratio"] = withoutPlayers / bare;
    state.counters["players_drawn"] = double(drawn) / n;
    state.counters["faces"] = world.visibleFaceCount;
    state.SetLabel(v.map);
}
BENCHMARK(gameFrameAgainstBareDraw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
