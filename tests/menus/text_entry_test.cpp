// text_entry_test.cpp - typing into the focused box: the AZERTY table with Shift and Alt, the length
// limit, the backspace repeat and Tab between the form's boxes.
#include <cstring>

#include "menu_fixture.h"

namespace {

// Types into the address, login and account boxes by setting entries of keyDown and calling
// handleTextEntry directly, so that each test chooses how much time a frame lasts. The focused box
// receives the characters, and the screen number decides which boxes Tab can reach. SetUp clears
// the previous key states and the backspace timer, as both carry over from one call to the next.
class TextEntry : public MenuFrames {
protected:
    void SetUp() override {
        MenuFrames::SetUp();
        if (IsSkipped()) return;
        e->chatInputOpen = false;
        e->screenState = 990;
        e->inputFocus = boxServerAddress;
        box(boxServerAddress).typed.setText("");
        e->backspaceRepeat = 0;
        for (bool& k : e->prevKeyDown) k = false;
    }
    // One frame with these keys held (and the modifiers), then all released.
    void press(std::initializer_list<int> keys, float seconds = 0.02f) {
        // The second call, with the keys up, records the release. Without it the same key pressed
        // again, as Tab is below, would count as still held and do nothing.
        for (int k : keys) e->keyDown[k] = true;
        e->handleTextEntry(seconds);
        for (int k : keys) e->keyDown[k] = false;
        e->handleTextEntry(seconds);
    }
    const char* typed() { return box(boxServerAddress).text(); }
};

TEST_F(TextEntry, KeysTypeTheirAzertyCharacters) {
    // Each list only points at its keys. They live as long as the rows array because the braces
    // initialise it directly, so a row must not outlive that array.
    struct row_t {
        std::initializer_list<int> keys;
        const char* text;
    };
    // Digits on the main row need Shift, as on a French keyboard, while those of the numeric pad
    // do not. Accented letters are single bytes, and an empty text means that the combination
    // types nothing.
    const row_t rows[] = {
        {{'2'}, "\xe9"},
        {{VK_SHIFT, '2'}, "2"},
        {{VK_MENU, '0'}, "@"},
        {{VK_MENU, '1'}, " "},
        {{'A'}, "a"},
        {{VK_SHIFT, 'A'}, "A"},
        {{VK_NUMPAD0 + 7}, "7"},
        {{VK_DECIMAL}, "."},
        {{VK_SHIFT, VK_DECIMAL}, ""},
        {{VK_SHIFT, VK_OEM_PERIOD}, "."},
        {{VK_OEM_2}, ":"},
        {{VK_SHIFT, VK_OEM_2}, "/"},
        {{VK_OEM_3}, "\xf9"},
        {{VK_SPACE}, " "},
    };
    for (const row_t& r : rows) {
        box(boxServerAddress).typed.setText("");
        press(r.keys);
        EXPECT_STREQ(typed(), r.text) << "row typing " << r.text;
    }
}

TEST_F(TextEntry, AddressTypedOnTheNumericPadAndAHeldKeyTypesOnce) {
    for (int k : std::initializer_list<int>{VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 7, VK_DECIMAL, VK_NUMPAD0, VK_DECIMAL, VK_NUMPAD0,
                  VK_DECIMAL, VK_NUMPAD0 + 1})
        press({k});
    EXPECT_STREQ(typed(), "127.0.0.1");
    e->keyDown['A'] = true;
    for (int i = 0; i < 5; ++i) e->handleTextEntry(0.02f);
    e->keyDown['A'] = false;
    EXPECT_STREQ(typed(), "127.0.0.1a");
}

TEST_F(TextEntry, LengthLimitIsCheckedOnceAFrame) {
    e->inputFocus = boxLoginName;  // 15 characters
    box(boxLoginName).typed.setText("abcdefghijklmn");  // 14
    // The length is compared before the keys are read: 14 is under 15, so both letters go in and
    // the text reaches 16. The next press finds 16 and adds nothing.
    press({'A', 'B'});
    EXPECT_STREQ(box(boxLoginName).text(), "abcdefghijklmnab");  // the frame's keys all append
    press({'C'});
    EXPECT_STREQ(box(boxLoginName).text(), "abcdefghijklmnab");
}

TEST_F(TextEntry, HeldBackspaceRemovesTenCharactersASecond) {
    box(boxServerAddress).typed.setText("0123456789012345678901234");
    e->keyDown[VK_BACK] = true;
    for (int i = 0; i < 50; ++i) e->handleTextEntry(0.02f);  // one second at 50 frames
    e->keyDown[VK_BACK] = false;
    const size_t left = std::strlen(typed());
    // Ten removals from 25 characters leave 15; one more or one fewer is allowed for rounding of
    // the repeat timer, hence 14 to 16.
    EXPECT_GE(left, 25u - 11u);
    EXPECT_LE(left, 25u - 9u);
}

TEST_F(TextEntry, TabMovesBetweenTheFormsBoxesOnly) {
    e->screenState = 444;
    e->inputFocus = boxLoginName;
    press({VK_TAB});
    EXPECT_EQ(e->inputFocus, int(boxLoginPassword));
    press({VK_TAB});
    EXPECT_EQ(e->inputFocus, int(boxLoginName));
    e->screenState = 555;
    // The focus is still on a login box, which is not part of this form, so the first Tab goes to
    // the form's first box. The last one wraps round to it.
    for (int want : {boxNewName, boxNewPassword, boxNewEmail, boxNewName}) {
        press({VK_TAB});
        EXPECT_EQ(e->inputFocus, want);
    }
    e->screenState = 990;
    e->inputFocus = boxLanName;
    press({VK_TAB});
    EXPECT_EQ(e->inputFocus, int(boxLanName));
}

}  // namespace
