// menu_rules.h - the menus' rules that need no window: which button each screen shows, the create-game
// options per mode, the mode cycle, the players' limit, the account form and the LAN address.
#pragma once

#include <cstdint>
#include <string>

#include "network/xml_layer.h"  // the game modes MODE_*

// A game mode: one of MODE_NORMAL (free-for-all) to MODE_TEAM.
using gameMode_t = int;

// The mode of the four flags, tested in the order CTF, duel, sniper, team.
gameMode_t modeOfFlags(bool ctf, bool duel, bool sniper, bool team);
// The create screen's cycle: free-for-all, team, capture the flag, sniper, duel, free-for-all.
gameMode_t nextMode(gameMode_t mode);
// Headshots only is offered in duel and sniper modes.
bool headshotChoiceShown(gameMode_t mode);
// The friendly-fire box is offered in capture the flag, duel and sniper modes.
bool friendlyChoiceShown(gameMode_t mode);
// DAMAGE_FRIENDLY (1) when friendly fire holds: the box where it is offered, always in team mode,
// never in free-for-all; else DAMAGE_NORMAL (0).
int damageModeFor(gameMode_t mode, bool friendlyChecked);
// The players' limit after a step of +2 (up to 10) or -2 (down to 0, which means no limit).
int stepMaxPlayers(int maxPlayers, int step);
// "%i", or "illimité" for 0.
std::string maxPlayersText(int maxPlayers);

// What the buttons' visibility depends on besides the screen.
struct menuView_t {
    int screen = 0;
    bool ctf = false, duel = false, sniper = false, team = false;
    bool validatedAccount = false;
    bool operatorAccount = false, operatorMode = false;
    int tournamentIndex = 0, tournamentCount = 0;
};
// Whether button `index` shows (the session rows are shown by the session search alone).
bool buttonShownOn(int index, const menuView_t& view);

// The account form's checks: the pseudo not empty, the password longer than 4 characters, the e-mail
// of 11 characters at least with an at sign after its first character.
enum : unsigned { FORM_PSEUDO_SHORT = 1, FORM_PASSWORD_SHORT = 2, FORM_EMAIL_BAD = 4 };
unsigned accountFormErrors(const char* pseudo, const char* password, const char* email);

// The LAN screen's server address: empty (the local network), a host name or an address, with an
// optional ":port" (1 to 65535). False for a port that is not such a number.
bool parseServerAddress(const std::string& text, std::string& host, uint16_t& port);
