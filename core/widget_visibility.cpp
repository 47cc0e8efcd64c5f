// widget_visibility.cpp - the screens that show each menu text panel and input box.
#include "core/widget_visibility.h"

#include <initializer_list>

namespace {
// Compares one by one and stops at the first match; an empty list gives false. The braced lists at
// the calls live until the call's full expression ends, so nothing is kept between calls.
bool among(int screen, std::initializer_list<int> screens) {
    for (int s : screens)
        if (s == screen) return true;
    return false;
}
}  // namespace

// The answer depends on the arguments alone, and each panel is judged by itself, so several can
// show at once: screen 2 has panels 0, 3 and 15, screen 51 has 0, 2 and 12. A new screen must be
// added to the case of each panel it needs, or it shows none.
bool textPanelShownOn(int index, int screen, bool tournamentListEmpty) {
    switch (index) {
    case 0: return among(screen, {1100, 0, 2, 51, 64, 110, 151, 444, 555, 990, 2565});
    // Close to the list of panel 0 but not the same: it leaves out 2, 110 and 151 and adds 62.
    case 2: return among(screen, {1100, 0, 51, 62, 64, 444, 555, 990, 2565});
    case 3: return screen == 2;
    case 4: return screen == 110;
    case 5: case 6: case 7: case 8: case 9: case 17: return screen == 151;
    // The flag counts for screen 351 only; on the other five screens this panel shows whether the
    // list is empty or not.
    case 12: return among(screen, {51, 62, 63, 64, 2052}) || (screen == 351 && tournamentListEmpty);
    case 15: return screen == 2;
    case 16: return screen == 0;
    default: return false;  // 1, 10, 11, 13, 14 and anything past the table: never
    }
}

// Boxes come in groups, one screen to a group, so a box index belongs to a single screen here.
// privateGame matters only to the join password box.
bool inputBoxShownOn(int index, int screen, bool privateGame) {
    switch (index) {
    case 0: case 1: return screen == 444;
    case 2: case 3: case 4: return screen == 555;
    case 5: case 6: return screen == 151;
    case 7: case 8: return screen == 990;
    // Both conditions are needed: on screen 110 with a game that is not private, no input box
    // shows at all.
    case BOX_JOIN_PASSWORD: return screen == 110 && privateGame;
    // BOX_CHAT_MESSAGE (9) ends up here too, so it is false on each screen, as are negative
    // indices and those above 10.
    default: return false;
    }
}
