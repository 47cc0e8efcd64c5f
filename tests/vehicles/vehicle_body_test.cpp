// vehicle_body_test.cpp - a vehicle's particles and springs without a map: the integration step, the
// springs' pull and damping, placing frames, the velocity summary and the blast.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map/phys_env.h"

namespace {

vec3_t pos(const CPhysEnv& v, int i) { return {v.particles[i].position[0], v.particles[i].position[1], v.particles[i].position[2]}; }
vec3_t vel(const CPhysEnv& v, int i) { return {v.particles[i].velocity[0], v.particles[i].velocity[1], v.particles[i].velocity[2]}; }
// Writes the current particles only, so it has to follow buildBody, which sets them up.
void setVel(CPhysEnv& v, int i, const vec3_t& u) {
    for (int k = 0; k < 3; ++k) v.particles[i].velocity[k] = u[k];
}

// The label names the table row in a failure, as these tests loop over rows without a scoped
// trace.
void expectNear(const vec3_t& a, const vec3_t& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Spring plus kinetic energy (gravity off).
double energy(const CPhysEnv& v) {
    // Each particle counts with mass 1. The height is left out, so the sum is meaningful only
    // while gravity does no work.
    double e = 0;
    for (int i = 0; i < v.particleCount; ++i) e += 0.5 * vec3Dot(vel(v, i), vel(v, i));
    for (int s = 0; s < v.springCount; ++s) {
        // The stretch is signed but enters squared, so a compressed spring stores as much as one
        // stretched by the same amount.
        const double stretch = vec3Length(pos(v, v.springs[s].a) - pos(v, v.springs[s].b)) - v.springs[s].restLength;
        e += 0.5 * PHYS_SPRING_STIFFNESS * stretch * stretch;
    }
    return e;
}

}  // namespace

TEST(VehicleBody, BuildMakesTheEightCornersAndTwentyFourSpringsAtTheirLengths)
{
    CPhysEnv v;
    v.buildBody(10, 20, 30);
    ASSERT_EQ(v.particleCount, 8);
    ASSERT_EQ(v.springCount, 24);
    EXPECT_EQ(v.useGravity, 1);
    // The given point is the box's lowest corner, and the box measures 60 by 60 by 50: particle 0
    // is 60 further in x, particle 7 is 60, 60 and 50 further. Later tests rely on this numbering,
    // with 0 to 3 at the bottom and 4 to 7 on top.
    expectNear(pos(v, 0), {70, 20, 30}, 0, "particle 0");
    expectNear(pos(v, 7), {70, 80, 80}, 0, "particle 7");
    // A new body is therefore free of spring forces until something deforms it.
    for (int s = 0; s < v.springCount; ++s)
        EXPECT_FLOAT_EQ(v.springs[s].restLength, vec3Length(pos(v, v.springs[s].a) - pos(v, v.springs[s].b)));
}

TEST(VehicleBody, OneStepFromRestMovesAsTheIntegrationSays)
{
    // No map: nothing stops the body. Uniform motion advances 0.75 x v x dt; gravity changes every
    // velocity by 0.75 x g x dt and every position by 2.5 / 6 x g x dt^2 in a step (the springs stay
    // at rest in a rigid translation).
    struct row_t {
        const char* what;
        int gravity;
        vec3_t velocity;
        float dt;
        vec3_t dv, dp;
    };
    // The speed change of -0.75 for dt 1 means g is 1 here. In the last row the move is 0.75 x 4 x
    // 0.5 = 1.5.
    const row_t rows[] = {
        {"at rest under gravity, dt 1", 1, {0, 0, 0}, 1, {0, 0, -0.75f}, {0, 0, -2.5f / 6}},
        {"uniform motion, gravity off", 0, {4, -2, 1}, 1, {0, 0, 0}, {3, -1.5f, 0.75f}},
        {"uniform motion, gravity off, dt 0.5", 0, {4, 0, 0}, 0.5f, {0, 0, 0}, {1.5f, 0, 0}},
    };
    for (const row_t& r : rows) {
        CPhysEnv v;
        v.buildBody(0, 0, 0);
        v.useGravity = r.gravity;
        // All eight get the same velocity, so no spring changes length and particle 3 can stand
        // for the whole body in the position check.
        for (int i = 0; i < 8; ++i) setVel(v, i, r.velocity);
        const vec3_t p0 = pos(v, 3);
        v.simulate(r.dt);
        for (int i = 0; i < 8; ++i) expectNear(vel(v, i), r.velocity + r.dv, 1e-5f, r.what);
        expectNear(pos(v, 3) - p0, r.dp, 1e-4f, r.what);
    }
}

TEST(VehicleBody, ADeformedBodyKeepsItsMomentumAndItsSpringsPullBack)
{
    CPhysEnv v;
    v.buildBody(0, 0, 0);
    v.useGravity = 0;
    // Stretch one spring by 10: each end is pulled towards the other with stiffness x 10.
    v.particles[0].position[0] += 10;  // particle 0 at x 60 moves to 70, away from particle 1 at x 0
    // Called directly so that the forces can be read before a step uses them. Nothing moves yet,
    // so damping adds nothing and only the stretched springs pull.
    v.accumulateForces(v.particles);
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) sum[k] += v.particles[i].force[k];
    for (float f : sum) EXPECT_NEAR(f, 0, 1e-4) << "the springs' forces cancel over the body";
    // This kick is the body's only momentum, so the sum of the velocities after the step must
    // still equal it; the springs only pass it around.
    setVel(v, 5, {3, 1, -2});
    v.simulate(1);
    vec3_t total;
    for (int i = 0; i < 8; ++i) total += vel(v, i);
    expectNear(total, {3, 1, -2}, 1e-4f, "the sum of velocities stays what it was");
    EXPECT_LT(v.particles[0].velocity[0], 0) << "the stretched corner comes back";
}

TEST(VehicleBody, ASpringStretchedByTenPullsEachEndByTheStiffness)
{
    CPhysEnv v;
    v.appendParticle(0, 0, 0);
    v.appendParticle(10, 0, 0);
    // The rest length is taken from the distance at this moment, 10, so the particles must be
    // connected before one is moved. Moving it to 20 then gives the stretch of 10. Only x is
    // checked, where gravity does not act.
    v.connectParticles(0, 1);
    v.particles[1].position[0] = 20;
    v.accumulateForces(v.particles);
    EXPECT_NEAR(v.particles[0].force[0], 10 * PHYS_SPRING_STIFFNESS, 1e-5);
    EXPECT_NEAR(v.particles[1].force[0], -10 * PHYS_SPRING_STIFFNESS, 1e-5);
}

TEST(VehicleBody, WithGravityOffSpringAndKineticEnergyNeverRise)
{
    CPhysEnv v;
    v.buildBody(0, 0, 0);
    v.useGravity = 0;
    // Two opposite corners knocked apart along their diagonal (no momentum, no spin) and a corner
    // pulled out of shape: all of it is deformation, which the damping takes out.
    const vec3_t diagonal = (pos(v, 0) - pos(v, 6)) * 0.2f;
    setVel(v, 0, diagonal);
    setVel(v, 6, diagonal * -1.0f);
    v.particles[3].position[2] += 15;
    double previous = energy(v);
    const double start = previous;
    for (int step = 0; step < 10000; ++step) {
        // The energy is compared after every call, so a rise cannot hide behind a later fall.
        v.simulate(PHYS_MAX_SUBSTEP);
        const double e = energy(v);
        // The relative part of the tolerance covers rounding while the energy is large, the
        // absolute part when it is close to 0. The assert ends the test at the first rise.
        ASSERT_LE(e, previous * (1 + 1e-9) + 1e-9) << "step " << step;
        previous = e;
    }
    EXPECT_LT(previous, start * 1e-3) << "the damping takes the swing out";
}

TEST(VehicleBody, AtRestOnItsOwnCornersItSagsLittle)
{
    // The bottom corners held still, the top ones free under gravity: the top settles within 3 units.
    CPhysEnv v;
    v.buildBody(0, 0, 0);
    // An inverse mass of 0 means that no force can accelerate the particle. The value is kept in
    // both particle arrays, so it is set in both before stepping.
    for (int i = 0; i < 4; ++i) v.particles[i].inverseMass = 0;
    for (int i = 0; i < 4; ++i) v.targetParticles[i].inverseMass = 0;
    for (int step = 0; step < 3000; ++step) v.simulate(1);
    for (int i = 4; i < 8; ++i) {
        EXPECT_GT(pos(v, i).z, 50 - 3) << "particle " << i;
        // The low speed shows that the top has come to rest, not that it happened to pass through
        // the allowed height.
        EXPECT_LT(vec3Length(vel(v, i)), 1e-3) << "particle " << i << " settled";
    }
}

TEST(VehicleBody, NoStepForAZeroNegativeOrNonFiniteTime)
{
    // NaN fails every comparison, so a plain test for dt <= 0 would let it through; it needs to be
    // caught on its own. A step of 1 would have moved the particle by 0.75 on each axis.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        CPhysEnv v;
        v.buildBody(0, 0, 0);
        setVel(v, 2, {1, 1, 1});
        v.simulate(dt);
        expectNear(pos(v, 2), {0, 60, 0}, 0, "no motion");
    }
}

TEST(VehicleBody, AStepThatLeavesANonFiniteValueRestoresTheLastFiniteState)
{
    CPhysEnv v;
    v.buildBody(0, 0, 0);
    // The value itself is finite, just under the float limit of about 3.4e38, so the restored
    // state may keep it. Squaring it or adding two of them is what overflows.
    setVel(v, 4, {3.0e38f, 3.0e38f, 0});  // overflows within the step
    const vec3_t before = pos(v, 4);
    v.simulate(1);
    // The whole body is checked, since the springs could spread a bad value from particle 4 to its
    // neighbours.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(v.particles[i].position[k]));
            ASSERT_TRUE(std::isfinite(v.particles[i].velocity[k]));
        }
    expectNear(pos(v, 4), before, 0, "back where it was");
}

TEST(VehicleBody, PlacingLaysTheBoxAlongTheAxes)
{
    struct row_t {
        const char* what;
        vec3_t forward, up;
        vec3_t p0, p7, position;
    };
    const row_t rows[] = {
        {"forward y, up z", {0, 1, 0}, {0, 0, 1}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"lengths do not matter", {0, 7, 0}, {0, 0, 0.5f}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"forward x, up z", {1, 0, 0}, {0, 0, 1}, {45, 30, -20}, {-45, 30, 20}, {0, 0, 20}},
        {"zero forward: square to up", {0, 0, 0}, {0, 0, 1}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"forward along up: square to up", {0, 0, 3}, {0, 0, 1}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"zero up: up is z", {0, 1, 0}, {0, 0, 0}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"both zero", {0, 0, 0}, {0, 0, 0}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
        {"non-finite forward", {std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 1}, {-30, 45, -20}, {-30, -45, 20}, {0, 0, 20}},
    };
    // The placed box reaches 45 along forward, 30 to the side and 20 along up from the given
    // point. Particle 0 is the front, bottom corner on the side of up x forward: -x when forward
    // is y, +y when forward is x. Unusable axes fall back to up z and a forward square to up.
    for (const row_t& r : rows) {
        CPhysEnv v;
        // Built away from the origin, so a trace of the old place would show in the positions
        // below.
        v.buildBody(5, 5, 5);
        v.forwardAxis = r.forward;
        v.upAxis = r.up;
        v.place(0, 0, 0, 1, 2, 3);
        expectNear(pos(v, 0), r.p0, 1e-4f, r.what);
        expectNear(pos(v, 7), r.p7, 1e-4f, r.what);
        expectNear(v.position, r.position, 1e-4f, r.what);
        for (int i = 0; i < 8; ++i) expectNear(vel(v, i), {1, 2, 3}, 0, r.what);
        // Placing changes the box from 60 by 60 by 50 to 60 by 90 by 40, so the rest lengths must
        // be taken anew, or the springs would at once pull it back to the built shape.
        for (int s = 0; s < v.springCount; ++s)
            ASSERT_FLOAT_EQ(v.springs[s].restLength, vec3Length(pos(v, v.springs[s].a) - pos(v, v.springs[s].b))) << r.what;
    }
}

TEST(VehicleBody, AverageVelocityHalvesTowardsEachOfTheFirstSevenParticles)
{
    CPhysEnv v;
    v.buildBody(0, 0, 0);
    for (int i = 0; i < 8; ++i) setVel(v, i, {128, -256, 64});
    setVel(v, 7, {1000, 1000, 1000});  // the eighth is not counted
    vec3_t out;
    v.averageVelocity(out);
    // Starting from 0, each particle moves the value halfway to its own velocity. Seven halvings
    // leave 1/128 missing, so x is 127 and not 128. With unequal velocities the later particles
    // weigh more: the seventh counts half, the first 1/128.
    expectNear(out, vec3_t(128, -256, 64) * (1 - 1.0f / 128), 1e-3f, "v x (1 - 1/128)");
}

TEST(VehicleBody, ABlastThrowsTheFirstSevenParticlesAwayFromBelowThePoint)
{
    struct row_t {
        const char* what;
        vec3_t point;    // the blast; its centre is 30 below
        vec3_t dv0;      // particle 0's change of velocity (particle 0 stands at (60, 0, 0))
    };
    const row_t rows[] = {
        {"100 units along -x", {-40, 0, 30}, {50, 0, 10}},
        {"50 units below", {60, 0, -20}, {0, 0, 100 + 10}},
        {"half a unit away: r counts as 1", {60.5f, 0, 30}, {-5000, 0, 10}},
        {"on the particle: straight up", {60, 0, 30}, {0, 0, 5000 + 10}},
    };
    // The push is 5000 / r away from the centre, plus 10 upwards. In the first row the centre is
    // (-40, 0, 0) and r is 100, giving 50 along x. A distance under 1 counts as 1, which caps the
    // push at 5000, and at distance 0 there is no direction, so up is used.
    for (const row_t& r : rows) {
        CPhysEnv v;
        v.buildBody(0, 0, 0);
        v.blast(r.point.x, r.point.y, r.point.z);
        expectNear(vel(v, 0), r.dv0, 1e-2f, r.what);
        // Particle 7 is left out of the blast altogether, even of the fixed upward 10.
        expectNear(vel(v, 7), {0, 0, 0}, 0, r.what);
        for (int i = 0; i < 7; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v.particles[i].velocity[k])) << r.what;
    }
}

TEST(VehicleBody, OneTextureForTheBodyAndTheFourWheels)
{
    CPhysEnv v;
    v.setTexture(42);
    EXPECT_EQ(v.vehicle.texture, 42u);
    for (const roue& w : v.wheels) EXPECT_EQ(w.texture, 42u);
}

TEST(VehicleBody, AContactTakesOnlyTheVelocityIntoTheFace)
{
    struct row_t {
        const char* what;
        vec3_t velocity, after;
    };
    const row_t rows[] = {
        {"sliding into the floor", {5, 0, -2}, {5, 0, 0}},
        {"leaving the floor: no pull back", {5, 0, 2}, {5, 0, 2}},
        {"along it", {0, 3, 0}, {0, 3, 0}},
    };
    for (const row_t& r : rows) {
        CPhysEnv v;
        v.buildBody(0, 0, 0);
        setVel(v, 0, r.velocity);
        // The contact is written by hand, so the response is tested without a map or a collision
        // search.
        v.contactCount = 1;
        v.contacts[0].particle = 0;
        v.contacts[0].normal[2] = 1;
        // The contact lies 0.5 above the particle along the normal, as if the corner had sunk that
        // far into the floor.
        for (int k = 0; k < 3; ++k) v.contacts[0].position[k] = v.particles[0].position[k] + (k == 2 ? 0.5f : 0);
        v.cancelNormalVelocity(v.particles);
        // Only a negative speed along the normal is removed: (5, 0, -2) has -2 along z and becomes
        // (5, 0, 0), while +2 is kept.
        expectNear(vel(v, 0), r.after, 1e-6f, r.what);
        // The position is corrected in every row, including the one where the particle is already
        // leaving the floor.
        EXPECT_FLOAT_EQ(v.particles[0].position[2], 0.5f) << r.what << ": pushed out to the contact's place";
    }
}
