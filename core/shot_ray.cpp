// shot_ray.cpp - Engine::computeShotRay: the spread and recoil kick on the two cameras and the ray it gives.
#include <cmath>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/hit_scan.h"
#include "core/random.h"

// Finds where a shot from the given start point ends, after changing the angles of both cameras. A
// normal call draws a random kick, adds it to each camera and keeps it in viewKick and moveKick; a
// takeBack call subtracts those stored kicks, so it has to follow the call that set them. Either
// way the ray is taken from the resulting angles. Without a local player the end is the start.
void Engine::computeShotRay(vec3_t& end, float x, float y, float z, bool takeBack) {
    const vec3_t start(x, y, z);
    Aplayer* me = localPlayer();
    if (!me) {
        end = start;
        return;
    }
    const Model_MDL& weapon = me->weaponModel;
    float sH = weapon.spreadH, sV = weapon.spreadV, rH = weapon.recoilH, rV = weapon.recoilV;
    // A weapon without zoom has zoom level 0: nothing to divide by.
    if (zoomActive && weapon.zoomLevel > 0) {
        // Zoom level 4 gives divisor 2 and halves spread and recoil.
        const float divisor = float(weapon.zoomLevel * 0.5);
        sH /= divisor, sV /= divisor, rH /= divisor, rV /= divisor;
    }
    const float a = float(gameRand()) / GAME_RAND_MAX * 2.0f * float(M_PI);
    const float r = float(gameRand()) / GAME_RAND_MAX;
    const float kp = (std::sin(a) * r * sV - rV) / 3.0f;
    float c = std::cos((viewCamera.angles[0] + kp) * 3.0f * DEG2RAD);
    // A steep pitch brings the cosine near 0; the floor keeps the yaw kick within ten times its
    // undivided value.
    if (c < 0.1f) c = 0.1f;

    if (takeBack) {
        for (int i = 0; i < 3; ++i) moveCamera.angles[i] -= moveKick[i];
        moveCamera.buildView();
        for (int i = 0; i < 3; ++i) viewCamera.angles[i] -= viewKick[i];
    } else {
        const float ky = (std::cos(a) * r * sH + rH) / c;
        viewKick = moveKick = vec3_t(kp, 0, ky);
        for (int i = 0; i < 3; ++i) moveCamera.angles[i] += moveKick[i];
        moveCamera.buildView();
        for (int i = 0; i < 3; ++i) viewCamera.angles[i] += viewKick[i];
    }
    viewCamera.buildView();

    const vec3_t& o = me->aimOffset;
    const float p = 3.0f * viewCamera.angles[0] * DEG2RAD;
    const float w = (moveCamera.angles[2] - 3.0f * bodyTurn) * DEG2RAD;
    // aimOffset is turned by the pitch first, then by the heading; swapping the two gives another
    // point.
    const float y1 = std::cos(p) * o.y + std::sin(p) * o.z;
    const float z1 = std::cos(p) * o.z - std::sin(p) * o.y;
    const float x2 = std::sin(w) * o.x + std::cos(w) * y1;
    const float y2 = std::cos(w) * o.x - std::sin(w) * y1;
    const vec3_t aim = me->position + vec3_t(x2, y2, z1 + me->bodyModel.eyePosition[2]);
    vec3_t direction = aim - start;
    vec3Normalize(direction);
    end = start + direction * SHOT_RANGE;
}
