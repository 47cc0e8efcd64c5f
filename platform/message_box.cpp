// message_box.cpp - SDL message box, or the standard error stream with a configured answer.
#include "platform/message_box.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace {
// Shows a modal SDL box, or answers without one when the environment, the forced flag or a missing
// display rules it out. Both ways start by converting the Latin-1 texts to UTF-8. The two settings
// are atomics, so one thread may change them while another is asking. A box that fails to open or
// is closed without a choice falls back to the error stream as well, but with a refusing answer
// where the button set has one.
std::atomic<int> configuredAnswer{0};
std::atomic<bool> forcedHeadless{false};

int firstButton(int buttons) { return buttons == MB_YESNO ? IDYES : IDOK; }

// A recognised name wins, then the configured answer, then the first button. With the value "1" no
// name matches, so an MB_YESNO question with nothing configured gives IDYES.
int answerFromEnvironment(const char* value, int buttons) {
    static const struct { const char* name; int answer; } names[] = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    for (const auto& n : names)
        if (::strcasecmp(value, n.name) == 0) return n.answer;
    int configured = configuredAnswer.load();
    return configured ? configured : firstButton(buttons);
}

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }
}  // namespace

std::string latin1ToUtf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size() * 2);
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void setMessageBoxAnswer(int answer) { configuredAnswer.store(answer); }
void setMessageBoxHeadless(bool headless) { forcedHeadless.store(headless); }

int messageBox(const char* caption, const char* text, int buttons) {
    std::string cap = latin1ToUtf8(caption ? caption : "");
    std::string body = latin1ToUtf8(text ? text : "");
    const char* env = std::getenv("BV_NO_MESSAGE_BOX");
    // Being set is enough, even to an empty text.
    if (env || forcedHeadless.load() || !haveDisplay()) {
        std::cerr << cap << ": " << body << std::endl;
        return answerFromEnvironment(env ? env : "", buttons);
    }
    SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Annuler"}};
    SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Oui"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "Non"}};
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    // SDL gets bare pointers, so cap and body must outlive the call below.
    data.title = cap.c_str();
    data.message = body.c_str();
    if (buttons == MB_YESNO) {
        data.buttons = yesNo;
        data.numbuttons = 2;
    } else {
        data.buttons = okCancel;
        // For MB_OK the count of 1 hides "Annuler", the second entry of the shared array.
        data.numbuttons = buttons == MB_OKCANCEL ? 2 : 1;
    }
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        // The box could not be shown (or was closed): say it on the error stream.
        std::cerr << cap << ": " << body << std::endl;
        return buttons == MB_YESNO ? IDNO : (buttons == MB_OKCANCEL ? IDCANCEL : IDOK);
    }
    return pressed;
}
