// game_seams.h - calls of the session, the receivers and the damage code into code that has not landed
// yet; each has the least body in engine_seams.cpp.
#pragma once

#include <cstdint>
#include <functional>

#include "core/math3d.h"
#include "network/game_messages.h"

class Aplayer;
class Engine;
class snSound;

// A sound slot played without position, and the sample of a slot (null while no sound is loaded).
void playSoundSlot(int slot);
snSound* soundOfSlot(int slot);
// The head-up display's breathing slot: its volume (0..100, its playing voice's too), whether its own
// voice still plays, and that voice started again.
void setSoundSlotVolume(int slot, double volume);
bool soundSlotPlaying(int slot);
void replaySoundSlot(int slot);

// The smoke a remote player gives off when its state says it died.
void emitPlayerSmoke(Aplayer& player);
// A projectile of another player: systemType 0 grenade, 1 missile, 2 smoke grenade, 3 laser mine.
void addRemoteProjectile(int systemType, const vec3_t& start, const vec3_t& direction, uint32_t owner);

// The account record: its name (null without a record), its tournament side, its outfit and score.
const char* accountName(const Engine& e);
int accountCamp(const Engine& e);
void setAccountOutfit(Engine& e, int outfit);
void addAccountScore(Engine& e, int delta);

// The web service: registering a hosted game, joining a registered one, and the report threads.
void registerHostedGame(Engine& e);
void joinRegisteredGame(Engine& e);
void startKillReport(Engine& e, int32_t shooterAccountId, int32_t shooterParticipation, bool headshot);
void startGradeThread(Engine& e);

