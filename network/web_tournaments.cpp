// web_tournaments.cpp - the tournament list and one round's teams.
#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

// Fetches the tournament list and the teams of one round in the same way: credentials and
// parameters go into one request, and a callback reads the answer. The callback only notes a
// missing root; the box follows once busy is released. Both methods return 0 on success and
// failure alike.
int xml_layer_t::get_tournois(account_t* account, std::vector<tournament_t>* list) {
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2);
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), "get_tournois"), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else if (list) readTournamentAnswer(root, *list);
    });
    if (noRoot) accessErrorBox();
    return 0;
}

int xml_layer_t::info_tournois(account_t* account, std::vector<team_t>* teams, int round, int tournamentId) {
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2).add("ROUND", round).add("CLE_TOURNOIS", tournamentId);
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), "info_tournois"), [&](const domElement_t& root) {
        // The root is tested first, so a missing one is reported even when teams or account is
        // null.
        if (root.isNull()) noRoot = true;
        else if (teams && account) readTeamsAnswer(root, *account, *teams);
    });
    if (noRoot) accessErrorBox();
    return 0;
}
