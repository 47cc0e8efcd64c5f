// receivers.h - the receivers of the network's game messages: chat, player state, impact, projectile,
// kick, score and radio. Each takes playersLock and releases it on every return.
#pragma once

#include <cstdint>
#include <string_view>

#include "network/game_messages.h"

class Engine;

void onNetChat(Engine& e, std::string_view text, uint32_t sender, const char* senderName);
void onNetPlayerState(Engine& e, const netPlayerState_t& record, uint32_t sender);
void onNetImpact(Engine& e, uint32_t sender, const netImpact_t& record);
void onNetProjectile(Engine& e, const netProjectile_t& record, uint32_t sender);
void onNetKick(Engine& e, const netKick_t& record);
void onNetScore(Engine& e, uint32_t sender, const netScore_t& record);
void onNetRadio(Engine& e, uint32_t sender, const netRadio_t& record);

// The projectile system type of a projectile record's kind: 1 grenade 0, 2 missile 1, 3 smoke 2,
// any other the laser mine 3.
int projectileSystemType(int32_t recordKind);
