// menu_screen.h - small helpers the menu screens share: the widgets by index, the messages, the keys.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/menu_widgets.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/input_box.h"
#include "graphics/text_panel.h"
#include "network/file_digest.h"
#include "platform/window_messages.h"

// The account's id and validation, which the login thread publishes under the account's lock.
inline int accountId(Engine& e) {
    if (!e.account) return 0;
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    return e.account->id;
}
inline bool accountValidated(Engine& e) {
    if (!e.account) return false;
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    return e.account->valide != 0;
}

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

// The MD5 digest of a map file as text into dest, "" when the data tree has no such file (an empty
// path) or it cannot be read.
inline void mapFileDigest(char* dest, const std::string& path) {
    dest[0] = '\0';
    if (!path.empty()) md5File(dest, path.c_str());
}

// Hands the map of mapName to the download thread: its package on the server, the file it is saved to.
inline void requestMapDownload(Engine& e) {
    std::snprintf(e.downloadRemotePath, sizeof e.downloadRemotePath, "brennavolt/map150/%s.exe", e.mapName);
    std::snprintf(e.downloadLocalPath, sizeof e.downloadLocalPath, "%s.exe", e.mapName);
    e.downloadKind = DL_MAP;
    e.downloadState = DL_CONNECT;
}

template <class... A>
std::string formatText(const char* format, A... args) {
    char line[1200];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}
