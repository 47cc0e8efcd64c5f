// widget_visibility.h - which menu text panels and input boxes each screen shows.
#pragma once

// Indices of the input boxes the overlay treats apart.
constexpr int BOX_CHAT_MESSAGE = 9;
constexpr int BOX_JOIN_PASSWORD = 10;

// Whether text panel `index` shows on `screen` (menus only); tournamentListEmpty lets the status
// panel show on the tournament list.
bool textPanelShownOn(int index, int screen, bool tournamentListEmpty);
// Whether input box `index` shows on `screen` (menus only; the chat message box is the game's
// and the lobby chat box is drawn by its screens).
bool inputBoxShownOn(int index, int screen, bool privateGame);
