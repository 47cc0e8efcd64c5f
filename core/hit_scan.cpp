// hit_scan.cpp - Engine::hitScan: the nearest visible player a shot meets before the wall, its damage,
// the friendly-fire rule and the messages and effects of the hit.
#include "core/hit_scan.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/effects.h"
#include "core/random.h"

// Finds the player a shot strikes and sends out the result. hitScan starts with the wall's
// horizontal distance, lets each eligible player shorten it, then applies the team rule and
// shotDamage to the nearest. It returns the index of whoever is hit, which is localIndex when the
// damage turns back on the shooter, or -1. The player scan and its messages run under playersLock,
// and teamHit stays set for the damage code.
bool teamHit = false;

namespace {
constexpr float PRETEST_RADIUS = 40;

float horizontalDistance(const vec3_t& a, const vec3_t& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool boneNamed(const std::vector<const studioBone_t*>& bones, const char* name) {
    for (const studioBone_t* b : bones)
        if (std::strcmp(b->name, name) == 0) return true;
    return false;
}
}  // namespace

int shotDamage(const Model_MDL& weapon, float distance, bool headshot) {
    if (headshot) return HEADSHOT_DAMAGE;
    const float s = weapon.falloffStart * 40.0f, e = weapon.falloffEnd * 40.0f;
    // Returning here keeps a zero or negative e - s out of the division below.
    if (e <= s) return distance <= s ? weapon.damageMax : weapon.damageMin;
    const float d = std::fmin(std::fmax(distance, s), e);
    // With a fall-off from 10 to 20 and damage from 10 to 30, distance 500 lies a quarter of the
    // way from 400 to 800, giving 10 + 20 x 0.75 = 25.
    return int(std::floor(weapon.damageMin + (weapon.damageMax - weapon.damageMin) * (1.0f - (d - s) / (e - s))));
}

int Engine::hitScan(const vec3_t& start, const vec3_t& end, const vec3_t& mapHit) {
    float best = horizontalDistance(start, mapHit);
    vec3_t direction = end - start;
    vec3Normalize(direction);

    std::lock_guard<criticalSection_t> lock(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return -1;
    int winner = -1;
    bool headshot = false;
    const int count = std::min(playerCount.load(), int(players.size()));
    for (int i = 0; i < count; ++i) {
        Aplayer* p = players[size_t(i)];
        if (!p || !p->ready || i == localIndex || !p->visible) continue;
        const float* spine = p->bodyModel.spinePosition;
        // The spine is an offset from the player's position; a player too far from the ray skips
        // the hit-box trace.
        if (!isNearRay(p->position + vec3_t(spine[0], spine[1], spine[2]), start, direction, PRETEST_RADIUS))
            continue;
        const std::vector<const studioBone_t*> bones = p->bodyModel.traceHitBoxes(start, direction);
        if (bones.empty()) continue;
        // A shot that crosses nothing but the left hand does not count as a hit.
        if (bones.size() == 1 && std::strcmp(bones[0]->name, "Bip01 L Hand") == 0) continue;
        const float* h = p->bodyModel.hitPoint;
        const float d = horizontalDistance(start, vec3_t(h[0], h[1], h[2]));
        if (d < best) {
            best = d;
            winner = i;
            // Set again for each nearer player, so a head hit on someone farther away does not
            // carry over.
            headshot = boneNamed(bones, "Bip01 Head");
        }
    }
    if (winner < 0) return -1;

    Aplayer& victim = *players[size_t(winner)];
    int damage = shotDamage(me->weaponModel, best, headshot);
    const bool sameTeam = victim.team == me->team;
    teamHit = damageMode == DAMAGE_NORMAL && sameTeam;
    if (sameTeam && damageMode != DAMAGE_NORMAL) {
        if (damageMode == DAMAGE_SELF) {
            std::memcpy(me->bodyModel.hitPoint, victim.bodyModel.hitPoint, sizeof me->bodyModel.hitPoint);
            sendDamage(me->dpnid, vec3_t(), damage, me->deaths);
            emitPlayerBlood(*me);
            return localIndex;
        }
        return -1;  // the team-mate absorbs the shot
    }
    // A dead player still gets the message, particles and sound, but with zero damage.
    if (victim.dead) damage = 0;
    sendDamage(victim.dpnid, vec3_t(), damage, victim.deaths);
    const float* h = victim.bodyModel.hitPoint;
    const vec3_t hitPoint(h[0], h[1], h[2]);
    addHitParticles(victim, hitPoint);
    playSoundSlotAt(63 + int(float(gameRand()) / GAME_RAND_MAX * 3.0f), hitPoint);
    return winner;
}
