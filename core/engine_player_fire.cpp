// engine_player_fire.cpp - the local player's shot: the rays of a hit-scan weapon with their messages and
// effects, or the projectile of an explosive.
#include <cstring>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/effects.h"
#include "core/hit_scan.h"
#include "network/game_messages.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {
// Turns the local player's started shot into traces, local effects and network messages.
// fireLocalShot holds playersLock throughout and picks one of two helpers by weapon name; they
// rely on that lock and take none themselves. The aim comes from firstPersonEye and lookPoint,
// which the movement step stores, so that step has to run first.
vec3_t unit(vec3_t v) {
    vec3Normalize(v);
    return v;
}
}  // namespace

void Engine::fireLocalShot() {
    playersSection_t shot(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    if (me->firing && me->shotStarted && !cameraOutside) {
        const vec3_t eye = firstPersonEye;
        vec3_t far = eye + unit(lookPoint - eye) * SHOT_RANGE;
        const char* weaponName = me->weaponModel.weaponName;
        if (!isExplosiveWeapon(weaponName))
            fireHitScanPellets(*me, eye, far);
        else
            throwExplosive(*me, eye, far);
    }
    // Cleared even if the shot had not started or the camera was outside the map, so a refused
    // shot is not kept for a later frame.
    me->firing = false;
}

// The first pellet flies along the caller's line of sight; each later one uses the end point
// computed at the bottom of the previous pass. far is a copy, so the caller's point stays
// unchanged.
void Engine::fireHitScanPellets(Aplayer& me, const vec3_t& eye, vec3_t far) {
    for (int pellet = 0; pellet < me.weaponModel.pelletsPerShot; ++pellet) {
        rayHit_t hit = world.traceLine(eye, far - eye);
        const float distance = inGame() ? hit.distance : 10000.0f;
        // The trace starts at the eye; the muzzle only serves as the origin in the message and for
        // the effects.
        const vec3_t muzzle = me.position + vec3_t(me.weaponModel.muzzlePosition[0], me.weaponModel.muzzlePosition[1],
                                                   me.weaponModel.muzzlePosition[2]);
        // Closer than 2 units or beyond range there is no impact and no message, but the muzzle
        // flash below still shows.
        if (distance > 2 && distance <= SHOT_RANGE) {
            const int victim = hitScan(eye, far, hit.point);
            // The order matters: sky wins over a player, and a player over the map.
            const int flag = hit.hitSky ? NET_HIT_SKY : victim >= 0 ? NET_HIT_PLAYER : NET_HIT_MAP;
            vec3_t normal;
            if (hit.hit && victim != localIndex) {
                normal = hit.normal * -1.0f;
                if (victim >= 0) {
                    // The index is checked against the array and the slot against null before the
                    // position is read.
                    if (victim < int(players.size()) && players[size_t(victim)])
                        addBloodSplats(players[size_t(victim)]->position, unit(far - eye) * 5.0f);
                }
                if (!hit.hitSky) {
                    addShotMark(hit.point, normal);
                    addImpactBurst(hit.point);
                }
            } else {
                normal = (far - eye) * -100.0f;
                hit.point = vec3_t();
            }
            sendImpact(hit.point, normal, muzzle, flag);
        }
        if (thirdPersonView) {
            addWorldMuzzleFlash(muzzle);
            addShotMark(hit.point, muzzle - hit.point);
        } else if (!zoomActive) {
            addViewMuzzleFlash(me);
        }
        if (pellet > 0) computeShotRay(far, eye.x, eye.y, eye.z, true);
        computeShotRay(far, eye.x, eye.y, eye.z, false);
    }
}

void Engine::throwExplosive(Aplayer& me, const vec3_t& eye, const vec3_t& far) {
    const Model_MDL& weapon = me.weaponModel;
    // The Engine keeps one set of explosion values, so each throw replaces those of the throw
    // before.
    explosionFalloffStart = float(weapon.falloffStart);
    explosionFalloffEnd = float(weapon.falloffEnd);
    explosionDamageMin = float(weapon.damageMin);
    explosionDamageMax = float(weapon.damageMax);
    const vec3_t aim = unit(far - eye);
    projectileLaunch_t launch;
    launch.owner = localDpnid;
    bool thrown = true;
    if (std::strcmp(weapon.weaponName, "c4") == 0) {
        // A laser mine needs a wall within reach and another one facing it.
        thrown = false;
        if (inGame()) {
            // The wall must be within 100 units of the player's position, and the facing one
            // within 2000 along the first wall's normal.
            const rayHit_t wall = world.traceLineSolid(me.position, aim * 100.0f);
            if (wall.hit) {
                const rayHit_t across = world.traceLineSolid(wall.point, wall.normal * 2000.0f);
                if (across.hit) {
                    launch.kind = PROJECTILE_C4;
                    launch.start = wall.point;
                    // Here the direction is the whole span between the walls, not a unit vector:
                    // walls 400 units apart give length 400.
                    launch.direction = across.point - wall.point;
                    thrown = true;
                }
            }
        }
    } else if (std::strcmp(weapon.weaponName, "grenade") == 0 || std::strcmp(weapon.weaponName, "fumigene") == 0) {
        // The first letter is enough, since only "grenade" and "fumigene" reach this line.
        launch.kind = weapon.weaponName[0] == 'g' ? PROJECTILE_GRENADE : PROJECTILE_SMOKE;
        launch.start = me.position;
        launch.direction = aim;
    } else {
        launch.kind = PROJECTILE_PLASMA;
        launch.start = me.position + vec3_t(me.bodyModel.eyePosition[0], me.bodyModel.eyePosition[1],
                                            me.bodyModel.eyePosition[2]);
        // Aimed again from the projectile's own start, so its line passes through the far point
        // instead of running parallel to the view.
        launch.direction = unit(far - launch.start);
    }
    // A c4 that lacks either wall, or is used outside a game, is neither launched nor sent.
    if (thrown) {
        launchProjectile(launch);
        sendProjectile(launch.kind, launch.start, launch.direction);
    }
    vec3_t next;
    computeShotRay(next, eye.x, eye.y, eye.z, false);
}
