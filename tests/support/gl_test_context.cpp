// gl_test_context.cpp - SDL window and GL context for tests; temporary directories.
#include "gl_test_context.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/sdl_libraries.h"

namespace {
// Also at start-up, for the tests that open GL through the program's own window code.
[[maybe_unused]] const bool driverPinnedAtStart = (keepGlDriverLoaded(), true);
}  // namespace

glTestContext::glTestContext(int width, int height) : w(width), h(height) {
    if (!std::getenv("DISPLAY")) {
        failure = "DISPLAY not set";
        return;
    }
    keepGlDriverLoaded();
    // Must come before the video start-up, or SDL installs its own handlers and turns an interrupt
    // into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = SDL_GetError();
        return;
    }
    // SDL reads these attributes when it creates the window and context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* win = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) {
        failure = SDL_GetError();
        return;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        // The message is copied before the window is destroyed, as a later SDL call may replace
        // it.
        failure = SDL_GetError();
        SDL_DestroyWindow(win);
        return;
    }
    // The members are set only once both handles exist, so ok() is not true for a half-built
    // context.
    window = win;
    context = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    glViewport(0, 0, width, height);
}

glTestContext::~glTestContext() {
    // The context goes before the window it was made for.
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    if (window || context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void glTestContext::swap() {
    if (window) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

rgba_t glTestContext::pixel(int x, int y) const {
    // Stays transparent black if the read fails. Read before swap(), since the back buffer's
    // content is undefined after it.
    rgba_t p{0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

tempDir::tempDir() {
    char tmpl[] = "/tmp/bvtest.XXXXXX";
    // mkdtemp fills in the X's of the local array, and the string keeps a copy. On failure dir
    // stays empty, which the destructor checks before removing anything.
    if (char* d = ::mkdtemp(tmpl)) dir = d;
}

tempDir::~tempDir() {
    if (!dir.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(dir, ec);
    }
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // also fail only here.
    return std::fclose(f) == 0 && ok;
}
