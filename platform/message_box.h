// message_box.h - modal message boxes that never block a test or a headless run.
#pragma once

#include <string>

// Button sets and answers, numbered as the game's callers expect them.
constexpr int MB_OK = 0;
constexpr int MB_OKCANCEL = 1;
constexpr int MB_YESNO = 4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows caption and text (Latin-1) with the given buttons and returns the answer.
// With no display, or when the environment sets BV_NO_MESSAGE_BOX, nothing is shown:
// "caption: text" goes to the standard error stream and the configured answer is
// returned. BV_NO_MESSAGE_BOX may name that answer ("ok", "cancel", "yes", "no");
// otherwise it is the first button (IDOK or IDYES) unless setMessageBoxAnswer chose one.
int messageBox(const char* caption, const char* text, int buttons);

// The answer returned when no box is shown; 0 restores the first-button default.
void setMessageBoxAnswer(int answer);
// Forces the headless path in this process (tests), whatever the display.
void setMessageBoxHeadless(bool headless);

// Latin-1 bytes to UTF-8, for the libraries that take UTF-8.
std::string latin1ToUtf8(const std::string& latin1);
