// input_translate_test.cpp - synthetic SDL events through the translation into window messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/input_translate.h"

namespace {
// Runs hand-made SDL events through the translator and compares the window messages that come out.
// Small builders zero an event and fill in just the fields a case needs, and translateAll passes a
// sequence through one inputTranslator_t, so that held modifiers and the last window size carry
// over from event to event. The tests are tables: scancode to key code, event sequence to message
// list, and release with press to a yes or no.
SDL_Event key(bool down, SDL_Scancode sc, bool repeat = false, uint32_t time = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    e.key.timestamp = time;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event button(bool down, uint8_t b) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    return e;
}
// x stays 0 here, so wheel(0) stands for a horizontal wheel by its zero y alone.
SDL_Event wheel(int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}
// a and b are the new width and height for a size change; the other window events in the table
// leave them 0.
SDL_Event window(uint8_t what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}
// For events recognised by their type alone: SDL's quit and the posted user types.
SDL_Event ofType(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

using msgs = std::vector<windowMessage_t>;
// The default lParam of 0 is compared too, so the key cases also expect no repeat count or scan
// code bits in it.
windowMessage_t m(uint32_t message, uintptr_t wParam, intptr_t lParam = 0) { return {message, wParam, lParam}; }

// Comparing this text checks the count, the order and the three fields at once, and a failure
// prints both lists readably. With the Win32 values, WM_KEYDOWN for 'Z' shows as (256,90,0).
std::string show(const msgs& v) {
    std::ostringstream s;
    for (const auto& x : v) s << '(' << x.message << ',' << x.wParam << ',' << x.lParam << ')';
    return s.str();
}

// st is taken by value: the translator changes a copy, so a table entry keeps its starting state
// and each call begins afresh. One event may append no message, one, or two as AltGr does.
msgs translateAll(const std::vector<SDL_Event>& events, inputTranslator_t st = {}) {
    msgs out;
    for (const auto& e : events) translateEvent(e, st, out);
    return out;
}
}  // namespace

// SDL names scancodes by their position on a US keyboard, so the key at the W position must give
// 'Z' here. Left and right modifiers give the generic code (17 for Ctrl, 16 for Shift), both Enter
// keys give 13, and a key without a code gives 0.
TEST(KeyCodes, PhysicalKeysGiveTheAzertyCodes) {
    const struct { SDL_Scancode sc; int vk; } cases[] = {
        {SDL_SCANCODE_W, 'Z'}, {SDL_SCANCODE_Q, 'A'}, {SDL_SCANCODE_A, 'Q'}, {SDL_SCANCODE_Z, 'W'},
        {SDL_SCANCODE_SEMICOLON, 'M'}, {SDL_SCANCODE_M, VK_OEM_COMMA}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_D, 'D'},
        {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_GRAVE, VK_OEM_7},
        {SDL_SCANCODE_MINUS, VK_OEM_4}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_6}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_1},
        {SDL_SCANCODE_APOSTROPHE, VK_OEM_3}, {SDL_SCANCODE_COMMA, VK_OEM_PERIOD}, {SDL_SCANCODE_PERIOD, VK_OEM_2},
        {SDL_SCANCODE_SLASH, VK_OEM_8}, {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
        {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_LCTRL, 17}, {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_END, 35}, {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F11, 122}, {SDL_SCANCODE_F12, 123},
        {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_KP_0, 96}, {SDL_SCANCODE_KP_9, 105}, {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F20, 0},
    };
    for (const auto& k : cases) EXPECT_EQ(vkFromScancode(k.sc), k.vk) << SDL_GetScancodeName(k.sc);
}

// The key cases fix when a press is a system key: Alt held without Ctrl, or F10. With Ctrl down as
// well, which is how AltGr arrives, presses are plain. Releases are WM_KEYUP even after a system
// press, and AltGr releases Alt before Ctrl, the reverse of its press.
TEST(InputTranslation, EventsGiveWindowMessages) {
    // Used by the posted-message case alone. Its third event, SDL_USEREVENT + 7, matches neither
    // type set here and must give nothing.
    inputTranslator_t posted;
    posted.userEventType = SDL_USEREVENT + 5;
    posted.quitEventType = SDL_USEREVENT + 6;
    // Expected positions and sizes pack the first value in the low 16 bits and the second in the
    // high 16: 100, 80 gives 0x00500064. A wheel delta sits in the high half of wParam. It is cut
    // to uint16_t before widening, so -120 becomes 0xFF88 and then 0xFF880000, with no sign bits
    // spilling above bit 31.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        msgs expected;
        // The state before the first event. In the minimise case it starts empty, and the restore
        // event carries no size, so the expected 800 by 600 can come only from the earlier size
        // change.
        inputTranslator_t state;
    } cases[] = {
        {"a letter down and up", {key(true, SDL_SCANCODE_W), key(false, SDL_SCANCODE_W)},
         {m(WM_KEYDOWN, 'Z'), m(WM_KEYUP, 'Z')}, {}},
        {"auto-repeat sets the key again, without a release", {key(true, SDL_SCANCODE_Q), key(true, SDL_SCANCODE_Q, true)},
         {m(WM_KEYDOWN, 'A'), m(WM_KEYDOWN, 'A')}, {}},
        {"plain Alt is a system key", {key(true, SDL_SCANCODE_LALT), key(false, SDL_SCANCODE_LALT)},
         {m(WM_SYSKEYDOWN, VK_MENU), m(WM_KEYUP, VK_MENU)}, {}},
        {"a key pressed with Alt is a system key, and its release still clears",
         {key(true, SDL_SCANCODE_LALT), key(true, SDL_SCANCODE_F4), key(false, SDL_SCANCODE_F4)},
         {m(WM_SYSKEYDOWN, VK_MENU), m(WM_SYSKEYDOWN, 115), m(WM_KEYUP, 115)}, {}},
        {"F10 is a system key", {key(true, SDL_SCANCODE_F10)}, {m(WM_SYSKEYDOWN, VK_F10)}, {}},
        {"AltGr arrives as Ctrl then Alt, keys with it are plain",
         {key(true, SDL_SCANCODE_RALT), key(true, SDL_SCANCODE_0), key(false, SDL_SCANCODE_0), key(false, SDL_SCANCODE_RALT)},
         {m(WM_KEYDOWN, VK_CONTROL), m(WM_KEYDOWN, VK_MENU), m(WM_KEYDOWN, '0'), m(WM_KEYUP, '0'), m(WM_KEYUP, VK_MENU),
          m(WM_KEYUP, VK_CONTROL)},
         {}},
        {"Ctrl + Alt is not a system combination",
         {key(true, SDL_SCANCODE_LCTRL), key(true, SDL_SCANCODE_LALT), key(true, SDL_SCANCODE_E)},
         {m(WM_KEYDOWN, VK_CONTROL), m(WM_KEYDOWN, VK_MENU), m(WM_KEYDOWN, 'E')}, {}},
        {"a key with no code gives nothing", {key(true, SDL_SCANCODE_F20)}, {}, {}},
        {"mouse position in client pixels", {motion(100, 80)}, {m(WM_MOUSEMOVE, 0, 100 | (80 << 16))}, {}},
        {"buttons", {button(true, SDL_BUTTON_LEFT), button(false, SDL_BUTTON_RIGHT), button(true, SDL_BUTTON_MIDDLE),
                     button(true, SDL_BUTTON_X1)},
         {m(WM_LBUTTONDOWN, 0), m(WM_RBUTTONUP, 0), m(WM_MBUTTONDOWN, 0)}, {}},
        {"a wheel notch away gives +120", {wheel(1)}, {m(WM_MOUSEWHEEL, uintptr_t(120) << 16)}, {}},
        {"a wheel notch back gives -120", {wheel(-1)}, {m(WM_MOUSEWHEEL, uintptr_t(uint16_t(-120)) << 16)}, {}},
        {"two notches on a flipped wheel", {wheel(2, true)}, {m(WM_MOUSEWHEEL, uintptr_t(uint16_t(-240)) << 16)}, {}},
        {"a horizontal wheel gives nothing", {wheel(0)}, {}, {}},
        {"resize", {window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768)}, {m(WM_SIZE, SIZE_RESTORED, 1024 | (768 << 16))}, {}},
        {"minimise, then restore with the last size",
         {window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), window(SDL_WINDOWEVENT_MINIMIZED),
          window(SDL_WINDOWEVENT_RESTORED)},
         {m(WM_SIZE, SIZE_RESTORED, 800 | (600 << 16)), m(WM_SIZE, SIZE_MINIMIZED, 0),
          m(WM_SIZE, SIZE_RESTORED, 800 | (600 << 16))},
         {}},
        {"close and focus", {window(SDL_WINDOWEVENT_CLOSE), window(SDL_WINDOWEVENT_FOCUS_GAINED),
                             window(SDL_WINDOWEVENT_FOCUS_LOST)},
         {m(WM_CLOSE, 0), m(WM_ACTIVATE, WA_ACTIVE), m(WM_ACTIVATE, WA_INACTIVE)}, {}},
        {"posted user and quit messages", {ofType(SDL_USEREVENT + 5), ofType(SDL_USEREVENT + 6), ofType(SDL_USEREVENT + 7)},
         {m(WM_USER, 0), m(WM_QUIT, 0)}, posted},
        {"SDL's own quit", {ofType(SDL_QUIT)}, {m(WM_QUIT, 0)}, {}},
    };
    for (const auto& k : cases) {
        msgs got = translateAll(k.events, k.state);
        EXPECT_EQ(show(got), show(k.expected)) << k.name;
    }
}

// A repeat can show up as a release followed at once by a press of the same key. The cases fix 0
// and 1 ms apart as a pair and 40 ms apart as a real press; the limit between them is not pinned
// down.
TEST(InputTranslation, AutoRepeatPairsAreRecognised) {
    const struct {
        const char* name;
        // The presses leave the repeat flag false, so the pair has to be recognised from the
        // scancode, the event types and the timestamps.
        SDL_Event release, press;
        bool pair;
    } cases[] = {
        {"same key, same time", key(false, SDL_SCANCODE_W, false, 500), key(true, SDL_SCANCODE_W, false, 500), true},
        {"same key, 1 ms apart", key(false, SDL_SCANCODE_W, false, 500), key(true, SDL_SCANCODE_W, false, 501), true},
        {"same key, a real press later", key(false, SDL_SCANCODE_W, false, 500), key(true, SDL_SCANCODE_W, false, 540), false},
        {"another key", key(false, SDL_SCANCODE_W, false, 500), key(true, SDL_SCANCODE_S, false, 500), false},
        {"two releases", key(false, SDL_SCANCODE_W, false, 500), key(false, SDL_SCANCODE_W, false, 500), false},
    };
    // Order matters: the release goes first, and a second release in the press's place must be
    // refused.
    for (const auto& k : cases) EXPECT_EQ(isAutoRepeatPair(k.release, k.press), k.pair) << k.name;
}
