// vehicle_on_map_test.cpp - vehicles on bv_testbed: dropped on the floor they come to rest on it at
// any frame rate, and driven into a wall they stay on its inner side. No face is collected for drawing
// here (nothing is in view): floor and walls come from the collision grid alone.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/testbed_fixture.h"
#include "map/phys_env.h"

namespace {

// The floor's top is z = 0; the west wall's inner face is the plane x = 0.
constexpr float FLOOR_TOP = 0, WEST_WALL = 0;

// The smallest coordinate of the particles along one axis, 0 for x and 2 for z. fmin passes over a
// NaN, so the tests ask finite() first; otherwise a broken particle could go unnoticed here.
float lowest(const CPhysEnv& v, int axis) {
    float m = 1e30f;
    for (int i = 0; i < v.particleCount; ++i) m = std::fmin(m, v.particles[i].position[axis]);
    return m;
}

bool finite(const CPhysEnv& v) {
    for (int i = 0; i < v.particleCount; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(v.particles[i].position[k]) || !std::isfinite(v.particles[i].velocity[k])) return false;
    return true;
}

// The greatest speed, as the length of the velocity vector, so movement in any direction counts
// against having settled.
float fastest(const CPhysEnv& v) {
    float m = 0;
    for (int i = 0; i < v.particleCount; ++i) {
        const float* u = v.particles[i].velocity;
        m = std::fmax(m, std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
    }
    return m;
}

struct rate_t {
    const char* what;
    float frameTime;
    int frames;
};

class VehicleOnTestbed : public OnTestbed {
protected:
    // The axes are set between buildBody and place, replacing whatever the new body holds. The
    // caller owns the vehicle and deletes it.
    CPhysEnv* make(const vec3_t& at, const vec3_t& forward, const vec3_t& velocity)
    {
        CPhysEnv* v = new CPhysEnv;
        v->world = map;
        v->buildBody(at.x, at.y, at.z);
        v->forwardAxis = forward;
        v->upAxis = vec3_t(0, 0, 1);
        v->place(at.x, at.y, at.z, velocity.x, velocity.y, velocity.z);
        return v;
    }
};

}  // namespace

TEST_F(VehicleOnTestbed, ADroppedVehicleRestsAboveTheFloorAtAnyFrameRate)
{
    // The first two rows cover the same time, 3600 / 60 = 300 * 0.2 = 60 s.
    const rate_t rates[] = {{"60 s at 60 frames a second", 1 / 60.0f, 3600},
                            {"60 s at 5 frames a second", 0.2f, 300},
                            {"one 3 s frame, then 60 s at 60", 3.0f, 1}};
    for (const mapFace_t* head : map->textureBuckets) ASSERT_EQ(head, nullptr) << "no face in the draw lists";
    for (const rate_t& r : rates) {
        SCOPED_TRACE(r.what);
        CPhysEnv* v = make({1100, 700, 80}, {0, 1, 0}, {0, 0, 0});  // clear of walls and steps
        // Checked after each frame and not just at the end, so a particle that dips through the
        // floor and comes back is caught too.
        for (int f = 0; f < r.frames; ++f) {
            v->simulate(vehicleFrameStep(r.frameTime));
            ASSERT_TRUE(finite(*v)) << "frame " << f;
            ASSERT_GT(lowest(*v, 2), FLOOR_TOP) << "frame " << f;
        }
        // Another 60 s at a steady rate for each row. The row with a single 3 s frame needs it to
        // come to rest before the checks below.
        for (int f = 0; f < 3600; ++f) v->simulate(vehicleFrameStep(1 / 60.0f));
        ASSERT_TRUE(finite(*v));
        // At rest a particle's position is one radius above the floor; the band allows 0.1 below
        // that and 0.5 above.
        EXPECT_GE(lowest(*v, 2), FLOOR_TOP + PHYS_PARTICLE_RADIUS - 0.1f) << "on the floor, not in it";
        EXPECT_LT(lowest(*v, 2), FLOOR_TOP + PHYS_PARTICLE_RADIUS + 0.5f) << "on the floor, not above it";
        // Particles 4 to 7 are the top, each paired with the one four places before it. The pairs
        // stand 40 apart, so a gap of 37 or less fails.
        for (int i = 4; i < 8; ++i)
            EXPECT_GT(v->particles[i].position[2] - v->particles[i - 4].position[2], 40 - 3) << "the top sags at most 3";
        EXPECT_LT(fastest(*v), 0.05f) << "settled";
        delete v;
    }
}

TEST_F(VehicleOnTestbed, DrivenIntoAWallNoParticleCrossesItsPlane)
{
    // The frame times add up to 20 s, 20 s and 60 s.
    const rate_t rates[] = {{"at 60 frames a second", 1 / 60.0f, 1200}, {"at 5 frames a second", 0.2f, 100},
                            {"in 3 s frames", 3.0f, 20}};
    for (const rate_t& r : rates) {
        for (float speed : {20.0f, 200.0f}) {
            SCOPED_TRACE(r.what);
            SCOPED_TRACE(speed);
            CPhysEnv* v = make({250, 500, 30}, {-1, 0, 0}, {-speed, 0, 0});
            float nearest = 1e30f;
            for (int f = 0; f < r.frames; ++f) {
                v->simulate(vehicleFrameStep(r.frameTime));
                ASSERT_TRUE(finite(*v)) << "frame " << f;
                // The closest approach over the whole drive, since the vehicle may have moved back
                // from the wall by the last frame.
                nearest = std::fmin(nearest, lowest(*v, 0));
                ASSERT_GT(lowest(*v, 0), WEST_WALL) << "frame " << f;
                ASSERT_GT(lowest(*v, 2), FLOOR_TOP) << "frame " << f;
            }
            // Without this a vehicle that stopped short of the wall would pass the crossing checks
            // without testing them.
            EXPECT_LT(nearest, WEST_WALL + PHYS_PARTICLE_RADIUS + 1) << "it reached the wall";
            delete v;
        }
    }
}
