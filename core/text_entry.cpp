// text_entry.cpp - Engine::handleTextEntry: typing into the focused input box from the key array,
// through a fixed French AZERTY table with Shift and Alt (Latin-1 characters), with backspace repeat
// and the Tab order of the two account screens.
#include <cstring>

#include "core/engine.h"
#include "core/text_entry.h"
#include "graphics/input_box.h"
#include "platform/window_messages.h"

namespace {

constexpr int VK_OEM_MINUS_CODE = 0xBD;
constexpr float BACKSPACE_REPEAT_SECONDS = 0.1f;

// Punctuation in the order it is tested, then the digit row's three rows.
const typedKey_t punctuationKeys[] = {
    {VK_OEM_PLUS, '=', '+', '}'},     {VK_OEM_COMMA, ',', '?', ','},    {VK_OEM_MINUS_CODE, '-', '-', '-'},
    {VK_OEM_PERIOD, ';', '.', ';'},   {VK_OEM_2, ':', '/', ':'},        {VK_OEM_3, '\xf9', '%', '\xf9'},
    {VK_OEM_4, ')', '\xb0', ']'},     {VK_OEM_5, '*', '\xb5', '*'},     {VK_OEM_6, '^', '\xa8', '^'},
    {VK_OEM_7, '^', '\xa8', '^'},     {VK_OEM_8, '!', '\xa7', '!'},
};
const char digitPlain[] = "\xe0&\xe9\"'(-\xe8_\xe7";
const char digitAlt[] = "@ ~#{[|`\\^";

}  // namespace

std::vector<typedKey_t> textEntryKeys() {
    std::vector<typedKey_t> keys;
    keys.push_back({VK_SPACE, ' ', ' ', ' '});
    for (const typedKey_t& k : punctuationKeys) keys.push_back(k);
    for (int c = 'A'; c <= 'Z'; ++c) keys.push_back({c, char(c - 'A' + 'a'), char(c), char(c - 'A' + 'a')});
    for (int d = 0; d < 10; ++d) keys.push_back({VK_NUMPAD0 + d, char('0' + d), char('0' + d), char('0' + d)});
    for (int d = 0; d < 10; ++d) keys.push_back({'0' + d, digitPlain[d], char('0' + d), digitAlt[d]});
    return keys;
}

void Engine::handleTextEntry(float frameSeconds) {
    if (inputFocus < 0 || size_t(inputFocus) >= inputBoxes.size() || !inputBoxes[size_t(inputFocus)]) return;
    input_box& box = *inputBoxes[size_t(inputFocus)];
    char* text = box.text();
    // The panel's buffer bounds the text whatever the box's length says.
    const size_t capacity = sizeof box.typed.text - 1;
    const bool shift = keyDown[VK_SHIFT], alt = keyDown[VK_MENU];
    auto append = [&](char c) {
        const size_t n = std::strlen(text);
        if (c != 0 && n < capacity) text[n] = c, text[n + 1] = '\0';
    };
    // The length is checked once: keys pressed in the same frame all type.
    if (int(std::strlen(text)) < box.maxLength) {
        static const std::vector<typedKey_t> keys = textEntryKeys();
        for (const typedKey_t& k : keys)
            if (keyPressed(k.key)) append(shift ? k.shift : alt ? k.alt : k.plain);
        if (!shift) {
            if (keyPressed(VK_DECIMAL)) append('.');
            prevKeyDown[VK_SHIFT] = false;  // the next Shift press counts again
        }
    }
    if (backspaceRepeat <= 0) {
        if (text[0] != '\0' && keyDown[VK_BACK]) {
            text[std::strlen(text) - 1] = '\0';
            backspaceRepeat = BACKSPACE_REPEAT_SECONDS;
        }
    } else {
        backspaceRepeat -= frameSeconds;
    }
    if (chatInputOpen || !keyPressed(VK_TAB)) return;
    const int screen = screenState.load();
    if (screen == 444) inputFocus = inputFocus == 0 ? 1 : 0;
    if (screen == 555) inputFocus = inputFocus == 2 ? 3 : inputFocus == 3 ? 4 : 2;
}
