// menu_rules.cpp - the menus' rules that need no window.
#include "core/menu_rules.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/menu_widgets.h"
#include "network/session_records.h"

namespace {
// Decides what the menus show and accept from plain values alone. modeOfFlags reduces the four
// flags to one mode, and buttonShownOn combines that mode with the screen number, using the same
// choice rules that damageModeFor consults for friendly fire. The account form and server address
// checks stand apart and report through error bits or a false return.
bool among(int screen, std::initializer_list<int> screens) {
    for (int s : screens)
        if (s == screen) return true;
    return false;
}
}  // namespace

gameMode_t modeOfFlags(bool ctf, bool duel, bool sniper, bool team) {
    // The order settles conflicts: with ctf and sniper both set, the result is MODE_CTF.
    if (ctf) return MODE_CTF;
    if (duel) return MODE_DUEL;
    if (sniper) return MODE_SNIPER;
    if (team) return MODE_TEAM;
    return MODE_NORMAL;
}

gameMode_t nextMode(gameMode_t mode) {
    switch (mode) {
    case MODE_NORMAL: return MODE_TEAM;
    case MODE_TEAM: return MODE_CTF;
    case MODE_CTF: return MODE_SNIPER;
    case MODE_SNIPER: return MODE_DUEL;
    // MODE_DUEL wraps round to MODE_NORMAL here, which closes the cycle.
    default: return MODE_NORMAL;
    }
}

bool headshotChoiceShown(gameMode_t mode) { return mode == MODE_DUEL || mode == MODE_SNIPER; }

bool friendlyChoiceShown(gameMode_t mode) { return mode == MODE_CTF || mode == MODE_DUEL || mode == MODE_SNIPER; }

int damageModeFor(gameMode_t mode, bool friendlyChecked) {
    // Team mode is friendly whatever the box says. In MODE_NORMAL the box is not shown, so a tick
    // left from another mode is ignored.
    const bool friendly = mode == MODE_TEAM || (friendlyChoiceShown(mode) && friendlyChecked);
    return friendly ? DAMAGE_FRIENDLY : DAMAGE_NORMAL;
}

int stepMaxPlayers(int maxPlayers, int step) {
    // Zero stands for no limit and sits at the bottom of the scale: stepping up from 0 gives 2,
    // stepping down from 2 gives 0, and 10 is the top.
    if (step > 0 && maxPlayers < 10) return maxPlayers + 2;
    if (step < 0 && maxPlayers != 0) return maxPlayers - 2;
    return maxPlayers;
}

std::string maxPlayersText(int maxPlayers) {
    // The escape is the single Latin-1 byte for an accented e.
    return maxPlayers == 0 ? std::string("illimit\xe9") : std::to_string(maxPlayers);
}

bool buttonShownOn(int index, const menuView_t& v) {
    const int s = v.screen;
    const bool create = s == 151;
    const gameMode_t mode = modeOfFlags(v.ctf, v.duel, v.sniper, v.team);
    switch (index) {
    case btnInternet: case btnLogin: case btnLan: return s == 1100;
    case btnPlay: return s == 0 && v.validatedAccount;
    case btnQuit: return among(s, {1100, 0, 2565});
    case btnCreate: case btnListBack: case btnListUp: case btnListDown: case btnRefresh: return s == 2;
    case btnPlayersMore: case btnPlayersLess: case btnLaunchGame: case btnCreateBack: case mapBox:
    case optThirdPerson: case optAutoBalance:
        return create;
    case btnHostStart: case btnHostBack: return s == 51;
    case btnSearchBack: return s == 110;
    case btnJoinStart: case btnJoinBack: return s == 64;
    // mode holds one value, so exactly one of the five mode buttons shows on the creation screen.
    case btnModeCtf: return create && mode == MODE_CTF;
    case btnModeDuel: return create && mode == MODE_DUEL;
    case btnModeFfa: return create && mode == MODE_NORMAL;
    case btnModeSniper: return create && mode == MODE_SNIPER;
    case btnModeTeam: return create && mode == MODE_TEAM;
    case optHeadshots: return create && headshotChoiceShown(mode);
    case optFriendly: return create && friendlyChoiceShown(mode);
    case btnBack: return among(s, {1100, 444, 555, 990, 2052, 4});
    case btnTournaments: return s == 0;
    case btnTournamentBack: return s == 351;
    // With three tournaments, next shows at index 0 and 1, and the previous button at 1 and 2.
    case btnTournamentNext: return s == 351 && v.tournamentIndex < v.tournamentCount - 1;
    case btnTournamentPrev: return s == 351 && v.tournamentIndex > 0;
    case btnTournamentTeams: return s == 351 && v.tournamentCount > 0;
    case btnTournamentPlay: case btnTeamsBack: return s == 353;
    case btnOperatorOn: return s == 0 && v.operatorAccount && !v.operatorMode;
    case btnOperatorOff: return s == 0 && v.operatorAccount && v.operatorMode;
    case btnMapPicture: return s == 2 || create;
    case btnConfirm: return among(s, {444, 2565});
    case btnCreateAccount: return s == 555;
    case btnLanJoin: case btnLanCreate: return s == 990;
    case btnLogout: return s == 0;
    default: return false;  // never shown, or shown by the session search (btnWaiting)
    }
}

unsigned accountFormErrors(const char* pseudo, const char* password, const char* email) {
    // Errors add up, so one call reports every bad field; zero means the form is accepted.
    unsigned errors = 0;
    if (!pseudo || pseudo[0] == '\0') errors |= FORM_PSEUDO_SHORT;
    if (!password || std::strlen(password) <= 4) errors |= FORM_PASSWORD_SHORT;
    // The search starts at the second character, so a leading @ alone does not count. Testing for
    // an empty string first keeps email + 1 within the text.
    const bool atAfterStart = email && email[0] != '\0' && std::strchr(email + 1, '@') != nullptr;
    if (!email || std::strlen(email) < 11 || !atAfterStart) errors |= FORM_EMAIL_BAD;
    return errors;
}

bool parseServerAddress(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    // Port 0 with a true return tells the caller that the text named no port. A refused text also
    // leaves 0 here, with host unchanged.
    port = 0;
    if (colon == std::string::npos) {
        host = text;
        return true;
    }
    const std::string digits = text.substr(colon + 1);
    // strtol would accept a sign or leading spaces, so only one to five plain digits get through.
    // 70000 passes this test and is refused by the range check below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < 1 || value > 65535) return false;
    host = text.substr(0, colon);
    port = uint16_t(value);
    return true;
}
