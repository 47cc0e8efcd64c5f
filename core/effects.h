// effects.h - the game's calls that add to the effect managers: blood, smoke, marks, impact bursts,
// muzzle flashes, projectiles, and the player's own particle manager (defined in effects.cpp).
#pragma once

#include <cstdint>
#include <functional>

#include "core/math3d.h"

class Aplayer;

// Projectile kinds of the projectile message.
enum { PROJECTILE_C4 = 0, PROJECTILE_GRENADE = 1, PROJECTILE_PLASMA = 2, PROJECTILE_SMOKE = 3 };

// Effects of a shot.
void emitPlayerBlood(Aplayer& victim);
void addBloodSplats(const vec3_t& at, const vec3_t& direction);
void addShotMark(const vec3_t& point, const vec3_t& normal);
void addImpactBurst(const vec3_t& point);
void addWorldMuzzleFlash(const vec3_t& muzzle);
void addViewMuzzleFlash(Aplayer& shooter);
void addHitParticles(Aplayer& victim, const vec3_t& hitPoint);
// Effects of a remote player's replayed shot: a mark of a kind (0 the map, 1 a player, 20 the short
// mark along the shot) and size, debris and a spark with their velocities, into the world's managers.
void addMarkOfKind(int kind, float size, const vec3_t& point, const vec3_t& normal);
void addBoomParticles(const vec3_t& point, const vec3_t& velocity);
void addBurstParticles(const vec3_t& point, const vec3_t& velocity);
// The smoke a remote player gives off when its state says it died.
void emitPlayerSmoke(Aplayer& player);

// A projectile the local player throws, fires or lays, for the projectile manager.
struct projectileLaunch_t {
    int kind = 0;        // PROJECTILE_*
    vec3_t start;
    vec3_t direction;    // aim direction, or the laser mine's span
    uint32_t owner = 0;  // the thrower's id
};
void launchProjectile(const projectileLaunch_t& launch);
// Called with every launch while set (tests watch the hand-over with it).
extern std::function<void(const projectileLaunch_t&)> projectileLaunchWatcher;
// A projectile of another player: systemType 0 grenade, 1 missile, 2 smoke grenade, 3 laser mine.
void addRemoteProjectile(int systemType, const vec3_t& start, const vec3_t& direction, uint32_t owner);

// The player's vehicle and particle manager, released with the player.
void destroyVehicleAndParticles(Aplayer& player);
