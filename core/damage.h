// damage.h - the damage and death receivers: health, the local death, frags and the kill feed.
#pragma once

#include <cstdint>

#include "network/game_messages.h"

class Engine;

// sender: the shooter's id.
void onNetDamage(Engine& e, uint32_t sender, const netDamage_t& record);
// sender: the victim's id.
void onNetDeath(Engine& e, uint32_t sender, const netDeath_t& record);
