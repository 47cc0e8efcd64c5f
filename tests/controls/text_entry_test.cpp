// text_entry_test.cpp - typing into the focused box: every key of the AZERTY table alone, with Shift and
// with Alt; the length rule; the backspace repeat; Tab between the account screens' boxes; the chat input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls_fixture.h"

namespace {

class TextEntry : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked about
        // here before the rest is set up.
        if (IsSkipped()) return;
        // Tab moves no focus on this screen, and box 0 gets a length of 100, so neither rule gets
        // in the way of plain typing.
        e->screenState.store(990);
        e->inputFocus = 0;
        boxes[0]->maxLength = 100;
    }
    // One frame with the keys held, then one with them released.
    void type(std::initializer_list<int> keys) {
        // The second frame, with the keys up, lets the handler see the release, so the same key
        // can type again at the next call.
        for (int k : keys) e->keyDown[k] = true;
        e->handleTextEntry(0.02f);
        for (int k : keys) e->keyDown[k] = false;
        e->handleTextEntry(0.02f);
    }
    std::string text() { return boxes[size_t(e->inputFocus)]->text(); }
};

// The wanted strings are single Latin-1 bytes, as the boxes store them: key '2' gives \xe9 (é)
// alone, 2 with Shift and ~ with Alt. An empty string means that the key types nothing in that
// form, as 0x6E does with Shift.
TEST_F(TextEntry, EveryKeyTypesItsCharacterAloneWithShiftAndWithAlt) {
    struct row_t {
        int key;
        const char *plain, *shift, *alt;
    } rows[] = {
        {0x20, " ", " ", " "},
        {'A', "a", "A", "a"},       {'Q', "q", "Q", "q"},       {'Z', "z", "Z", "z"},
        {'0', "\xe0", "0", "@"},    {'1', "&", "1", " "},       {'2', "\xe9", "2", "~"},
        {'3', "\"", "3", "#"},      {'4', "'", "4", "{"},       {'5', "(", "5", "["},
        {'6', "-", "6", "|"},       {'7', "\xe8", "7", "`"},    {'8', "_", "8", "\\"},
        {'9', "\xe7", "9", "^"},
        {0x60, "0", "0", "0"},      {0x69, "9", "9", "9"},
        {0x6E, ".", "", "."},
        {0xBB, "=", "+", "}"},      {0xBC, ",", "?", ","},      {0xBD, "-", "-", "-"},
        {0xBE, ";", ".", ";"},      {0xBF, ":", "/", ":"},      {0xC0, "\xf9", "%", "\xf9"},
        {0xDB, ")", "\xb0", "]"},   {0xDC, "*", "\xb5", "*"},   {0xDD, "^", "\xa8", "^"},
        {0xDE, "^", "\xa8", "^"},   {0xDF, "!", "\xa7", "!"},
    };
    for (const row_t& r : rows) {
        const struct {
            int modifier;
            const char* want;
        } forms[] = {{0, r.plain}, {VK_SHIFT, r.shift}, {VK_MENU, r.alt}};
        for (const auto& f : forms) {
            // The box is emptied before each form, so the comparison also catches a key that types
            // twice.
            boxes[0]->typed.setText("");
            if (f.modifier) type({f.modifier, r.key});
            else type({r.key});
            EXPECT_EQ(text(), f.want) << "key 0x" << std::hex << r.key << " modifier 0x" << f.modifier;
        }
    }
}

// With 14 of 15 characters the check passes once and both X and Y go in, giving 16. The next frame
// finds the box over its length and refuses Z. The length is thus a soft limit, and the buffer's
// size has to be guarded separately.
TEST_F(TextEntry, TheLengthIsCheckedOnceBeforeTheFramesKeys) {
    boxes[0]->maxLength = 15;
    boxes[0]->typed.setText("abcdefghijklmn");  // 14
    type({'X', 'Y'});
    EXPECT_EQ(text(), "abcdefghijklmnxy") << "the frame's keys all type";
    type({'Z'});
    EXPECT_EQ(text(), "abcdefghijklmnxy");
    // The box's text never passes its buffer, whatever its length says.
    boxes[0]->maxLength = 100000;
    // Two bytes are left, one for a character and one for the terminator, so of the three keys
    // just the first finds room and the text ends at the buffer's size less one.
    boxes[0]->typed.setText(std::string(sizeof boxes[0]->typed.text - 2, 'a').c_str());
    type({'B', 'C', 'D'});
    EXPECT_EQ(text().size(), sizeof boxes[0]->typed.text - 1);
}

// Fifty frames of 0.02 s make one second of holding. The range of 8 to 11 leaves room for how the
// first removal and the repeat's rounding fall.
TEST_F(TextEntry, HeldBackspaceRemovesAboutTenCharactersASecond) {
    boxes[0]->typed.setText("0123456789012345678901234");
    e->backspaceRepeat = 0;
    e->keyDown[VK_BACK] = true;
    for (int i = 0; i < 50; ++i) e->handleTextEntry(0.02f);
    e->keyDown[VK_BACK] = false;
    const size_t removed = 25 - text().size();
    EXPECT_GE(removed, 8u);
    EXPECT_LE(removed, 11u);
    boxes[0]->typed.setText("");
    e->keyDown[VK_BACK] = true;
    for (int i = 0; i < 20; ++i) e->handleTextEntry(0.02f);
    e->keyDown[VK_BACK] = false;
    EXPECT_EQ(text(), "") << "an empty box stays empty";
}

// Screen 444 goes between boxes 0 and 1, screen 555 round boxes 2, 3 and 4. A focus from outside
// the round, 7 here, enters it at 2.
TEST_F(TextEntry, TabMovesTheFocusOnTheTwoAccountScreensOnly) {
    e->screenState.store(444);
    e->inputFocus = 0;
    type({VK_TAB});
    EXPECT_EQ(e->inputFocus, 1);
    type({VK_TAB});
    EXPECT_EQ(e->inputFocus, 0);
    e->screenState.store(555);
    e->inputFocus = 7;
    for (int want : {2, 3, 4, 2}) {
        type({VK_TAB});
        EXPECT_EQ(e->inputFocus, want);
    }
    e->screenState.store(990);
    type({VK_TAB});
    EXPECT_EQ(e->inputFocus, 2);
    e->screenState.store(444);
    // Back on screen 444, where Tab worked above, so the open chat input is what holds the focus
    // now.
    e->chatInputOpen = true;
    type({VK_TAB});
    EXPECT_EQ(e->inputFocus, 2) << "the chat input keeps the focus";
}

TEST_F(TextEntry, ChatInputTypesAccentsAndAltGrCharactersThroughTheCommandKeys) {
    e->screenState.store(51);
    e->chatInputOpen = true;
    e->inputFocus = CHAT_INPUT_BOX;
    auto frame = [&](std::initializer_list<int> keys) {
        for (int k : keys) e->keyDown[k] = true;
        // This goes in through handleCommandKeys(), where '2' and '0' are also game keys, to show
        // that the open input gets them as text.
        e->handleCommandKeys();
        for (int k : keys) e->keyDown[k] = false;
        e->handleCommandKeys();
    };
    frame({'2'});
    frame({'T'});
    frame({'2'});
    // Ctrl is down as well as Alt, and it must not stop the character from being typed.
    frame({VK_CONTROL, VK_MENU, '0'});  // AltGr + the '0' key
    EXPECT_STREQ(boxes[CHAT_INPUT_BOX]->text(), "\xe9t\xe9@");
}

}  // namespace
