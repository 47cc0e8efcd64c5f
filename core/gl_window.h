// gl_window.h - GLWindow: the game window's input state, its three virtual operations, its messages.
#pragma once

#include <cstdint>

class sdlGlWindow_t;

class GLWindow {
public:
    GLWindow() = default;
    ~GLWindow();  // destroys the window; no virtual destructor: the Engine is deleted as itself
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Slot order: init, resize, onUserMessage. All empty here.
    virtual void init() {}
    virtual void resize() {}
    virtual void onUserMessage() {}

    // Opens the window "BRENNAVOLT" with its OpenGL context (an existing one is destroyed
    // first), stores the sizes, becomes currentWindow, then calls resize and init.
    // Throws basic_exception with the failing step's text.
    void create(int width, int height, int bits, int displayFrequency, bool fullscreenMode);
    // Closes what create opened and clears the sizes; safe when nothing is open.
    void destroy();

    // The window procedure's work for one message; returns its result.
    intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Takes one waiting message and dispatches it; false when none waits.
    bool dispatchNextMessage();
    void swapBuffers();
    // Puts the pointer at client coordinates (the controls re-centre it every frame).
    void warpPointer(int x, int y);
    // Whether the pointer is over the window (always, with no window open).
    bool pointerInside() const;
    // Where the pointer is now in client coordinates: asked of the display, so that a move whose
    // message has not been dispatched yet counts; mouseX and mouseY with no window open. False when
    // the pointer is outside the window (its leaving may not have been dispatched yet either).
    bool pointerPosition(int& x, int& y) const;
    // Moves the pointer by (dx, dy) from where it stands when the display takes the request: a move
    // made meanwhile is kept (mouseX and mouseY move with no window open).
    void movePointerBy(int dx, int dy);

    // Input and size state, written by handleMessage between frames, read by the frame.
    int clientWidth = 0;
    int clientHeight = 0;
    int colorBits = 0;
    bool fullscreen = false;
    bool keyDown[256] = {};
    bool mouseLeft = false;
    bool mouseRight = false;
    bool mouseMiddle = false;
    int16_t wheelDelta = 0;   // last wheel message: multiples of 120, positive away from the user
    bool wheelMoved = false;  // cleared by the consumer
    int mouseX = 0;           // client pixels, y downwards
    int mouseY = 0;

    sdlGlWindow_t* window = nullptr;  // the window with its context; owned
};

// The window the window procedure forwards to; null when none is open.
extern GLWindow* currentWindow;

// The registered window procedure: forwards to currentWindow, else does the default (nothing).
intptr_t glWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
