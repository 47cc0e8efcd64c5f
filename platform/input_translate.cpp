// input_translate.cpp - scancode to AZERTY virtual key, and SDL events to window messages.
#include "platform/input_translate.h"

#include <algorithm>

namespace {
// Keys whose code depends on the layout: the US position (scancode) and the code of the
// AZERTY key that sits there.
struct layoutKey_t {
    SDL_Scancode scancode;
    int vk;
};
// Searched before the letter range in vkFromScancode, so these entries override it: the US Q
// position gives 'A', and the M position gives the comma key while the semicolon position gives
// 'M'.
constexpr layoutKey_t azertyKeys[] = {
    {SDL_SCANCODE_Q, 'A'}, {SDL_SCANCODE_W, 'Z'}, {SDL_SCANCODE_A, 'Q'}, {SDL_SCANCODE_Z, 'W'},
    {SDL_SCANCODE_SEMICOLON, 'M'},
    {SDL_SCANCODE_GRAVE, VK_OEM_7},        // ²
    {SDL_SCANCODE_MINUS, VK_OEM_4},        // ) °
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},    // = +
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_6},  // ^ ¨
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_1}, // $ £
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_3},   // ù %
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},    // * µ
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_M, VK_OEM_COMMA},        // , ?
    {SDL_SCANCODE_COMMA, VK_OEM_PERIOD},   // ; .
    {SDL_SCANCODE_PERIOD, VK_OEM_2},       // : /
    {SDL_SCANCODE_SLASH, VK_OEM_8},        // ! §
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},  // < >
};

// Left and right Shift, Ctrl and Alt share one code each, as do both Enter keys, so the receiver
// cannot tell the sides apart by wParam.
constexpr layoutKey_t fixedKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU}, {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN}, {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE}, {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN}, {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
};

void emit(std::vector<windowMessage_t>& out, uint32_t message, uintptr_t wParam, intptr_t lParam = 0) {
    out.push_back(windowMessage_t{message, wParam, lParam});
}

// Updates the held modifiers first, then picks the message kind from them, so a modifier's own
// press is already judged as held. A key with no code changes nothing and emits nothing.
void translateKeyDown(SDL_Scancode sc, inputTranslator_t& st, std::vector<windowMessage_t>& out) {
    if (sc == SDL_SCANCODE_RALT) {
        st.altGrHeld = true;
        // AltGr is sent as Ctrl followed by Alt, the way Windows reports it on layouts that have
        // AltGr. Both are plain WM_KEYDOWN, not system keys.
        emit(out, WM_KEYDOWN, VK_CONTROL);
        emit(out, WM_KEYDOWN, VK_MENU);
        return;
    }
    if (sc == SDL_SCANCODE_LCTRL) st.ctrlHeld[0] = true;
    if (sc == SDL_SCANCODE_RCTRL) st.ctrlHeld[1] = true;
    if (sc == SDL_SCANCODE_LALT) st.leftAltHeld = true;
    int vk = vkFromScancode(sc);
    if (vk == 0) return;
    // F10, or any key with left Alt and no Ctrl, is a system key. Left Alt with the US A position
    // sends WM_SYSKEYDOWN with 'Q'; with Ctrl held too, it sends WM_KEYDOWN.
    bool system = vk == VK_F10 || (st.leftAltHeld && !st.anyCtrlHeld());
    emit(out, system ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(vk));
}

void translateKeyUp(SDL_Scancode sc, inputTranslator_t& st, std::vector<windowMessage_t>& out) {
    if (sc == SDL_SCANCODE_RALT) {
        // Cleared before anyCtrlHeld is asked below, so the question is put to the state after the
        // release.
        st.altGrHeld = false;
        emit(out, WM_KEYUP, VK_MENU);
        // The Ctrl that AltGr pressed is released only when no other Ctrl is held; otherwise the
        // receiver would lose a key that is still down.
        if (!st.anyCtrlHeld()) emit(out, WM_KEYUP, VK_CONTROL);
        return;
    }
    if (sc == SDL_SCANCODE_LCTRL) st.ctrlHeld[0] = false;
    if (sc == SDL_SCANCODE_RCTRL) st.ctrlHeld[1] = false;
    if (sc == SDL_SCANCODE_LALT) st.leftAltHeld = false;
    int vk = vkFromScancode(sc);
    if (vk == 0) return;
    // Also after Alt or F10: releasing a key that never reached the key array is harmless,
    // and a key pressed before Alt must not stay held.
    emit(out, WM_KEYUP, uintptr_t(vk));
}

// Keeps the last known size in the translator because a restore event brings none of its own.
// Events not listed produce no message.
void translateWindowEvent(const SDL_WindowEvent& w, inputTranslator_t& st, std::vector<windowMessage_t>& out) {
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        st.width = w.data1;
        st.height = w.data2;
        emit(out, WM_SIZE, SIZE_RESTORED, packWords(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The stored width and height are left alone, so the restore that follows can report the
        // size from before.
        emit(out, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        emit(out, WM_SIZE, SIZE_RESTORED, packWords(st.width, st.height));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        emit(out, WM_ACTIVATE, WA_ACTIVE);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        emit(out, WM_ACTIVATE, WA_INACTIVE);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        emit(out, WM_CLOSE, 0);
        break;
    default:
        break;
    }
}

// Answers WM_NULL for other buttons, such as the side ones, and translateEvent then emits nothing.
uint32_t buttonMessage(uint8_t button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return WM_NULL;
    }
}
}  // namespace

// Tries the AZERTY table, then the fixed keys, then the regular ranges; 0 means the key has no
// code. The order matters, as the letter range would otherwise answer for the moved letters.
int vkFromScancode(SDL_Scancode sc) {
    for (const auto& k : azertyKeys)
        if (k.scancode == sc) return k.vk;
    for (const auto& k : fixedKeys)
        if (k.scancode == sc) return k.vk;
    // SDL numbers the letters in alphabetical order, so an offset is enough: E is 4 past A and
    // gives 'E'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    // SDL places 0 after 9, not before 1, so the zero key needs its own test. The keypad digits
    // below follow the same order.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
    return 0;
}

// Appends to out without clearing it, and one event may add none, one or two messages. The
// translator must be the same object from call to call, since it carries the held modifiers and
// the window size.
void translateEvent(const SDL_Event& e, inputTranslator_t& st, std::vector<windowMessage_t>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
        translateKeyDown(e.key.keysym.scancode, st, out);
        return;
    case SDL_KEYUP:
        translateKeyUp(e.key.keysym.scancode, st, out);
        return;
    case SDL_MOUSEMOTION:
        emit(out, WM_MOUSEMOVE, 0, packWords(e.motion.x, e.motion.y));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uint32_t m = buttonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
        if (m != WM_NULL) emit(out, m, 0, packWords(e.button.x, e.button.y));
        return;
    }
    case SDL_MOUSEWHEEL: {
        long long notches = e.wheel.y;
        // A flipped wheel reports its direction reversed; negating it gives back the ordinary
        // sign.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return;
        // The delta has to fit a signed 16-bit word. At 120 per notch the limit is 273 notches:
        // 300 would make 36000 and are cut to 32760.
        long long delta = std::clamp(notches * WHEEL_DELTA, -32760LL, 32760LL);
        // The delta travels in the high word. Passing through uint16_t stops a negative sign from
        // spreading into higher bits: one notch of -120 becomes 0xFF88, then 0xFF880000.
        emit(out, WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16);
        return;
    }
    case SDL_WINDOWEVENT:
        translateWindowEvent(e.window, st, out);
        return;
    case SDL_QUIT:
        emit(out, WM_QUIT, 0);
        return;
    default:
        // These types are handed out at run time, so they cannot be case labels. Zero means not
        // registered and must match nothing.
        if (st.userEventType != 0 && e.type == st.userEventType) emit(out, WM_USER, 0);
        else if (st.quitEventType != 0 && e.type == st.quitEventType) emit(out, WM_QUIT, 0);
        return;
    }
}

// Both types are checked before the key fields are read, as those are meaningful only in key
// events. Times are in milliseconds: a release at 5000 pairs with a press at 5001 but not at 5002.
// The difference is unsigned, so a press stamped earlier than the release wraps to a huge value
// and is no pair.
bool isAutoRepeatPair(const SDL_Event& release, const SDL_Event& press) {
    return release.type == SDL_KEYUP && press.type == SDL_KEYDOWN &&
           release.key.keysym.scancode == press.key.keysym.scancode &&
           press.key.timestamp - release.key.timestamp <= 1;
}
