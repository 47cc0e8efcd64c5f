// player_seams.h - calls of the player code into code that has not landed yet (sounds, effects, projectiles,
// sender, vehicles); each has the least body in engine_seams.cpp until its own code replaces it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/math3d.h"

class Aplayer;
class World;
class snSound;

// Projectile kinds of the projectile message.
enum { PROJECTILE_C4 = 0, PROJECTILE_GRENADE = 1, PROJECTILE_PLASMA = 2, PROJECTILE_SMOKE = 3 };

// A flag the dead local player carried goes back to its base; the account's id for the messages.
void returnCarriedFlagHome(uint32_t dpnid);
int32_t localAccountId();

// Sounds: relative to the listener, at a point, a slot at a point, and the listener itself.
void playSoundRelative(snSound* sound);
void playSoundAt(snSound* sound, const vec3_t& at);
void playSoundSlotAt(int slot, const vec3_t& at);
void setSoundListener(const vec3_t& eye, const vec3_t& target);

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

// The player's vehicle and particle manager, released with the player.
void destroyVehicleAndParticles(Aplayer& player);
// The vehicle half: the player's own vehicle, made with the particle manager and released with it.
void createPlayerVehicle(Aplayer& player);
void destroyPlayerVehicle(Aplayer& player);
