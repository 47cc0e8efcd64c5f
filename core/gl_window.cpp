// gl_window.cpp - GLWindow: window creation order, message handling, the input state.
#include "core/gl_window.h"

#include "core/exceptions.h"
#include "platform/gl_window_sdl.h"

// Turns window messages into the input and size state that the frame reads. create opens the
// platform window and makes its object currentWindow; dispatchNextMessage then takes one waiting
// message and sends it through glWindowProc to handleMessage, which updates the fields or calls a
// virtual operation. With no window open, pointerPosition and movePointerBy work on mouseX and
// mouseY instead.
GLWindow* currentWindow = nullptr;

namespace {
intptr_t defaultWindowProc(uint32_t, uintptr_t, intptr_t) { return 0; }
}  // namespace

intptr_t glWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (currentWindow) return currentWindow->handleMessage(message, wParam, lParam);
    return defaultWindowProc(message, wParam, lParam);
}

GLWindow::~GLWindow() {
    destroy();
    if (currentWindow == this) currentWindow = nullptr;
}

void GLWindow::create(int width, int height, int bits, int displayFrequency, bool fullscreenMode) {
    // Only one object receives messages, so the current one gives up its window first, even when
    // it is another GLWindow.
    if (currentWindow) {
        currentWindow->destroy();
        currentWindow = nullptr;
    }
    destroy();
    auto* w = new sdlGlWindow_t;
    // open returns null on success. On failure window is still null and the sizes are zero, so the
    // throw leaves this object closed.
    if (const char* failure = w->open("BRENNAVOLT", width, height, bits, displayFrequency, fullscreenMode)) {
        delete w;
        throw basic_exception(failure);
    }
    window = w;
    clientWidth = width;
    clientHeight = height;
    colorBits = bits;
    fullscreen = fullscreenMode;
    // Set before resize and init, so that both overrides find the window open, the sizes stored
    // and messages routed to this object.
    currentWindow = this;
    resize();
    init();
}

void GLWindow::destroy() {
    // The null test lets destroy run twice, as when the destructor follows an explicit call.
    if (window) {
        window->close();
        delete window;
        window = nullptr;
    }
    if (currentWindow == this) currentWindow = nullptr;
    clientWidth = clientHeight = colorBits = 0;
    fullscreen = false;
}

intptr_t GLWindow::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_SIZE:
        // A minimized window keeps its last size. Otherwise lParam 0x02580320 gives width 800 and
        // height 600.
        if (wParam != SIZE_MINIMIZED) {
            clientWidth = lowWord(lParam) & 0xFFFF;
            clientHeight = highWord(lParam) & 0xFFFF;
            resize();
        }
        return 0;
    case WM_ACTIVATE:
        // Keys and buttons let go while another window had the focus never send their release here.
        if (wParam == WA_INACTIVE) {
            for (bool& k : keyDown) k = false;
            mouseLeft = mouseRight = mouseMiddle = false;
        }
        return 0;
    case WM_CLOSE:
        postQuitMessage();
        return 0;
    case WM_KEYDOWN:
        // wParam is unsigned, so this one comparison keeps the index inside the 256 entries.
        if (wParam < 256) keyDown[wParam] = true;
        if (wParam == VK_ESCAPE) postQuitMessage();
        return 0;
    case WM_KEYUP:
        if (wParam < 256) keyDown[wParam] = false;
        return 0;
    case WM_MOUSEMOVE:
        mouseX = lowWord(lParam);
        mouseY = highWord(lParam);
        return 0;
    case WM_LBUTTONDOWN: mouseLeft = true; return 0;
    case WM_LBUTTONUP: mouseLeft = false; return 0;
    case WM_RBUTTONDOWN: mouseRight = true; return 0;
    case WM_RBUTTONUP: mouseRight = false; return 0;
    case WM_MBUTTONDOWN: mouseMiddle = true; return 0;
    case WM_MBUTTONUP: mouseMiddle = false; return 0;
    case WM_MOUSEWHEEL:
        // The cast restores the sign: a high word of 0xFF88 becomes -120. A second message before
        // the frame reads the first replaces it.
        wheelDelta = int16_t(highWord(intptr_t(wParam)));
        wheelMoved = true;
        return 0;
    case WM_USER:
        onUserMessage();
        return 0;
    default:
        return defaultWindowProc(message, wParam, lParam);
    }
}

bool GLWindow::dispatchNextMessage() {
    if (!window) return false;
    windowMessage_t m;
    if (!window->peekMessage(m)) return false;
    glWindowProc(m.message, m.wParam, m.lParam);
    return true;
}

void GLWindow::swapBuffers() {
    if (window) window->swapBuffers();
}

void GLWindow::warpPointer(int x, int y) {
    if (window) window->warpPointer(x, y);
}

bool GLWindow::pointerInside() const { return !window || window->pointerInside(); }

bool GLWindow::pointerPosition(int& x, int& y) const {
    if (window) return window->pointerPosition(x, y);
    x = mouseX;
    y = mouseY;
    return true;
}

void GLWindow::movePointerBy(int dx, int dy) {
    if (window) {
        window->movePointerBy(dx, dy);
        return;
    }
    mouseX += dx;
    mouseY += dy;
}
