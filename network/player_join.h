// player_join.h - a player's record made when it enters the session and removed when it leaves.
#pragma once

#include <cstdint>

class Engine;

// Both run with playersLock held by the handler, which keeps playerCount equal to the array's count.
// True when a record was appended.
bool onCreatePlayer(Engine& e, const char* name, uint32_t dpnid);
// True when a record was removed.
bool onDestroyPlayer(Engine& e, const char* name, uint32_t dpnid);
