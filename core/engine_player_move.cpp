// engine_player_move.cpp - the local player's step each frame: the death camera of a dead player, and
// on foot the movement against the map, ladders, falls, the two cameras, the eye and the listener.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/aplayer.h"
#include "core/diagnostics.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/spawns.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/look_at.h"
#include "core/teams.h"
#include "map/coll_world.h"
#include "map/trace_ray.h"
#include "map/world.h"
#include "platform/clock.h"

namespace {
constexpr double GRAVITY = 9.8 * 40 * 2;  // 784 units per second squared
constexpr float DEATH_CAMERA_APPROACH = 0.33f, DEATH_CAMERA_MIN_DISTANCE = 150;
constexpr float DEATH_LOOK_EASING = 0.6666667f;
constexpr int KEY_FORWARD = 0, KEY_BACK = 1, KEY_FIRE = 6;

int nowStamp() { return int(uint32_t(nowMs())); }

// Seconds since a stamp of nowStamp, as an unsigned 32-bit difference.
double secondsSince(int stamp) { return double(uint32_t(nowStamp()) - uint32_t(stamp)) / 1000.0; }

// An offset relative to the player turned by the view's pitch q and yaw p (radians).
vec3_t turnByView(const vec3_t& o, float p, float q) {
    const float y1 = o.y * std::cos(q) + o.z * std::sin(q);
    const float z1 = o.z * std::cos(q) - o.y * std::sin(q);
    return {o.x * std::sin(p) + y1 * std::cos(p), o.x * std::cos(p) - y1 * std::sin(p), z1};
}

vec3_t toVec(const float v[3]) { return {v[0], v[1], v[2]}; }

void loadView(camera_t& camera, const vec3_t& eye, const vec3_t& target) {
    camera.view = lookAtMatrix(eye, target, vec3_t(0, 0, 1));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera.view.m);
}
}  // namespace

// The whole step runs under playersLock: the receivers change the local record (its health,
// knock-back, death and delay) and player creation may grow the array meanwhile.
void Engine::stepLocalPlayer() {
    playersSection_t localStep(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    if (me->dead)
        stepDeadLocalPlayer();
    else if (inGame() && !me->inVehicle)
        stepLocalPlayerOnFoot();
}

// Under playersLock, as the local step holds it.
void Engine::stepDeadLocalPlayer() {
    Aplayer* me = localPlayer();
    if (!me) return;
    moveVelocity = vec3_t();
    if (inGame() && !modeDuel) {
        if (respawnDelay > 0)
            respawnDelay = std::fmax(0.0f, respawnDelay - frameTime);
        else if (bindingHeld(KEY_FIRE))
            respawnPlayer(localIndex);
        if (scoreBoard) scoreBoard->respawnSeconds = int(std::ceil(respawnDelay));
    }

    vec3_t target = me->position + vec3_t(0, 0, 60), look = me->position;
    if (inGame()) {
        me->velocity += vec3_t(0, 0, -9.3f * frameTime);
        world.sphereRadius = 23;
        world.sphereHit = false;
        world.sphereHitNormal = vec3_t();
        const vec3_t fallen = world.slideSphere(me->position, me->velocity, 0.3f);
        me->velocity *= 0.95f;
        me->position = fallen;
    }
    if (followDpnid == 0) followDpnid = localDpnid;
    const int count = std::min(playerCount.load(), int(players.size()));
    for (int i = 0; i < count; ++i)
        if (players[size_t(i)] && players[size_t(i)]->dpnid == followDpnid) {
            target = players[size_t(i)]->position + vec3_t(0, 0, 60);
            look = players[size_t(i)]->position;
            break;
        }

    const rayHit_t back = world.traceLine(target, worldCamera.position - target);
    const vec3_t from = back.hit ? back.point : worldCamera.position;
    const vec3_t candidate = from + (target - from) * (frameTime * DEATH_CAMERA_APPROACH);
    deathEye = vec3Length(candidate - target) > DEATH_CAMERA_MIN_DISTANCE ? candidate : worldCamera.position;
    deathLookTarget += (look - deathLookTarget) * DEATH_LOOK_EASING;
    loadView(worldCamera, deathEye, deathLookTarget);
    worldCamera.position = deathEye;
    me->animStep = frameClockDelta;
}

// Under playersLock, as the local step holds it.
void Engine::stepLocalPlayerOnFoot() {
    Aplayer* me = localPlayer();
    if (!me || me->inVehicle || !inGame()) return;
    vec3_t position = moveCamera.position;

    if ((cameraOutside && tickCount() - lastInsideTick > 1000) || position.z < -4096) {
        vec3_t spawn;
        pickSpawnPoint(world, spawn, me->team == TEAM_GIGN, freeForAllSpawns());
        moveCamera.position = me->position = position = spawn;
        onGround = true;
    }

    if (stepped) moveVelocity = savedStepDirection;
    if ((onGround && !stepped) || (savedStepped && !stepped)) {
        moveVelocity.z = -10;  // keeps the feet on the ground
    } else {
        vertSpeed = jumpSpeed - GRAVITY * secondsSince(fallStart);
        moveVelocity.z = float(vertSpeed * frameTime);
    }
    if (savedStepped && !stepped) {
        moveVelocity.z = 1;
        jumpSpeed = 0;
        fallStart = nowStamp();
        onGround = true;
    }

    onLadder = world.touchesLadder(position.x, position.y, position.z);
    float ladderSpeed = 0;
    if (onLadder && !stepped) {
        world.sphereRadius = 10;
        moveVelocity.z = 0;
        ladderSpeed = vec3Length(moveVelocity);
        if (ladderSpeed < 0.001f) ladderSpeed = 0;
        // The climb follows the view whichever of the two keys is held: looking down climbs down,
        // backwards too; a view less than 45 degrees from level climbs up at sin 45 of the speed.
        const bool back = bindingHeld(KEY_BACK), forward = bindingHeld(KEY_FORWARD);
        float a = me->bodyModel.headPitch * 3.0f;
        if (a > -45 && a < 45) a = 45;
        moveVelocity.x *= std::cos(a * DEG2RAD);
        moveVelocity.y *= std::cos(a * DEG2RAD);
        if (back || forward) moveVelocity.z = std::sin(a * DEG2RAD) * ladderSpeed;
    }

    std::vector<playerBox_t> boxes;
    collectPlayerBoxes(boxes);
    savedOnGround = onGround;
    savedStepped = stepped;

    vec3_t target;
    {
        vec3_t& kb = me->knockback;
        const float length = vec3Length(kb);
        const vec3_t pushed = kb * frameTime;  // this frame's move from the knock-back
        if (length != 0) {
            moveVelocity += pushed;
            const float shrunk = length - 200 * frameTime;
            kb = shrunk < 5 || frameTime > 0.5f ? vec3_t() : kb * (shrunk / length);
        }
        target = position + moveVelocity;
        // The player's own velocity: without the push (a move per frame, while the knock-back is per second).
        me->velocity = frameTime > 0 ? (moveVelocity - pushed) * (1.0f / frameTime) : vec3_t();
    }

    const int box = crouched ? BOX_CROUCHING : BOX_STANDING;
    collideWithBoxes(hitCeiling, stepped, world, box, onGround, boxes, position, target);
    vec3_t final;
    getOutCollBox(world, final, box, target);
    me->position = final;

    if (hitCeiling || (savedOnGround && !onGround && !stepped) || (onLadder && !stepped)) {
        jumpSpeed = -10;
        fallStart = nowStamp();
    }
    if (stepped) {
        savedStepDirection = vec3_t(moveVelocity.x, moveVelocity.y, 0);
        vec3Normalize(savedStepDirection);
        jumpSpeed = moveSpeed;
        fallStart = nowStamp();
    }
    cameraOutside = world.leafAt(final) <= 0;

    if (onGround || stepped || savedStepped) {
        world.sphereHit = true;
        me->onGround = true;
        me->bodyModel.loopedA = true;
    } else {
        world.sphereHit = false;
        me->onGround = false;
        if (!me->bodyModel.crouching) std::snprintf(me->legsAnim, sizeof me->legsAnim, "%s", onLadder && ladderSpeed == 0 ? "idle1" : "jump");
    }

    moveCamera.position = final;
    for (int i = 0; i < 3; ++i) moveCamera.angles[i] += moveKick[i];
    moveCamera.buildView();
    viewCamera.position = final;
    for (int i = 0; i < 3; ++i) viewCamera.angles[i] += viewKick[i];
    viewCamera.buildView();
    bodyTurn = float(me->strafeAngle);
    viewCamera.clampAngleX();

    me->bodyModel.headPitch = -viewCamera.angles[0];
    me->angles[2] = float(me->strafeAngle);
    me->angles[1] = moveCamera.angles[2];
    me->animStep = frameTime;
    me->aimOffset = vec3_t(-30, 285, 0);

    const float p = (moveCamera.angles[2] - 3 * bodyTurn) * DEG2RAD, q = 3 * viewCamera.angles[0] * DEG2RAD;
    const vec3_t eyeOffset = toVec(me->bodyModel.eyePosition);
    world.sphereRadius = 5;
    firstPersonEye = world.slideSphere(final, eyeOffset, 0);
    vec3_t look = final + turnByView(me->aimOffset, p, q) + vec3_t(0, 0, eyeOffset.z);
    vec3_t eye = firstPersonEye;
    if (thirdPersonView) {
        world.sphereRadius = 10;
        eye = world.slideSphere(final, turnByView(vec3_t(0, -89, 36), p, q), 0);
    }
    eye.z += 15 * shakeOffset;
    look.y -= 10 * shakeOffset;
    lookPoint = look;

    vec3_t forward = look - eye;
    vec3Normalize(forward);
    loadView(worldCamera, eye - forward * float(world.nearPlane - 2), look);
    setSoundListener(vec3_t(eye.x, eye.z, eye.y), vec3_t(look.x, look.z, look.y));
    worldCamera.position = eye;

    cameraOutside = cameraOutside || world.leafAt(eye) <= 0;
    if (!cameraOutside) lastInsideTick = tickCount();
    reportPosture(*me);
}

// "move <posture> x y z top" each time the posture changes: where the player stands, runs, is in the
// air, crouches or holds a ladder from now on, and the highest z it reached in the posture before.
void Engine::reportPosture(const Aplayer& me) {
    static const char* const names[] = {"stand", "run", "air", "crouch", "ladder"};
    const int posture = onLadder ? 4 : crouched ? 3 : !me.onGround ? 2 : me.running ? 1 : 0;
    if (posture != reportedPosture) {
        diagnostic("move %s %.1f %.1f %.1f %.1f\n", names[posture], me.position.x, me.position.y, me.position.z,
                   std::max(postureTop, me.position.z));
        reportedPosture = posture;
        postureTop = me.position.z;
    }
    postureTop = std::max(postureTop, me.position.z);
}
