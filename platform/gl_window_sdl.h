// gl_window_sdl.h - the game window with its OpenGL context over SDL2, and its message queue.
#pragma once

#include <deque>

#include "platform/input_translate.h"
#include "platform/window_messages.h"

struct SDL_Window;

// The failure texts of opening a window, one per failing step.
constexpr const char* WINDOW_FULLSCREEN_FAILED = "fullscreen failed";
constexpr const char* WINDOW_CREATE_FAILED = "CreateWindowEx() failed";
constexpr const char* WINDOW_CONTEXT_FAILED = "wglCreateContext() failed";
constexpr const char* WINDOW_MAKE_CURRENT_FAILED = "wglMakeCurrent() failed";

class sdlGlWindow_t {
public:
    sdlGlWindow_t() = default;
    ~sdlGlWindow_t() { close(); }
    sdlGlWindow_t(const sdlGlWindow_t&) = delete;
    sdlGlWindow_t& operator=(const sdlGlWindow_t&) = delete;

    // Opens a double-buffered window (RGB 8 bits each, 24-bit depth, no alpha or stencil)
    // with a current compatibility context, title given, client size width x height, the
    // cursor hidden. Full screen: the display mode of that size (at displayFrequency when
    // not 0; the colour depth when the display offers it). nullptr on success, else one of
    // the failure texts above.
    const char* open(const char* title, int width, int height, int colorBits, int displayFrequency,
                     bool fullscreen);
    // Leaves full screen (restoring the display mode), shows the cursor, closes the context
    // and the window. Safe to call twice.
    void close();
    bool isOpen() const { return window != nullptr; }

    // Takes the next translated message; false when none waits.
    bool peekMessage(windowMessage_t& out);
    void swapBuffers();
    // Moves the pointer to client coordinates (x, y).
    void warpPointer(int x, int y);
    bool pointerInside() const;  // the pointer is over this window
    // Where the pointer is now, in client coordinates, asked of the display rather than taken from the
    // last motion message (a move whose message is still on its way counts); false with no window or
    // with the pointer outside the client area.
    bool pointerPosition(int& x, int& y) const;
    // Moves the pointer by (dx, dy) from wherever it stands when the display gets the request, so that a
    // move made since pointerPosition is kept.
    void movePointerBy(int dx, int dy);

private:
    void pump();

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool videoStarted = false;
    bool fullscreenMode = false;
    inputTranslator_t translator;
    std::deque<windowMessage_t> pending;
    std::vector<windowMessage_t> scratch;
};

// Posts the user message (WM_USER) to the game window's queue. Safe from any thread;
// false when no window queue exists.
bool postUserMessage();
// Posts WM_QUIT to the queue (main thread); it is dispatched like any other message.
bool postQuitMessage();
