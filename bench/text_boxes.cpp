// text_boxes.cpp - benchmark: drawing the three text boxes, each holding its full 20 lines.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_gl_window.h"
#include "graphics/chat_box.h"
#include "graphics/font.h"

// Fills three boxes once, then times frames that draw them all and wait for the GL to finish.
static void drawThreeFullTextBoxes(benchmark::State& state) {
    glTestContext ctx(1280, 1024);
    if (!ctx.ok()) {
        state.SkipWithError(("no GL context: " + ctx.error()).c_str());
        return;
    }
    font_t font(fontFile("arialbd.ttf").c_str());
    Cchat main(10, 120, 10, &font), centre(640, 0, 6, &font), feed(350, 60, 5, &font);
    centre.ageing = false;
    // Each line is 7 + 60 + 14 + 40 = 121 characters long.
    const std::string line = "Joueur_" + std::string(60, 'x') + " a tue Joueur_" + std::string(40, 'y');
    // The list holds pointers so that addLine fills the boxes themselves; an initializer list of
    // boxes would hold copies.
    for (Cchat* box : {&main, &centre, &feed})
        for (int i = 0; i < 20; ++i) box->addLine(line.c_str(), i % 5);
    pixelProjection(1280, 1024);
    for (auto _ : state) {
        main.draw(1024, 1280, 0);
        centre.draw(1024, 1280 / 4, 0);
        feed.draw(1024, 1280, 0);
        glFinish();
    }
}
BENCHMARK(drawThreeFullTextBoxes)->Unit(benchmark::kMillisecond);
