// input_translate.h - SDL events turned into window messages: a pure function over explicit state.
#pragma once

#include <SDL2/SDL_events.h>

#include <vector>

#include "platform/window_messages.h"

// The virtual-key code of a physical key (scancode) on the French AZERTY layout; 0 for
// a key the game has no code for.
int vkFromScancode(SDL_Scancode scancode);

// What the translation remembers between events.
struct inputTranslator_t {
    bool leftAltHeld = false;   // plain Alt: the keys pressed with it are system keys
    bool altGrHeld = false;     // AltGr arrives as Ctrl + Alt
    bool ctrlHeld[2] = {false, false};  // left, right
    int width = 0, height = 0;  // last client size, given again when a window is restored
    uint32_t userEventType = 0; // SDL event type of the posted user message (0: none)
    uint32_t quitEventType = 0; // SDL event type of the posted quit message (0: none)

    bool anyCtrlHeld() const { return ctrlHeld[0] || ctrlHeld[1] || altGrHeld; }
};

// Appends the window messages of one event to out. Plain Alt, Alt combinations and F10
// come out as WM_SYSKEYDOWN (the game's window procedure leaves them alone); AltGr gives
// WM_KEYDOWN of VK_CONTROL then of VK_MENU; every release comes out as WM_KEYUP so that no
// key stays held. Wheel notches become multiples of 120, positive away from the user.
void translateEvent(const SDL_Event& event, inputTranslator_t& state, std::vector<windowMessage_t>& out);

// True when a key release and the press right after it are the two halves of one X11
// auto-repeat (same key, at most 1 ms apart): both are then dropped, the press seen as a repeat.
bool isAutoRepeatPair(const SDL_Event& release, const SDL_Event& press);
