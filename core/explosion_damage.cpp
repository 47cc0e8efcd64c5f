// explosion_damage.cpp - this frame's explosions on the players: the local player's sound and shake, and
// the damage the thrower's machine works out for everyone the blast reaches.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/aplayer.h"
#include "core/damage.h"
#include "core/engine.h"
#include "core/hit_scan.h"
#include "core/sound_loading.h"
#include "core/effects.h"
#include "map/trace_ray.h"
#include "map/world.h"

// Turns the frame's explosions into sound, shake and damage, all under playersLock. The local
// player hears every blast, but damage is worked out only for blasts this machine's player owns.
// That player's health is changed directly, while other players are sent the damage in a message.
// The falloff function gives the amount from the distance.
float explosionDamage(float distance, float falloffStart, float falloffEnd, float damageMin, float damageMax) {
    const float s = falloffStart * 40, span = (falloffEnd - falloffStart) * 40;
    const float beyond = std::max(0.0f, distance - s);
    // With start 2, end 6 and damage 0 to 100, full damage holds up to 80 units, 160 units gives
    // 50, and 240 or more gives the minimum. An empty span makes a sharp step at the start.
    const float f = span > 0 ? std::max(0.0f, 1 - beyond / span) : (beyond > 0 ? 0.0f : 1.0f);
    return damageMin + (damageMax - damageMin) * f;
}

void Engine::applyExplosions() {
    std::lock_guard<criticalSection_t> lock(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    // Points and owners are paired by index; an entry without a partner is ignored.
    const size_t points = std::min(explosionPoints.size(), explosionOwners.size());
    for (size_t k = 0; k < points; ++k)
        if (explosionOwners[k] == localDpnid) blastParkedVehicles(explosionPoints[k]);
    const int count = std::min(playerCount.load(), int(players.size()));
    for (int i = 0; i < count; ++i) {
        Aplayer* p = players[size_t(i)];
        if (!p || !p->ready) continue;
        for (size_t k = 0; k < points; ++k) {
            const vec3_t& point = explosionPoints[k];
            if (p == me) {
                playSoundSlotAt(25, point);
                if (vec3Length(point - p->position) < 900) shakeTime = 1;
            }
            if (!inGame() || explosionOwners[k] != localDpnid) continue;
            world.collectLeafFaces(point);
            const rayHit_t wall = world.traceLine(p->position, point - p->position);
            const float d = vec3Length(p->position - point);
            // A wall shields only when it is nearer than the blast and between 2 and SHOT_RANGE
            // away: for a blast at 100, a wall at 60 blocks it and one at 1 does not.
            const bool reaches = !wall.hit || !(wall.distance > 2 && wall.distance <= SHOT_RANGE) || d < wall.distance;
            if (!reaches) continue;
            const float damage = explosionDamage(d, explosionFalloffStart, explosionFalloffEnd, explosionDamageMin,
                                                 explosionDamageMax);
            if (!(damage > 0)) continue;
            if (p == me) {
                // A dead player takes no more blast: it would die again, and tell everyone so.
                if (me->dead) continue;
                addDamageIndicator(damageIndicatorAngle(p->position, point));
                me->health = int(float(me->health) - damage);
                // Health of 1 already counts as dead.
                if (me->health <= 1) {
                    vec3_t away = point - p->position;
                    vec3Normalize(away);
                    // The vector points from player to blast, so the negative factor throws the
                    // body away from it, at speed 20 for damage 100.
                    me->velocity = away * (-damage * 0.2f);
                    sendDeath(localDpnid, 0);
                    onLocalPlayerKilled();
                } else if (damage > 20) {
                    playSoundSlotAt(29, p->position);
                }
            } else if (p->team != me->team || damageMode == DAMAGE_NORMAL) {
                sendDamage(p->dpnid, point, int(std::floor(damage)), p->deaths);
                emitPlayerBlood(*p);
            }
        }
    }
}
