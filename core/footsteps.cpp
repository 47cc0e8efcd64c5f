// footsteps.cpp - the footstep sounds of every running player, alternating left and right.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/random.h"
#include "platform/clock.h"

// Goes through the running players under playersLock and plays a step for each whose period has
// passed since its last one. The local player's period comes from its pace, the others' from the
// interval they sent.
void Engine::playFootsteps() {
    std::lock_guard<criticalSection_t> lock(playersLock);
    const uint32_t now = tickCount();
    const int count = std::min(playerCount.load(), int(players.size()));
    for (int i = 0; i < count; ++i) {
        Aplayer* p = players[size_t(i)];
        if (!p || !p->running) continue;
        float period = float(p->footstepInterval);  // as received; none yet: no steps
        if (i != localIndex && p->footstepInterval <= 0) continue;
        if (i == localIndex) {
            const float pace = p->weaponModel.speed * (p->sprinting ? 1 + 0.75f * p->sprintFactor : 1.0f);
            if (!(pace > 0)) continue;  // no pace, no steps
            // A pace of 4 gives a step every 300 ms; sprinting shortens it.
            period = 1200 / pace;
        }
        if (!(float(now - p->lastFootstepTick) > period)) continue;
        // Gives 0 to 2, and 3 at the very top of the range, which falls to slot 32.
        const int r = int(3.0f * float(gameRand()) / GAME_RAND_MAX);
        p->footstepSide = !p->footstepSide;
        // The foot lies 17 units to either side, at right angles to the heading.
        const float across = (-p->angles[1] - 90) * DEG2RAD, side = p->footstepSide ? 17.0f : -17.0f;
        const vec3_t at = p->position + vec3_t(std::cos(across) * side, std::sin(across) * side, -30);
        playSoundSlotAt(r == 0 ? 30 : r == 1 ? 31 : 32, at);
        p->lastFootstepTick = now;
    }
}
