// text_entry.cpp - Engine::handleTextEntry: typing into the focused input box from the key array,
// through the French AZERTY table with Shift and Alt.
#include <cstring>

#include "core/frame_limiter.h"
#include "core/menu_screen.h"

namespace {

// Turns the frame's key states into edits of the focused input box: typed characters are appended,
// backspace deletes on a repeat timer, and Tab moves the focus on two screens. A typed key counts
// on its press edge, found by comparing keyDown with prevKeyDown, and the test itself stores the
// new state. Character keys are polled while the text is shorter than the box's limit; backspace
// and Tab are handled after them.
constexpr int VK_OEM_MINUS_KEY = 0xBD;

// One key's characters: plain, with Shift, with Alt; 0 types nothing.
struct keyChars_t {
    int key;
    char plain, shift, alt;
};

const keyChars_t punctuation[] = {
    {VK_OEM_PLUS, '=', '+', '}'},        {VK_OEM_COMMA, ',', '?', ','},       {VK_OEM_MINUS_KEY, '-', '-', '-'},
    {VK_OEM_PERIOD, ';', '.', ';'},      {VK_OEM_2, ':', '/', ':'},           {VK_OEM_3, '\xf9', '%', '\xf9'},
    {VK_OEM_4, ')', '\xb0', ']'},        {VK_OEM_5, '*', '\xb5', '*'},        {VK_OEM_6, '^', '\xa8', '^'},
    {VK_OEM_7, '^', '\xa8', '^'},        {VK_OEM_8, '!', '\xa7', '!'},
};
// Both strings are indexed by the digit key, 0 first: key 2 gives entry 2, and Alt with key 3
// gives '#'.
const char digitPlain[] = "\xe0&\xe9\"'(-\xe8_\xe7";
const char digitAlt[] = "@ ~#{[|`\\^";

char pick(const keyChars_t& k, bool shift, bool alt) { return shift ? k.shift : alt ? k.alt : k.plain; }

}  // namespace

void Engine::handleTextEntry(float frameSeconds) {
    input_box* box = menuBox(*this, inputFocus);
    if (!box) return;
    char* text = box->text();
    const size_t capacity = sizeof box->typed.text - 1;
    const bool shift = keyDown[VK_SHIFT], alt = keyDown[VK_MENU];
    // A key press: set now and clear before; its state is then kept.
    auto pressed = [&](int key) {
        // Testing consumes the edge: a second call for the same key in this frame returns false.
        const bool edge = keyDown[key] && !prevKeyDown[key];
        prevKeyDown[key] = keyDown[key];
        return edge;
    };
    auto append = [&](char c) {
        const size_t n = std::strlen(text);
        // Stopping at capacity keeps one byte for the terminator written after the character.
        if (c != 0 && n < capacity) text[n] = c, text[n + 1] = '\0';
    };
    if (int(std::strlen(text)) < box->maxLength) {
        if (pressed(VK_SPACE)) append(' ');
        for (const keyChars_t& k : punctuation)
            if (pressed(k.key)) append(pick(k, shift, alt));
        for (int key = 'A'; key <= 'Z'; ++key)
            if (pressed(key)) append(char(shift ? key : key - 'A' + 'a'));
        for (int d = 0; d < 10; ++d)
            if (pressed(VK_NUMPAD0 + d)) append(char('0' + d));
        for (int d = 0; d < 10; ++d)
            if (pressed('0' + d)) append(shift ? char('0' + d) : alt ? digitAlt[d] : digitPlain[d]);
        if (!shift) {
            if (pressed(VK_DECIMAL)) append('.');
            prevKeyDown[VK_SHIFT] = false;
        }
    }
    // Reads the held state, not an edge, so holding the key repeats. With 0.03 s frames a deletion
    // sets 0.1, four frames bring it to about -0.02, and the fifth deletes again.
    if (backspaceRepeat <= 0) {
        if (text[0] != '\0' && keyDown[VK_BACK]) {
            text[std::strlen(text) - 1] = '\0';
            backspaceRepeat = 0.1f;
        }
    } else {
        backspaceRepeat -= frameSeconds;
    }
    // With the chat input open, the short circuit leaves Tab's stored state untouched.
    if (chatInputOpen || !pressed(VK_TAB)) return;
    const int screen = screenState.load();
    if (screen == 444) inputFocus = inputFocus == boxLoginName ? boxLoginPassword : boxLoginName;
    // Cycles name, password, email and back to name; a focus outside these three also goes to
    // name.
    if (screen == 555) inputFocus = inputFocus == boxNewName ? boxNewPassword : inputFocus == boxNewPassword ? boxNewEmail : boxNewName;
}
