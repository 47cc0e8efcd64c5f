// engine_web_service.cpp - the game's calls into the account and the web service: the account's
// name, camp, outfit and score for the session and the receivers, the hosted game's
// registration, joining a registered game, and the kill and grade reports.
#include <cstdio>
#include <mutex>

#include "core/engine.h"
#include "network/engine_web_service.h"
#include "graphics/input_box.h"

namespace {
constexpr size_t BOX_GAME_RULES = 6;  // the create-game screen's rules box

int modeNumber(const Engine& e) {
    if (e.modeCtf) return MODE_CTF;
    if (e.modeDuel) return MODE_DUEL;
    if (e.modeSniper) return MODE_SNIPER;
    if (e.modeTeam) return MODE_TEAM;
    return MODE_NORMAL;
}
}  // namespace

const char* accountName(const Engine& e) {
    if (!e.account) return nullptr;
    // A copy per thread: the login may replace the name while the session reads it.
    thread_local char name[sizeof e.account->name];
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    copyField(name, e.account->name);
    return name;
}

int accountCamp(const Engine& e) {
    if (!e.account) return 0;
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    return e.account->camp;
}

void setAccountOutfit(Engine& e, int outfit) {
    if (!e.account) return;
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    e.account->outfit = outfit;
}

void addAccountScore(Engine& e, int delta) {
    if (!e.account) return;
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    e.account->score += delta;
}

int32_t localAccountId() {
    if (!engine || !engine->account) return 0;
    std::lock_guard<criticalSection_t> hold(engine->account->lock);
    return engine->account->id;
}

// Without an account record (an Engine that init did not set up) nothing goes to the web service.
void registerHostedGame(Engine& e) {
    if (!e.account) return;
    char rules[500] = {};
    if (e.inputBoxes.size() > BOX_GAME_RULES && e.inputBoxes[BOX_GAME_RULES])
        std::snprintf(rules, sizeof rules, "%s", e.inputBoxes[BOX_GAME_RULES]->text());
    e.serverKey = e.webClient.set_server(rules, e.account, e.mapName, modeNumber(e), e.maxPlayers, e.tournamentKey,
                                         e.tournamentRound, e.mapDigest, e.privateGame, e.weaponAvailability,
                                         e.thirdPersonAllowed, e.headshotOnly, e.autoBalance);
}

void joinRegisteredGame(Engine& e) {
    if (e.account) e.participationId = e.webClient.joinserver(e.serverKey, e.account);
}

void startKillReport(Engine& e, int32_t shooterAccountId, int32_t shooterParticipation, bool headshot) {
    if (e.account)
        startKillReport(&e.webClient, e.account, shooterAccountId, e.participationId, shooterParticipation, headshot);
}

void startGradeThread(Engine& e) {
    if (e.account) startGradeThread(&e.webClient, e.account);
}
