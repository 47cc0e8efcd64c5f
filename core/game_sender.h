// game_sender.h - the game messages the frame and the hit scan send, behind a sender a test can replace.
#pragma once

#include <cstdint>

#include "core/math3d.h"

// Projectile kinds of the projectile message.
enum { PROJECTILE_C4 = 0, PROJECTILE_GRENADE = 1, PROJECTILE_PLASMA = 2, PROJECTILE_SMOKE = 3 };

// Impact flags: the shot hit the sky, nothing alive, or a player.
enum { IMPACT_SKY = -1, IMPACT_WORLD = 0, IMPACT_PLAYER = 1 };

class gameSender_t {
public:
    virtual ~gameSender_t() = default;
    // To the victim's machine only.
    virtual void damage(uint32_t to, const vec3_t& knockback, int damage, int victimDeaths) = 0;
    // To everyone.
    virtual void impact(const vec3_t& point, const vec3_t& normal, const vec3_t& muzzle, int flag) = 0;
    virtual void projectile(int kind, const vec3_t& start, const vec3_t& direction) = 0;
    virtual void death(uint32_t killer, int damage) = 0;
};

// The sender in use; null puts back the session's own.
void setGameSender(gameSender_t* sender);
gameSender_t& gameSender();

inline void sendNetDamage(uint32_t to, const vec3_t& knockback, int damage, int victimDeaths) {
    gameSender().damage(to, knockback, damage, victimDeaths);
}
inline void sendNetImpact(const vec3_t& point, const vec3_t& normal, const vec3_t& muzzle, int flag) {
    gameSender().impact(point, normal, muzzle, flag);
}
inline void sendNetProjectile(int kind, const vec3_t& start, const vec3_t& direction) {
    gameSender().projectile(kind, start, direction);
}
inline void sendNetDeath(uint32_t killer, int damage) { gameSender().death(killer, damage); }
