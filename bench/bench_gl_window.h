// bench_gl_window.h - a hidden window with a current OpenGL context for the map benchmarks.
#pragma once

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

struct benchGlWindow_t {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    benchGlWindow_t(int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "no video: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_GL_MakeCurrent(window, context);
    }
    ~benchGlWindow_t() {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};
