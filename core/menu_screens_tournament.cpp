// menu_screens_tournament.cpp - the tournaments: their list one at a time, a tournament's teams, and the
// way to its game list.
#include <GL/gl.h>

#include "core/frame_limiter.h"
#include "core/menu_screen.h"

// Leads the player from the fetched tournament list to one tournament's teams and on to the game
// list. Each handler does one frame's work and picks the next by writing screenState: the fetch
// leads to 351, the teams button to 352, a good answer to 353. The handlers share tournamentIndex,
// which the fetch sets to 0 and the list screen moves.
void Engine::screenFetchTournaments() {
    tournaments.clear();
    tournamentIndex = 0;
    screenState = webClient.get_tournois(account, &tournaments) != 0 ? 1 : 351;
}

void Engine::screenTournamentList() {
    if (menuClicked(*this, btnTournamentBack)) {
        screenState = 0;
        return;
    }
    const float w = float(clientWidth), h = float(clientHeight);
    if (tournamentIndex >= 0 && size_t(tournamentIndex) < tournaments.size()) {
        const tournament_t& t = tournaments[size_t(tournamentIndex)];
        glEnable(GL_BLEND);
        const char* labels[] = {"Numero :", "Round :", "Map:", "Description:", "Duree:"};
        const std::string values[] = {formatText("#%i", t.id), formatText("%i", t.round), t.map, t.desc,
                                      formatText("%d min %d sec", t.timeout / 60, t.timeout % 60)};
        for (int i = 0; i < 5; ++i) {
            printAt(0, 0, 0.5f, 1, 50, h / 2 - 30 * i, labels[i]);
            printAt(0, 1, 0.5f, 0, w / 4 + 100, h / 2 - 30 * i, values[i].c_str());
        }
        // Copied before the paging buttons are read, so after a click these fields follow on the
        // next frame.
        tournamentKey = t.id;
        tournamentRound = t.round;
        modeCtf = modeDuel = modeSniper = modeTeam = false;
        damageMode = DAMAGE_FRIENDLY;
    }
    // Signed on purpose: with an empty list count - 1 is -1 and the next button cannot move the
    // index.
    const int count = int(tournaments.size());
    if (menuClicked(*this, btnTournamentNext) && tournamentIndex < count - 1) ++tournamentIndex;
    if (menuClicked(*this, btnTournamentPrev) && tournamentIndex > 0) --tournamentIndex;
    if (count == 0) setPanelText(*this, pnlStatus, "pas de tournois programme*allez sur le site de BV*pour vous inscrire");
    if (menuClicked(*this, btnTournamentTeams) && count > 0) screenState = 352;
}

void Engine::screenFetchTeams() {
    tournamentTeams.clear();
    // The cast turns a negative index into a huge one, so this single comparison refuses both
    // ends.
    const bool listed = size_t(tournamentIndex) < tournaments.size();
    const int round = listed ? tournaments[size_t(tournamentIndex)].round : 0;
    const int id = listed ? tournaments[size_t(tournamentIndex)].id : 0;
    // When nothing is listed the web client is not asked, and the player returns to the list as
    // after a failed request.
    screenState = listed && webClient.info_tournois(account, &tournamentTeams, round, id) == 0 ? 353 : 351;
}

void Engine::screenTeams() {
    glEnable(GL_BLEND);
    const float h = float(clientHeight);
    for (size_t t = 0; t < tournamentTeams.size(); ++t) {
        const float x = 50 + 350.0f * float(t);
        printAt(0, 1, 0, 1, x, h / 2 + 30, tournamentTeams[t].name);
        for (size_t m = 0; m < tournamentTeams[t].members.size(); ++m)
            printAt(0, 1, 1, 0, x, h / 2 - 30 * float(m), tournamentTeams[t].members[m].name);
    }
    if (menuClicked(*this, btnTournamentPlay)) screenState = 1;
    if (menuClicked(*this, btnTeamsBack)) screenState = 351;
}
