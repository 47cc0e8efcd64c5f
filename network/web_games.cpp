// web_games.cpp - registering, joining, leaving and deleting games, and the favourite track.
#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

namespace {
// The methods that only report: 1 when the request failed, else 0 (the answer is not read).
int report(xml_layer_t& client, const keyValueText_t& kv, const char* method) {
    // Offline counts as success, and no URL is built or requested.
    if (client.offline) return 0;
    const bool answered = client.requestAndRead(client.buildUrl(kv.text(), method), [](const domElement_t&) {});
    return answered ? 0 : 1;
}
}  // namespace

// Returns the number the service answers with, or 0 when none could be read. Offline nothing is
// sent and the result is 1, so callers see a nonzero number as they would after a successful
// registration.
int xml_layer_t::set_server(const char* rules, account_t* account, const char* mapName, int mode, int maxPlayers,
                            int tournamentKey, int tournamentRound, const char* mapDigest, bool privateGame,
                            const char* weapons, bool thirdPerson, bool headshots, bool balance) {
    if (offline) return 1;
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2).add("LECOMMENT", mapName).add("MAX_PLAYERS", maxPlayers);
    // A mode outside MODE_CTF to MODE_TEAM is sent as MODE_NORMAL.
    kv.add("CFT", mode >= MODE_CTF && mode <= MODE_TEAM ? mode : MODE_NORMAL);
    kv.add("CLE_TOURNOIS", tournamentKey).add("ROUND", tournamentRound).add("MD5", mapDigest).add("DESC", rules);
    kv.add("PRIVEE", privateGame ? "1" : "0").add("ARMES", weapons);
    kv.add("THIRD", thirdPerson ? 1 : 0).add("GDMG", headshots ? 1 : 0).add("ANTILAG", balance ? 1 : 0);
    return numberOfAnswer(kv, "set_server");
}

int xml_layer_t::joinserver(int serverId, account_t* account) {
    if (offline) return 1;
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2).add("SERVERID", serverId);
    return numberOfAnswer(kv, "joinserver");
}

// A result of 0 covers a failed request, an answer without a root and a text that is not a number;
// only the missing root brings up the error box. The callback just notes it, and the box opens
// after requestAndRead has returned.
int xml_layer_t::numberOfAnswer(const keyValueText_t& kv, const char* method) {
    int number = 0;
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), method), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else number = readNumberAnswer(root);
    });
    if (noRoot) accessErrorBox();
    return number;
}

int xml_layer_t::quitter_server(int deaths, int frags, account_t* account, int participationId) {
    keyValueText_t kv = credentialsOf(account);
    int score = 0;
    if (account) {
        // The score is copied under the lock, which is released before the request, so a slow
        // connection does not hold up other users of the account. Without an account the score
        // sent is 0.
        std::lock_guard<criticalSection_t> hold(account->lock);
        score = account->score;
    }
    kv.add("LESCORE", score).add("LAPARTIE", participationId).add("KILLER", frags).add("KILLED", deaths);
    return report(*this, kv, "quitter_server");
}

int xml_layer_t::delete_server(int serverKey, account_t* account) {
    keyValueText_t kv = credentialsOf(account);
    kv.add("CLE_SERVEUR", serverKey);
    return report(*this, kv, "delete_server");
}

// Only the service is told; the account's own trackId is not changed here.
int xml_layer_t::set_mp3(int trackId, account_t* account) {
    keyValueText_t kv = credentialsOf(account);
    kv.add("IDMP3", trackId);
    return report(*this, kv, "set_mp3");
}
