// text_print.cpp - benchmark: printing 10,000 characters in one frame through a font's atlas.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_gl_window.h"
#include "graphics/font.h"

// Builds one text, then times printing it, with glFinish making each iteration include the
// rendering itself.
static void printTenThousandCharacters(benchmark::State& state) {
    glTestContext ctx(1280, 1024);
    if (!ctx.ok()) {
        state.SkipWithError(("no GL context: " + ctx.error()).c_str());
        return;
    }
    font_t font(fontFile("arialbd.ttf").c_str());
    std::string text;
    for (int row = 0; row < 100; ++row) {
        // 99 letters and a newline over 100 rows give 10,000 characters. Each row starts one
        // letter later: row 25 with Z, row 26 with A again.
        for (int i = 0; i < 99; ++i) text += char('A' + (row + i) % 26);
        text += '\n';
    }
    pixelProjection(1280, 1024);
    font.size = 10;
    for (auto _ : state) {
        font.print(0, 1010, text.c_str());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(printTenThousandCharacters)->Unit(benchmark::kMillisecond);
