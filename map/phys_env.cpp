// phys_env.cpp - CPhysEnv's body: its particles and springs, placing, the velocity summary, the blast.
#include "map/phys_env.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map/world.h"

namespace {

// Builds a vehicle as a box of particles and springs, sets it down in a frame of forward and up
// axes, and changes or sums up its velocities. The body must be built before it is placed, and
// placing measures the springs again because it changes the box's proportions. The current and
// target particle arrays have the same length and contents after each of these changes except a
// blast, which touches only the current one.
vec3_t positionOf(const physParticle_t& p) { return {p.position[0], p.position[1], p.position[2]}; }

void setVec(float out[3], const vec3_t& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

bool isFinite(const vec3_t& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Unit length, or zero for a zero or non-finite vector.
vec3_t unitOrZero(vec3_t v) {
    if (!isFinite(v)) return {};
    vec3Normalize(v);
    return isFinite(v) ? v : vec3_t();
}

// A valid placing frame from the given axes: a zero up becomes (0, 0, 1); a zero forward, or one
// along up, becomes the world axis farthest from up made square to it.
void placingAxes(const vec3_t& forward, const vec3_t& up, vec3_t& f, vec3_t& u) {
    u = unitOrZero(up);
    if (vec3Length(u) == 0) u = vec3_t(0, 0, 1);
    f = unitOrZero(forward);
    // The cross product of two unit vectors is as long as the sine of their angle, so this fails
    // for a zero forward and for one along up in either direction. A forward merely tilted towards
    // up is kept as it is.
    if (vec3Length(vec3Cross(u, f)) > 1e-4f) return;
    const vec3_t candidates[3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    vec3_t best = candidates[0];
    for (const vec3_t& c : candidates)
        if (std::fabs(vec3Dot(c, u)) < std::fabs(vec3Dot(best, u))) best = c;
    // Taking away the part along up leaves a vector square to it. For up (0, 0, 1) the first
    // candidate wins the tie and forward becomes (0, 1, 0).
    f = unitOrZero(best - u * vec3Dot(best, u));
}

template <typename T>
T* grown(T* old, int count) {
    // Makes room for one element more and frees the old array; the caller fills the new slot and
    // raises its own count.
    T* bigger = new T[size_t(count) + 1];
    if (old) std::copy(old, old + count, bigger);
    delete[] old;
    return bigger;
}

}  // namespace

CPhysEnv::CPhysEnv() {
    for (physParticle_t*& stage : stageBuffers) stage = new physParticle_t[PHYS_BODY_PARTICLES];
}

CPhysEnv::~CPhysEnv() {
    delete[] particles;
    delete[] targetParticles;
    delete[] contacts;
    delete[] springs;
    for (physParticle_t* stage : stageBuffers) delete[] stage;
}

void CPhysEnv::appendParticle(float x, float y, float z) {
    particles = grown(particles, particleCount);
    physParticle_t& p = particles[particleCount];
    p = physParticle_t();
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    ++particleCount;
    // The target and the stage arrays keep room for every particle.
    delete[] targetParticles;
    // Must match the length of particles, because a simulation step swaps the two pointers.
    targetParticles = new physParticle_t[size_t(particleCount)];
    std::copy(particles, particles + particleCount, targetParticles);
    // The stages start with room for eight, so only the ninth particle and later ones need new
    // ones. Their old contents are scratch and are not copied.
    if (particleCount > PHYS_BODY_PARTICLES)
        for (physParticle_t*& stage : stageBuffers) {
            delete[] stage;
            stage = new physParticle_t[size_t(particleCount)];
        }
}

void CPhysEnv::connectParticles(int a, int b) {
    if (a < 0 || b < 0 || a >= particleCount || b >= particleCount) return;
    springs = grown(springs, springCount);
    // The present distance becomes the rest length, so a new spring exerts no pull until a
    // particle moves.
    springs[springCount] = {a, b, vec3Length(positionOf(particles[a]) - positionOf(particles[b]))};
    ++springCount;
}

void CPhysEnv::resetRestLengths() {
    for (int i = 0; i < springCount; ++i)
        springs[i].restLength = vec3Length(positionOf(particles[springs[i].a]) - positionOf(particles[springs[i].b]));
}

void CPhysEnv::buildBody(float x, float y, float z) {
    useGravity = 1;
    delete[] contacts;
    contacts = new physContact_t[PHYS_CONTACT_ROOM];
    contactRoom = PHYS_CONTACT_ROOM;
    contactCount = 0;
    static const float corners[PHYS_BODY_PARTICLES][3] = {{60, 0, 0},  {0, 0, 0},  {0, 60, 0},  {60, 60, 0},
                                                          {60, 0, 50}, {0, 0, 50}, {0, 60, 50}, {60, 60, 50}};
    // Particles are appended, while the pairs below use indices 0 to 7, so the body must be empty
    // before this. The result is a box of 60 x 60 x 50 with its lowest corner at the given point.
    for (const float* c : corners) appendParticle(x + c[0], y + c[1], z + c[2]);
    // The first twelve pairs are the edges of the box, the other twelve the two diagonals of each
    // of its six sides, which keep the sides from shearing.
    static const int pairs[24][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {5, 4}, {6, 5}, {7, 6}, {4, 7},
                                     {1, 5}, {2, 6}, {3, 7}, {0, 4}, {2, 0}, {3, 1}, {6, 1}, {2, 5},
                                     {7, 5}, {6, 4}, {3, 4}, {7, 0}, {1, 4}, {0, 5}, {6, 3}, {2, 7}};
    for (const int* pair : pairs) connectParticles(pair[0], pair[1]);
    std::copy(particles, particles + particleCount, targetParticles);
}

void CPhysEnv::place(float x, float y, float z, float vx, float vy, float vz) {
    if (particleCount < PHYS_BODY_PARTICLES) return;
    vec3_t f, u;
    placingAxes(forwardAxis, upAxis, f, u);
    forwardAxis = f;
    upAxis = u;
    // With the default axes this is (-1, 0, 0), so particle 0 lands at the centre plus (-30, 45,
    // -20).
    const vec3_t s = vec3UnitCross(u, f);
    const vec3_t c(x, y, z);
    // The corners run in the same order as in buildBody, so the springs still join the same edges
    // and diagonals, now of a box 90 long, 60 wide and 40 high.
    static const float layout[PHYS_BODY_PARTICLES][3] = {{45, 30, -20}, {45, -30, -20}, {-45, -30, -20},
                                                         {-45, 30, -20}, {45, 30, 20},  {45, -30, 20},
                                                         {-45, -30, 20}, {-45, 30, 20}};
    for (int i = 0; i < PHYS_BODY_PARTICLES; ++i) {
        physParticle_t& p = particles[i];
        setVec(p.position, c + f * layout[i][0] + s * layout[i][1] + u * layout[i][2]);
        setVec(p.velocity, vec3_t(vx, vy, vz));
    }
    // Without this the springs would pull the body back to its 60 x 60 x 50 shape.
    resetRestLengths();
    position = vec3_t();
    // Particles 4 to 7 are the upper four, so position lies 20 units along up from the given
    // centre.
    for (int i = 4; i < 8; ++i) position += positionOf(particles[i]);
    position *= 0.25f;
    std::copy(particles, particles + particleCount, targetParticles);
}

void CPhysEnv::averageVelocity(vec3_t& out) const {
    vec3_t v;
    // Each round halves the running sum, so later particles weigh more: the seventh counts 1/2,
    // the first 1/128. Seven equal velocities of 128 give 127, not 128.
    for (int i = 0; i < std::min(7, particleCount); ++i)
        v = (v + vec3_t(particles[i].velocity[0], particles[i].velocity[1], particles[i].velocity[2])) * 0.5f;
    out = v;
}

// Each of the first seven particles is thrown away from a point 30 units below the blast, by 5000 over
// the distance (taken as at least 1), then lifted by 10. A particle exactly on that point goes straight up.
void CPhysEnv::blast(float x, float y, float z) {
    const vec3_t centre(x, y, z - 30);
    for (int i = 0; i < std::min(7, particleCount); ++i) {
        physParticle_t& p = particles[i];
        // Points from the particle to the centre, which is why the push is subtracted below. A
        // particle 100 units straight above the centre gets 50 upwards, and 60 with the lift.
        const vec3_t d = centre - positionOf(p);
        const float r = vec3Length(d);
        const vec3_t u = r > 0 ? d * (1 / r) : vec3_t(0, 0, -1);
        const vec3_t push = u * (50 / std::max(r, 1.0f) * 100);
        p.velocity[0] -= push.x;
        p.velocity[1] -= push.y;
        p.velocity[2] -= push.z;
        p.velocity[2] += 10;
    }
}

void CPhysEnv::setTexture(GLuint texture) {
    vehicle.texture = texture;
    for (::roue& wheel : wheels) wheel.texture = texture;
}

vec3_t vec3UnitCross(const vec3_t& a, const vec3_t& b) {
    vec3_t c = vec3Cross(a, b);
    vec3Normalize(c);
    return c;
}

CPhysEnv* placeParkedVehicle(const vec3_t& position, const vec3_t& forward, const vec3_t& up) {
    CPhysEnv* v = new CPhysEnv;
    v->world = &world;
    // The order matters: place does nothing without eight particles, and it reads the axes set in
    // between. The caller owns the returned object.
    v->buildBody(position.x, position.y, position.z);
    v->forwardAxis = forward;
    v->upAxis = up;
    v->place(position.x, position.y, position.z, 0, 0, 0);
    return v;
}
