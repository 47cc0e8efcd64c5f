// engine_web_service.h - the game's calls into the account and the web service (defined in
// engine_web_service.cpp).
#pragma once

#include <cstdint>

class Engine;

// The account record: its name (null without a record), its tournament side, its outfit and score,
// and its id for the messages.
const char* accountName(const Engine& e);
int accountCamp(const Engine& e);
void setAccountOutfit(Engine& e, int outfit);
void addAccountScore(Engine& e, int delta);
int32_t localAccountId();

// The web service: registering a hosted game, joining a registered one, and the report threads.
void registerHostedGame(Engine& e);
void joinRegisteredGame(Engine& e);
void startKillReport(Engine& e, int32_t shooterAccountId, int32_t shooterParticipation, bool headshot);
void startGradeThread(Engine& e);
