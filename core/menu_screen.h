// menu_screen.h - small helpers the menu screens share: the widgets by index, the messages, the keys.
#pragma once

#include <cstdio>
#include <string>

#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/menu_widgets.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/input_box.h"
#include "graphics/text_panel.h"
#include "platform/window_messages.h"

inline bouton* menuButton(Engine& e, int index) {
    return size_t(index) < e.buttons.size() ? e.buttons[size_t(index)] : nullptr;
}
// The button was clicked in this frame's button pass.
inline bool menuClicked(Engine& e, int index) {
    bouton* b = menuButton(e, index);
    return b && b->clicked;
}
inline text_panel* menuPanel(Engine& e, int index) {
    return size_t(index) < e.textPanels.size() ? e.textPanels[size_t(index)] : nullptr;
}
inline void setPanelText(Engine& e, int index, const char* text) {
    if (text_panel* p = menuPanel(e, index)) p->setText(text);
}
inline input_box* menuBox(Engine& e, int index) {
    return size_t(index) < e.inputBoxes.size() ? e.inputBoxes[size_t(index)] : nullptr;
}
// The typed text of a box ("" without the box).
inline const char* boxText(Engine& e, int index) {
    input_box* b = menuBox(e, index);
    return b ? b->text() : "";
}
inline void clearBoxText(Engine& e, int index) {
    if (input_box* b = menuBox(e, index)) b->typed.setText("");
}
inline void menuSay(Engine& e, const char* text, int colour = CCHAT_WHITE) {
    if (e.mainChatBox) e.mainChatBox->addLine(text, colour);
}
// Enter is read as a level: held, it acts every frame it is tested.
inline bool enterHeld(const Engine& e) { return e.keyDown[VK_RETURN]; }

template <class... A>
std::string formatText(const char* format, A... args) {
    char line[1200];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}
