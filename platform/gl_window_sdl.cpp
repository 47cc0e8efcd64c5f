// gl_window_sdl.cpp - SDL window, GL context, display modes, event pump and posted messages.
#include "platform/gl_window_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>

#include "platform/sdl_libraries.h"

namespace {
// Event types of the two posted messages, registered once.
std::atomic<uint32_t> userEventType{0};
std::atomic<uint32_t> quitEventType{0};

void registerPostedEvents() {
    if (userEventType.load() != 0) return;
    Uint32 first = SDL_RegisterEvents(2);
    if (first == (Uint32)-1) return;
    quitEventType.store(first + 1);
    userEventType.store(first);
}

bool pushEvent(uint32_t type) {
    if (type == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event e{};
    e.type = type;
    return SDL_PushEvent(&e) == 1;
}

// A display mode of exactly width x height (and the frequency when asked); among those,
// the one with the colour depth asked for, else the first.
bool findDisplayMode(int width, int height, int bits, int frequency, SDL_DisplayMode& out) {
    bool found = false;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        if (m.w != width || m.h != height) continue;
        if (frequency != 0 && m.refresh_rate != frequency) continue;
        if (!found || int(SDL_BITSPERPIXEL(m.format)) == bits) {
            bool exact = int(SDL_BITSPERPIXEL(m.format)) == bits;
            out = m;
            found = true;
            if (exact) break;
        }
    }
    return found;
}
}  // namespace

bool postUserMessage() { return pushEvent(userEventType.load()); }
bool postQuitMessage() { return pushEvent(quitEventType.load()); }

const char* sdlGlWindow_t::open(const char* title, int width, int height, int colorBits, int displayFrequency,
                                bool fullscreen) {
    close();
    keepGlDriverLoaded();
    // A click that gives the window the focus is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return WINDOW_CREATE_FAILED;
    videoStarted = true;
    registerPostedEvents();
    translator = inputTranslator_t{};
    translator.userEventType = userEventType.load();
    translator.quitEventType = quitEventType.load();
    translator.width = width;
    translator.height = height;

    SDL_DisplayMode mode{};
    if (fullscreen && !findDisplayMode(width, height, colorBits, displayFrequency, mode)) {
        close();
        return WINDOW_FULLSCREEN_FAILED;
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window) {
        close();
        return WINDOW_CREATE_FAILED;
    }
    if (fullscreen) {
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) {
            close();
            return WINDOW_FULLSCREEN_FAILED;
        }
        fullscreenMode = true;
    }
    SDL_ShowCursor(SDL_DISABLE);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        close();
        return WINDOW_CONTEXT_FAILED;
    }
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) != 0) {
        close();
        return WINDOW_MAKE_CURRENT_FAILED;
    }
    // The frame limiter paces the frames; the swap does not wait for the display.
    SDL_GL_SetSwapInterval(0);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return nullptr;
}

void sdlGlWindow_t::close() {
    if (window && fullscreenMode) {
        SDL_SetWindowFullscreen(window, 0);  // gives the display its own mode back
        SDL_ShowCursor(SDL_ENABLE);
    }
    fullscreenMode = false;
    if (context) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    pending.clear();
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
}

void sdlGlWindow_t::pump() {
    SDL_Event e;
    while (pending.empty() && SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYUP) {
            // An X11 auto-repeat shows as a release and a press of the same key at once:
            // drop the release and keep the press as a repeat.
            SDL_Event next;
            if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                isAutoRepeatPair(e, next))
                continue;
        }
        scratch.clear();
        translateEvent(e, translator, scratch);
        pending.insert(pending.end(), scratch.begin(), scratch.end());
    }
}

bool sdlGlWindow_t::peekMessage(windowMessage_t& out) {
    if (pending.empty()) pump();
    if (pending.empty()) return false;
    out = pending.front();
    pending.pop_front();
    return true;
}

void sdlGlWindow_t::swapBuffers() {
    if (window) SDL_GL_SwapWindow(window);
}

void sdlGlWindow_t::warpPointer(int x, int y) {
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

bool sdlGlWindow_t::pointerInside() const { return window && SDL_GetMouseFocus() == window; }

namespace {
// The X display and window under an SDL window, when SDL runs on X.
bool x11Window(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}
}  // namespace

bool sdlGlWindow_t::pointerPosition(int& x, int& y) const {
    if (!window) return false;
    // SDL's own pointer state, global or not, is what the last events it read said: on X the display
    // itself is asked.
    Display* display = nullptr;
    Window xwindow = 0;
    if (x11Window(window, display, xwindow)) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
    } else {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return x >= 0 && y >= 0 && x < w && y < h;
}

void sdlGlWindow_t::movePointerBy(int dx, int dy) {
    if (!window) return;
    Display* display = nullptr;
    Window xwindow = 0;
    if (x11Window(window, display, xwindow)) {
        XWarpPointer(display, None, None, 0, 0, 0, 0, dx, dy);
        XFlush(display);
        return;
    }
    int x = 0, y = 0;
    if (pointerPosition(x, y)) SDL_WarpMouseInWindow(window, x + dx, y + dy);
}
