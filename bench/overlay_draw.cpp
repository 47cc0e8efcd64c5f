// overlay_draw.cpp - benchmark: one frame's head-up display, crosshair and a scoreboard of 32 players in
// a 1280 x 1024 window (the scoreboard asks each row's round trip of its latency source).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench_gl_window.h"
#include "core/aplayer.h"
#include "graphics/crosshair.h"
#include "graphics/font.h"
#include "graphics/hud.h"
#include "graphics/score_board.h"

// Everything is set up once before the timed loop, which only redraws the same crosshair, display
// and board of 32 players; glFinish makes each pass wait for OpenGL, so the drawing itself is
// timed.
static void drawHudCrosshairAndFullScoreboard(benchmark::State& state) {
    benchGlWindow_t window(1280, 1024);
    font_t font(fontFile("arialbd.ttf").c_str());
    hud_t hud;
    crosshair_t crosshair;
    scoreBoard_t board(nullptr, &font);
    // Needs no network: ids 1 to 32 give round trips of 7 to 224.
    board.latencyOf = [](uint32_t id) { return id * 7u; };
    // records owns the players, and players holds plain pointers to them; growing records moves
    // only the unique_ptrs, so the addresses taken earlier stay good.
    std::vector<std::unique_ptr<Aplayer>> records;
    std::vector<Aplayer*> players;
    for (int i = 0; i < 32; ++i) {
        records.push_back(std::make_unique<Aplayer>());
        Aplayer& p = *records.back();
        p.dpnid = uint32_t(i + 1);
        p.team = i % 2;
        std::snprintf(p.name, sizeof p.name, "joueur%02d", i);
        players.push_back(&p);
    }
    for (int i = 0; i < 16; ++i) hud.addDamageIndicator(float(i));
    pixelProjection(1280, 1024);
    for (auto _ : state) {
        crosshair.draw(1280, 1024);
        hud.draw(12, 30, 80, 60, 32, "AK-47", 0.3f);
        board.draw(1280, 1024, players, 3, 2, true, false, false, 2, 0, 0, false, true, false, true);
        glFinish();
    }
}
BENCHMARK(drawHudCrosshairAndFullScoreboard)->Unit(benchmark::kMillisecond);
