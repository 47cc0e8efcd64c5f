// studio_draw.cpp - benchmark: drawing 16 player models (posed, lit, immediate mode) in a hidden GL window.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "graphics/studio_model.h"

static void BM_DrawSixteenModels(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        Model_MDL body;
        try {
            body.load((std::string(BV_SOURCE_DIR) + "/data/model/tenues/equipe1/agtx.mdl").c_str(), false);
        } catch (const basic_exception& e) {
            // There is no return here: after SkipWithError the timed loop runs no iterations, and
            // control still reaches the teardown at the end.
            state.SkipWithError(e.what());
        }
        std::vector<Model_MDL> bodies(16, body);
        for (int i = 0; i < 16; ++i) {
            // A four by four grid with 40 units between neighbours: i = 5 is column 1, row 1, so
            // it stands at (-20, -20).
            bodies[size_t(i)].origin[0] = float(i % 4) * 40 - 60;
            bodies[size_t(i)].origin[1] = float(i / 4) * 40 - 60;
            bodies[size_t(i)].sequenceA = 1;
            bodies[size_t(i)].sequenceB = 29;
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (Model_MDL& m : bodies) {
                m.advanceFrame(0.016f, 0);
                m.advanceFrame(0.016f, 1);
                m.drawPlayer(2);
            }
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * 16);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawSixteenModels);
