// vehicle_keys_test.cpp - the Engine's vehicles: F8 enters and leaves the player's own vehicle and F7
// clears the parked ones (with the debug setting or in operator mode only), a blast pushes the
// parked vehicles near it, and the map objects of the web service become parked vehicles that the
// frame keeps standing on bv_arena.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/aplayer.h"
#include "core/engine_vehicles.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/phys_env.h"
#include "map/world.h"
#include "test_web_service.h"

namespace {

constexpr int KEY_F7 = 0x76, KEY_F8 = 0x77;

class VehicleKeys : public EngineWindowSuite {
protected:
    void SetUp() override
    {
        EngineWindowSuite::SetUp();
        if (!e) return;
        if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
        me = new Aplayer;
        me->isLocal = true;
        me->ready = true;
        me->position = vec3_t(-600, 0, 36);  // a spawn of the arena
        createPlayerVehicle(*me);
        e->players = {me};
        e->playerCount.store(1);
        e->localIndex = 0;
    }
    void TearDown() override
    {
        if (!e) return;
        e->players.clear();
        e->playerCount.store(0);
        if (me) destroyPlayerVehicle(*me);
        delete me;
        for (CPhysEnv* v : e->parkedVehicles) delete v;
        e->parkedVehicles.clear();
        e->config.debug = false;
        e->operatorMode = false;
    }
    // One press and release of the key, each seen by the controls of a frame.
    void tap(int key)
    {
        e->keyDown[key] = true;
        e->handlePlayerControls();
        e->keyDown[key] = false;
        e->handlePlayerControls();
    }
    Aplayer* me = nullptr;
};

float lowestZ(const CPhysEnv& v)
{
    float m = 1e30f;
    for (int i = 0; i < v.particleCount; ++i) m = std::fmin(m, v.particles[i].position[2]);
    return m;
}

}  // namespace

TEST_F(VehicleKeys, F8EntersAndLeavesAndF7ClearsWithTheDebugSetting)
{
    e->config.debug = true;
    tap(KEY_F8);
    ASSERT_TRUE(me->inVehicle);
    // Placed upright 10 units below the player: its top 20 above that.
    EXPECT_NEAR(me->physEnv->position.z, 36 - 10 + 20, 1e-3);
    EXPECT_NEAR(me->physEnv->upAxis.z, 1, 1e-6);
    EXPECT_TRUE(e->parkedVehicles.empty());

    for (int i = 0; i < 8; ++i) me->physEnv->particles[i].velocity[0] = 4;
    tap(KEY_F8);
    EXPECT_FALSE(me->inVehicle);
    ASSERT_EQ(e->parkedVehicles.size(), 1u);
    const CPhysEnv& parked = *e->parkedVehicles[0];
    EXPECT_NEAR(parked.position.z, 36 + 30 + 20, 1e-3) << "30 units above the player";
    EXPECT_NEAR(parked.particles[3].velocity[0], 4 * (1 - 1.0f / 128), 1e-4) << "at the vehicle's average velocity";
    EXPECT_EQ(parked.vehicle.texture, GLuint(e->vehicleTexture));
    EXPECT_EQ(parked.wheels[3].texture, GLuint(e->vehicleTexture));
    EXPECT_EQ(parked.world, &world);

    tap(KEY_F8);
    tap(KEY_F8);
    EXPECT_EQ(e->parkedVehicles.size(), 2u);
    tap(KEY_F7);
    EXPECT_TRUE(e->parkedVehicles.empty());
}

TEST_F(VehicleKeys, WithoutTheDebugSettingOnlyOperatorModeHasTheKeys)
{
    e->parkedVehicles.push_back(placeParkedVehicle({0, 0, 60}, {0, 1, 0}, {0, 0, 1}));
    tap(KEY_F8);
    tap(KEY_F7);
    EXPECT_FALSE(me->inVehicle);
    EXPECT_EQ(e->parkedVehicles.size(), 1u);
    e->operatorMode = true;
    tap(KEY_F8);
    EXPECT_TRUE(me->inVehicle);
    tap(KEY_F7);
    EXPECT_TRUE(e->parkedVehicles.empty());
}

TEST_F(VehicleKeys, ABlastPushesOnlyTheParkedVehiclesWithinReach)
{
    CPhysEnv* near = placeParkedVehicle({0, 0, 60}, {0, 1, 0}, {0, 0, 1});
    CPhysEnv* far = placeParkedVehicle({400, 0, 60}, {0, 1, 0}, {0, 0, 1});
    e->parkedVehicles = {near, far};
    // The reach is measured from the body's position lowered by 30 (here z = 50).
    e->blastParkedVehicles({100, 0, 50});
    EXPECT_GT(std::fabs(near->particles[0].velocity[0]), 1);
    EXPECT_EQ(far->particles[0].velocity[0], 0);
    EXPECT_EQ(far->particles[0].velocity[2], 0);
}

TEST_F(VehicleKeys, TwoMapObjectsOfTheWebServiceBecomeTwoVehiclesStandingOnTheArena)
{
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    testWebService_t service;
    ASSERT_GT(service.port(), 0);
    service.setAnswer("get_objet",
                      "<O><OBJ><TYPE>1</TYPE><X>-600</X><Y>-225</Y><Z>60</Z><DX>1</DX><DY>0</DY><DZ>0</DZ>"
                      "<HX>0</HX><HY>0</HY><HZ>1</HZ></OBJ>"
                      "<OBJ><TYPE>2</TYPE><X>600</X><Y>-175</Y><Z>60</Z><HX>0</HX><HY>0</HY><HZ>1</HZ></OBJ></O>");
    const bool offline = e->webClient.offline;
    e->webClient.offline = false;
    e->webClient.setHost(service.host().c_str());
    e->webClient.get_objet("bv_arena", &e->parkedVehicles, e->account);
    e->webClient.offline = offline;
    ASSERT_EQ(e->parkedVehicles.size(), 2u);
    for (CPhysEnv* v : e->parkedVehicles) v->setTexture(e->vehicleTexture);

    // The first faces +x: its particle 0 (front, +30 to the side) is 45 ahead and 30 to the left.
    const CPhysEnv& first = *e->parkedVehicles[0];
    EXPECT_NEAR(first.particles[0].position[0], -600 + 45, 1e-3);
    EXPECT_NEAR(first.particles[0].position[1], -225 + 30, 1e-3);
    EXPECT_NEAR(first.particles[0].position[2], 60 - 20, 1e-3);
    // The second has no forward direction: it stands square to its up axis all the same.
    const CPhysEnv& second = *e->parkedVehicles[1];
    EXPECT_NEAR(second.position.z, 60 + 20, 1e-3);
    EXPECT_NEAR(std::fabs(second.particles[0].position[2] - second.particles[4].position[2]), 40, 1e-3);

    // 20 s of frames at 60 a second: both come down on the floor (z = 0) and stay on it.
    frameTime = 1 / 60.0f;
    for (int f = 0; f < 1200; ++f) e->drawParkedVehicles();
    for (const CPhysEnv* v : e->parkedVehicles) {
        EXPECT_GE(lowestZ(*v), PHYS_PARTICLE_RADIUS - 0.1f);
        EXPECT_LT(lowestZ(*v), PHYS_PARTICLE_RADIUS + 0.5f);
        EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.z));
    }
}
