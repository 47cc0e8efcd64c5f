// message_box_test.cpp - headless message boxes answer without blocking; the "erreur COM" text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <iostream>

#include "platform/com_error.h"
#include "platform/message_box.h"

namespace {
// Captures what goes to std::cerr while it lives.
class cerrCapture {
public:
    // text must be declared before old: members are built in declaration order, and old's
    // initialiser already uses text's buffer.
    cerrCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
    // Runs before text is destroyed, so std::cerr is not left pointing at a dead buffer.
    ~cerrCapture() { std::cerr.rdbuf(old); }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};
}  // namespace

// A yes, no or cancel word in the environment wins over the configured answer, in either case of
// letters: "YES" beats IDNO. With neither, or with "1", the box gives its affirmative answer.
TEST(MessageBox, HeadlessBoxPrintsAndAnswers) {
    setMessageBoxHeadless(true);
    const struct {
        const char* env;   // BV_NO_MESSAGE_BOX, or null
        int configured;    // setMessageBoxAnswer
        int buttons;
        int answer;
    } cases[] = {
        {nullptr, 0, MB_OK, IDOK},   {nullptr, 0, MB_YESNO, IDYES}, {nullptr, IDNO, MB_YESNO, IDNO},
        {"no", 0, MB_YESNO, IDNO},   {"YES", IDNO, MB_YESNO, IDYES}, {"cancel", 0, MB_OKCANCEL, IDCANCEL},
        {"1", 0, MB_OKCANCEL, IDOK},
    };
    for (const auto& k : cases) {
        // Changed between calls in one process, so the variable's current value has to count at
        // each call.
        if (k.env) ::setenv("BV_NO_MESSAGE_BOX", k.env, 1);
        else ::unsetenv("BV_NO_MESSAGE_BOX");
        setMessageBoxAnswer(k.configured);
        cerrCapture cap;
        EXPECT_EQ(messageBox("Titre", "Texte", k.buttons), k.answer) << (k.env ? k.env : "-") << " " << k.configured;
        EXPECT_EQ(cap.str(), "Titre: Texte\n");
    }
    ::unsetenv("BV_NO_MESSAGE_BOX");
    // These settings outlive the test, so they are put back for whatever runs next.
    setMessageBoxAnswer(0);
    setMessageBoxHeadless(false);
}

// Each Latin-1 byte above 0x7F becomes two bytes, so 0xE9 turns into C3 A9; ASCII passes
// unchanged.
TEST(MessageBox, Latin1TextBecomesUtf8) {
    EXPECT_EQ(latin1ToUtf8("enregistr\xe9 \xe0 l'\xe9t\xe9"), "enregistr\u00e9 \u00e0 l'\u00e9t\u00e9");
    EXPECT_EQ(latin1ToUtf8("plain"), "plain");
}

TEST(ComError, BoxTextCarriesCodeMeaningSourceAndDescription) {
    comError_t e(int32_t(0x800401F3), "Invalid class string", "xml_layer", "no document");
    EXPECT_EQ(e.boxText(),
              "Code = 800401f3 , Code meaning = Invalid class string tSource = xml_layer tDescription = no document"
              "\n\nMSXML4.dll non enregistr\xe9");
    // Small codes are padded to eight digits: 7 characters of label, 8 digits and a space make the
    // 16 compared.
    EXPECT_EQ(comError_t(5, "", "", "").boxText().substr(0, 16), "Code = 00000005 ");
    EXPECT_STREQ(COM_ERROR_CAPTION, "erreur COM");
}
