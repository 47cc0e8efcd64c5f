// phys_env.h - CPhysEnv: a vehicle as eight mass particles joined by 24 springs, kept out of the map by
// sweeping a small sphere from each particle through the collision grid, and drawn as a body and four
// wheels placed in frames made from its particles.
#pragma once

#include <GL/gl.h>

#include "core/math3d.h"

class World;

struct physParticle_t {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float force[3] = {0, 0, 0};
    float inverseMass = 1.0f;
};

struct physSpring_t {
    int a = 0;
    int b = 0;
    float restLength = 0;
};

// A particle that met a face during the step: the face's normal, and where the particle ends the step
// (moved back along its path to the touching point, out of the face to its radius, then slid along it).
struct physContact_t {
    int particle = 0;
    float normal[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
};

// A frame for one mesh: origin and three axes (columns of the placing matrix).
struct meshFrame_t {
    vec3_t origin, x, y, z;
};

// The body of a vehicle, drawn with the built-in body mesh.
class vehicle {
public:
    virtual ~vehicle() = default;
    void draw(meshFrame_t frame) const;
    GLuint texture = 0;
};

// One wheel, drawn with the built-in wheel mesh and rolled about its axle.
class roue {
public:
    virtual ~roue() = default;
    void draw(meshFrame_t frame, float rollStep);
    float rollAngle = 0;  // degrees, kept within [0, 360)
    GLuint texture = 0;
};

constexpr int PHYS_CONTACT_ROOM = 16;
constexpr int PHYS_BODY_PARTICLES = 8;
constexpr int PHYS_STAGE_COUNT = 5;
constexpr float PHYS_PARTICLE_RADIUS = 5.0f;  // the sphere swept from each particle

// Spring stiffness and damping. Each particle has unit mass and gravity 1 per step unit; the four top
// particles (weight 4) hang on the four upright edges and the eight side diagonals, whose upright
// stiffness adds up to about 5.9 times one spring's. Stiffness 0.5 makes the body sag about 1.4 units
// under its own weight (well within 3). The damping, along each spring, takes the springs' swing out
// within a few seconds; both stay small enough for the integration to be stable at a step of 1.
constexpr float PHYS_SPRING_STIFFNESS = 0.5f;
constexpr float PHYS_SPRING_DAMPING = 0.12f;
constexpr float PHYS_MAX_SUBSTEP = 1.0f;     // a longer step is cut into steps of at most this
constexpr float PHYS_MAX_TRAVEL = 40.0f;     // nor may a particle move farther than this in one of them
constexpr int PHYS_MAX_SUBSTEPS = 64;
constexpr int PHYS_CONTACT_PASSES = 100;
// The step a frame gives its vehicles: ten per second of frame time, the frame time taken as at most
// VEHICLE_MAX_FRAME_TIME (a longer step would carry them through walls).
constexpr float VEHICLE_MAX_FRAME_TIME = 0.25f;
inline float vehicleFrameStep(float frameTime) { return (frameTime < VEHICLE_MAX_FRAME_TIME ? frameTime : VEHICLE_MAX_FRAME_TIME) * 10; }

class CPhysEnv {
public:
    CPhysEnv();
    virtual ~CPhysEnv();
    CPhysEnv(const CPhysEnv&) = delete;
    CPhysEnv& operator=(const CPhysEnv&) = delete;

    void buildBody(float x, float y, float z);
    void place(float x, float y, float z, float vx, float vy, float vz);
    void simulate(float dt);
    void averageVelocity(vec3_t& out) const;
    void blast(float x, float y, float z);
    void setTexture(GLuint texture);
    void draw();

    void appendParticle(float x, float y, float z);
    void connectParticles(int a, int b);
    void resetRestLengths();
    void accumulateForces(physParticle_t* array);
    void stepRungeKutta4(float dt);
    bool detectContacts(physParticle_t* array);
    void cancelNormalVelocity(physParticle_t* array);

    vec3_t position;
    vec3_t forwardAxis{0, 1, 0};
    vec3_t upAxis{0, 0, 1};
    int useGravity = 0;
    ::vehicle vehicle;
    ::roue wheels[4];
    World* world = nullptr;
    vec3_t gravity{0, 0, -1};
    physContact_t* contacts = nullptr;
    int contactCount = 0;
    physParticle_t* particles = nullptr;
    physParticle_t* targetParticles = nullptr;
    physParticle_t* stageBuffers[PHYS_STAGE_COUNT] = {};
    int particleCount = 0;
    physSpring_t* springs = nullptr;
    int springCount = 0;

private:
    void advance(float dt);
    int contactRoom = 0;
};

// a x b made unit length; a zero result stays zero.
vec3_t vec3UnitCross(const vec3_t& a, const vec3_t& b);
// The particle marker: a red wire cube of side 4.
void drawWireCube(float x, float y, float z);

// A vehicle of the map's objects: built at the position with its forward and up axes and placed
// there at rest, for the parked vehicles.
CPhysEnv* placeParkedVehicle(const vec3_t& position, const vec3_t& forward, const vec3_t& up);
