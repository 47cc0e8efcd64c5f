// map_walker.h - a player walking through a loaded World frame by frame, with the ground, step, jump and
// fall handling of the local player's frame around collideWithBoxes and getOutCollBox.
#pragma once

#include <cmath>
#include <vector>

#include "map/coll_world.h"
#include "map/world.h"

struct mapWalker {
    static constexpr double frameTime = 1.0 / 60;
    static constexpr double moveSpeed = 240;  // units per second
    static constexpr double gravity = 784;

    World& world;
    vec3_t position;
    int box = BOX_STANDING;
    bool onGround = true, stepped = false, hitCeiling = false;
    bool everStepped = false, everHitCeiling = false;
    double jumpSpeed = 0, fallTime = 0;  // vertical speed at the fall's start, seconds since it
    vec3_t stepDirection;
    std::vector<playerBox_t> others;

    mapWalker(World& w, vec3_t start, int boxIndex = BOX_STANDING) : world(w), position(start), box(boxIndex) {}

    void jump(double speed)
    {
        jumpSpeed = speed;
        fallTime = 0;
        onGround = false;
    }

    // One frame moving along the horizontal unit direction (zero to stand still).
    void frame(float dx, float dy)
    {
        vec3_t move(dx * float(moveSpeed * frameTime), dy * float(moveSpeed * frameTime), 0);
        if (stepped)
            move = stepDirection;
        const bool savedGround = onGround, savedStep = stepped;
        fallTime += frameTime;
        if ((onGround && !stepped) || (savedStep && !stepped)) {
            move.z = -10;
        } else {
            move.z = float((jumpSpeed - gravity * fallTime) * frameTime);
        }
        vec3_t target = position + move;
        collideWithBoxes(hitCeiling, stepped, world, box, onGround, others, position, target);
        getOutCollBox(world, position, box, target);
        everStepped = everStepped || stepped;
        everHitCeiling = everHitCeiling || hitCeiling;
        if (hitCeiling || (savedGround && !onGround && !stepped)) {
            jumpSpeed = -10;
            fallTime = 0;
        }
        if (stepped) {
            stepDirection = vec3_t(move.x, move.y, 0);
            vec3Normalize(stepDirection);
            jumpSpeed = moveSpeed;
            fallTime = 0;
        }
    }

    void walk(float dx, float dy, int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame(dx, dy);
    }
};
