// game_session_poll.cpp - the session search screen's list: one row per session found, and the join of
// the row that was clicked.
#include <mutex>

#include "core/engine.h"
#include "core/menu_widgets.h"
#include "graphics/bouton.h"
#include "graphics/input_box.h"
#include "network/game_session.h"
#include "network/session_records.h"

namespace {
constexpr int SESSION_ROW_STEP = 50;  // UI_SPAN units between two rows

// The row button for the r-th session: btnWaiting, then rows made like it below it.
bouton* sessionRow(Engine& e, size_t r) {
    if (r == 0) return size_t(btnWaiting) < e.buttons.size() ? e.buttons[btnWaiting] : nullptr;
    while (e.sessionRows.size() < r) {
        const bouton* first = size_t(btnWaiting) < e.buttons.size() ? e.buttons[btnWaiting] : nullptr;
        auto* row = new bouton;
        if (first) {
            row->font = first->font;
            row->x = first->x;
            std::copy(std::begin(first->captionColour), std::end(first->captionColour), row->captionColour);
            row->y = first->y + SESSION_ROW_STEP * int(e.sessionRows.size() + 1);
        }
        e.sessionRows.push_back(row);
    }
    return e.sessionRows[r - 1];
}
}  // namespace

int pollSessionList(Engine& e) {
    sessionEntry_t* clicked = nullptr;
    {
        std::lock_guard<criticalSection_t> hold(e.sessionLock);
        e.sessionListChanged = false;
        if (!e.sessionSentinel.next) e.sessionSentinel.next = &e.sessionSentinel;
        bool anyPrivate = false;
        size_t r = 0;
        for (sessionEntry_t* n = e.sessionSentinel.next; n != &e.sessionSentinel; n = n->next) {
            if (!n->valid) continue;
            const bool privateSession = (n->desc.flags & SESSION_FLAG_REQUIRE_PASSWORD) != 0;
            anyPrivate = anyPrivate || privateSession;
            bouton* row = sessionRow(e, r++);
            if (!row) break;
            row->setLabel(n->displayText);
            row->visible = true;
            if (row->clicked && !clicked) {
                row->clicked = false;
                clicked = n;
            }
        }
        // The join password box shows while a private game is listed; a click takes the clicked
        // session's own flag.
        e.privateGame = anyPrivate;
        if (clicked) {
            e.privateGame = (clicked->desc.flags & SESSION_FLAG_REQUIRE_PASSWORD) != 0;
            const char* password = size_t(boxJoinPassword) < e.inputBoxes.size() && e.inputBoxes[boxJoinPassword]
                                       ? e.inputBoxes[boxJoinPassword]->text()
                                       : "";
            joinListedSession(e, *clicked, password);
        }
    }
    return 0;
}
