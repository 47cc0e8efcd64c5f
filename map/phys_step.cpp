// phys_step.cpp - CPhysEnv's motion: forces, the integration step, the sub-steps of a frame and the
// return to the last finite state.
#include <algorithm>
#include <cmath>

#include "map/phys_env.h"

namespace {

vec3_t positionOf(const physParticle_t& p) { return {p.position[0], p.position[1], p.position[2]}; }
vec3_t velocityOf(const physParticle_t& p) { return {p.velocity[0], p.velocity[1], p.velocity[2]}; }

void addForce(physParticle_t& p, const vec3_t& f) {
    p.force[0] += f.x;
    p.force[1] += f.y;
    p.force[2] += f.z;
}

// increment = h x (velocity, force x inverse mass) of the state s.
void increment(const physParticle_t* s, physParticle_t* out, int count, float h) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            out[i].position[k] = h * s[i].velocity[k];
            out[i].velocity[k] = h * s[i].force[k] * s[i].inverseMass;
        }
}

// out = y + d (positions and velocities; inverse masses from y).
void offset(const physParticle_t* y, const physParticle_t* d, physParticle_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            out[i].position[k] = y[i].position[k] + d[i].position[k];
            out[i].velocity[k] = y[i].velocity[k] + d[i].velocity[k];
        }
        out[i].inverseMass = y[i].inverseMass;
    }
}

bool isFiniteState(const physParticle_t* array, int count) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(array[i].position[k]) || !std::isfinite(array[i].velocity[k])) return false;
    return true;
}

}  // namespace

void CPhysEnv::accumulateForces(physParticle_t* array) {
    for (int i = 0; i < particleCount; ++i) {
        physParticle_t& p = array[i];
        p.force[0] = p.force[1] = p.force[2] = 0;
        if (useGravity && p.inverseMass != 0) addForce(p, gravity * (1 / p.inverseMass));
    }
    for (int i = 0; i < springCount; ++i) {
        physParticle_t& a = array[springs[i].a];
        physParticle_t& b = array[springs[i].b];
        const vec3_t d = positionOf(a) - positionOf(b);
        const float length = vec3Length(d);
        const vec3_t u = length > 0 ? d * (1 / length) : d;
        const float closing = vec3Dot(velocityOf(a) - velocityOf(b), u);
        const vec3_t f = u * (-PHYS_SPRING_STIFFNESS * (length - springs[i].restLength) - PHYS_SPRING_DAMPING * closing);
        addForce(a, f);
        addForce(b, f * -1.0f);
    }
}

// The first two increments are the half-step ones themselves, not doubled: a body in uniform motion
// moves 0.75 x velocity x dt per step.
void CPhysEnv::stepRungeKutta4(float dt) {
    physParticle_t* state = stageBuffers[0];
    physParticle_t* d1 = stageBuffers[1];
    physParticle_t* d2 = stageBuffers[2];
    physParticle_t* d3 = stageBuffers[3];
    physParticle_t* d4 = stageBuffers[4];
    const int n = particleCount;
    increment(particles, d1, n, dt / 2);
    offset(particles, d1, state, n);
    accumulateForces(state);
    increment(state, d2, n, dt / 2);
    offset(particles, d2, state, n);
    accumulateForces(state);
    increment(state, d3, n, dt);
    offset(particles, d3, state, n);
    accumulateForces(state);
    increment(state, d4, n, dt);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            targetParticles[i].position[k] =
                particles[i].position[k] +
                (d1[i].position[k] + 2 * d2[i].position[k] + 2 * d3[i].position[k] + d4[i].position[k]) / 6;
            targetParticles[i].velocity[k] =
                particles[i].velocity[k] +
                (d1[i].velocity[k] + 2 * d2[i].velocity[k] + 2 * d3[i].velocity[k] + d4[i].velocity[k]) / 6;
        }
        targetParticles[i].inverseMass = particles[i].inverseMass;
    }
}

// One step of at most PHYS_MAX_SUBSTEP: integrate, keep every particle out of the map, and fall back to
// the state before the step when it left a non-finite value.
void CPhysEnv::advance(float dt) {
    accumulateForces(particles);
    stepRungeKutta4(dt);
    for (int pass = 0; pass < PHYS_CONTACT_PASSES && detectContacts(targetParticles); ++pass)
        cancelNormalVelocity(targetParticles);
    if (!isFiniteState(targetParticles, particleCount))
        std::copy(particles, particles + particleCount, targetParticles);
    std::swap(particles, targetParticles);
}

void CPhysEnv::simulate(float dt) {
    if (!(dt > 0) || !std::isfinite(dt) || particleCount == 0) return;
    // Cut the step so that no sub-step is longer than PHYS_MAX_SUBSTEP, nor moves a particle farther
    // than PHYS_MAX_TRAVEL at its present speed.
    float fastest = 0;
    for (int i = 0; i < particleCount; ++i) fastest = std::max(fastest, vec3Length(velocityOf(particles[i])));
    const float byLength = std::ceil(dt / PHYS_MAX_SUBSTEP);
    const float byTravel = std::isfinite(fastest) ? std::ceil(fastest * dt / PHYS_MAX_TRAVEL) : 1;
    const int steps = int(std::clamp(std::max(byLength, byTravel), 1.0f, float(PHYS_MAX_SUBSTEPS)));
    const float h = std::min(dt / float(steps), PHYS_MAX_SUBSTEP);
    for (int s = 0; s < steps; ++s) advance(h);
}
