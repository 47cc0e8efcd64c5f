// engine_seams.h - stand-ins for the objects and senders the frame calls before their own code
// exists: each keeps only what the frame and Engine::init touch. When an object's own header
// lands, its declaration here goes and its stubs in engine_seams.cpp go with it.
#pragma once

#include <atomic>
#include <vector>

#include "core/math3d.h"

class Aplayer;
class sessionPeer_t;
class font_t;
class CPhysEnv;


// A vehicle parked in the map (stub: stands still, draws nothing).
class World;
class CPhysEnv {
public:
    vec3_t position;  // the body's centre (the projectiles' trigger reads it)
    void simulate(float dt);
    void draw();
    void setTexture(unsigned texture, World& world);
};

// A vehicle of the map's objects: built at the position with its forward and up axes and placed
// there at rest, for the parked vehicles (stub: a vehicle that stands still).
CPhysEnv* placeParkedVehicle(const vec3_t& position, const vec3_t& forward, const vec3_t& up);

