// game_events.h - the game-event and flag-sync receivers (session dispatch thread).
#pragma once

#include <cstdint>

#include "network/game_messages.h"

class Engine;

// sender: the id of the player whose connection carried the record.
void onNetGameEvent(Engine& e, uint32_t sender, const netGameEvent_t& record);
// Handed only the records of the session's host.
void onNetFlagSync(Engine& e, const netFlagSync_t& record);
