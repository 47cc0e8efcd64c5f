// damage.h - the damage and death receivers: health, the local death, frags and the kill feed.
#pragma once

#include <cstdint>

#include "network/game_messages.h"

class Engine;

// The angle of a hit-direction indicator: the horizontal direction from the victim to the shot's or
// blast's source, acos of its x, negative when its y is; 0 when the source stands straight above,
// below or at the victim.
float damageIndicatorAngle(const vec3_t& victim, const vec3_t& source);

// sender: the shooter's id.
void onNetDamage(Engine& e, uint32_t sender, const netDamage_t& record);
// sender: the victim's id.
void onNetDeath(Engine& e, uint32_t sender, const netDeath_t& record);
