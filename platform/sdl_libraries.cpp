// sdl_libraries.cpp - SDL_Init with its signal handlers off, TTF_Init, and glutInit once.
#include "platform/sdl_libraries.h"

#include <GL/freeglut.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <mutex>

void startSdlLibraries() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(0);
    TTF_Init();
}

void stopSdlLibraries() {
    SDL_Quit();
    TTF_Quit();
}

bool startBitmapFonts() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (!std::getenv("DISPLAY")) return;
        int argc = 1;
        char name[] = "brennavolt";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        started = true;
    });
    return started;
}
