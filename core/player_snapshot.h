// player_snapshot.h - the received states and shot events of a remote player, queued for its update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "network/game_messages.h"

// One received state of a remote player, as the player-state receiver decodes it.
struct playerSnapshot_t {
    uint32_t tick = 0;
    float position[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};  // [0] always 0; [1] and [2] the player's angles[1] and [2]
    double headPitch = 0;
    int frameA = 0;
    int sequenceA = 0;
    int frameB = 0;
    int sequenceB = 0;
    uint8_t crouching = 0;
    uint8_t airborne = 0;  // not on the ground
    uint8_t stateBit3 = 0;
    uint8_t running = 0;
    uint8_t dead = 0;
    int moveDirection = 1;  // +1 forward, -1 backward
};

// Oldest entries are dropped beyond these counts, so that a peer cannot grow the queues without end
// (at one state every 100 ms, several seconds of states).
constexpr size_t SNAPSHOT_QUEUE_MAX = 64;
constexpr size_t SHOT_EVENT_QUEUE_MAX = 64;

struct remotePlayerQueues_t {
    std::deque<playerSnapshot_t> snapshots;  // oldest first
    std::deque<netImpact_t> shotEvents;      // oldest first, replayed when their tick comes
    bool keepDead = true;                    // dead until a pair of states goes from dead to alive
};
