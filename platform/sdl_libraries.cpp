// sdl_libraries.cpp - SDL_Init with its signal handlers off, TTF_Init, and glutInit once.
#include "platform/sdl_libraries.h"

#include <GL/freeglut.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

void keepGlDriverLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Debian's Mesa drivers are one file under several names: pinning one pins them all.
        ::dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
        const char* dirs[] = {std::getenv("LIBGL_DRIVERS_PATH"), "/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/dri"};
        for (const char* dir : dirs) {
            if (!dir) continue;
            std::string path = std::string(dir) + "/swrast_dri.so";
            if (::dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE)) break;
        }
    });
}

void startSdlLibraries() {
    keepGlDriverLoaded();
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
