// local_player_test.cpp - the local player on bv_testbed driven frame by frame with a fake clock: the
// floor, the 15-unit step, the fall from the ledge, the ladder, turning and firing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <cstring>
#include <vector>

#include "core/frame_limiter.h"
#include "core/hit_scan.h"
#include "core/look_at.h"
#include "core/effects.h"
#include "core/random.h"
#include "core/teams.h"
#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "platform/clock.h"
#include "players_fixture.h"

namespace {

constexpr float FRAME_SECONDS = 0.016f;
constexpr float STAND_Z = 30.1f;  // the floor's top is z = 0

class LocalPlayerOnTestbed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl = new glTestContext;
        if (!gl->ok()) return;
        applyFixedGlState();
        loadWorldMap(world, "bv_testbed", 0);
        loaded = true;
    }
    static void TearDownTestSuite() {
        world.unloadMap();
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        if (!loaded) GTEST_SKIP() << "no GL context: " << gl->error();
        setClockSource(&clock);
        clock.now = 1000000;
        frameTime = FRAME_SECONDS;
        e->screenState.store(51);
        e.local().dead = false;
        e.local().team = TEAM_GIGN;
        e.local().selectWeapon(0, e->weaponModels);
        e->moveSpeed = e.local().weaponModel.speed * 40;  // as the frame sets it: 200 with the USP
        e->config.keys[0] = 'Z';  // forward
        e->config.keys[1] = 'S';  // back
    }
    void TearDown() override { setClockSource(nullptr); }

    void place(vec3_t at) {
        e->moveCamera.position = at;
        e.local().position = at;
        e->onGround = true;
        e->stepped = e->savedStepped = false;
        e->jumpSpeed = 0;
        e->fallStart = int(uint32_t(nowMs()));
    }
    // One frame moving by (dx, dy) units, as the controls leave it.
    void frame(float dx = 0, float dy = 0) {
        clock.advanceMs(16);
        e->moveVelocity = vec3_t(dx, dy, 0);
        e->stepLocalPlayer();
    }
    vec3_t at() { return e.local().position; }

    static inline glTestContext* gl = nullptr;
    static inline bool loaded = false;
    fakeClock_t clock;
    engineWithPlayers e;
};

}  // namespace

TEST_F(LocalPlayerOnTestbed, StandsOnTheFloorPressedDownTenUnitsAFrame) {
    place({100, 900, 40});
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(at().z, STAND_Z, 1e-3);
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_FLOAT_EQ(e->moveVelocity.z, -10);
        EXPECT_TRUE(e->onGround);
        EXPECT_NEAR(at().z, STAND_Z, 1e-3);
    }
    EXPECT_TRUE(e.local().onGround);
    EXPECT_FALSE(e->cameraOutside);
    EXPECT_EQ(e->moveCamera.position.z, at().z);
    EXPECT_EQ(e->worldCamera.position.x, e->firstPersonEye.x);
}

TEST_F(LocalPlayerOnTestbed, WritesAMoveLineAtEachPostureChangeWithTheHighestZBefore) {
    place({100, 900, STAND_Z});
    std::ostringstream lines;
    std::streambuf* saved = std::cerr.rdbuf(lines.rdbuf());
    e->reportedPosture = -1;
    for (int i = 0; i < 20; ++i) frame();  // standing: one line
    // A jump, as the controls start it.
    e->jumpSpeed = 264;
    e->fallStart = int(uint32_t(nowMs()));
    e->onGround = false;
    for (int i = 0; i < 80; ++i) frame();
    std::cerr.rdbuf(saved);
    const std::string text = lines.str();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.find("move stand 100.0 900.0 30.1"), 0u) << text;
    const size_t air = text.find("\nmove air 100.0 900.0 "), landed = text.find("\nmove stand 100.0 900.0 30.1 ");
    ASSERT_NE(air, std::string::npos) << text;
    ASSERT_GT(landed, air) << text;
    // The top of the jump: about 264 squared over twice 784 above the floor's stand (frame by frame).
    EXPECT_NEAR(std::atof(text.c_str() + landed + 29), STAND_Z + 264.0 * 264.0 / (2 * 784), 3.0) << text;
}

TEST_F(LocalPlayerOnTestbed, ClimbsTheFifteenUnitStep) {
    place({100, 100, STAND_Z});
    bool stepped = false;
    for (int i = 0; i < 50; ++i) {
        frame(4, 0);
        stepped = stepped || e->stepped;
    }
    EXPECT_TRUE(stepped);
    EXPECT_GT(at().x, 250);
    EXPECT_NEAR(at().z, 15 + STAND_Z, 0.2);
}

TEST_F(LocalPlayerOnTestbed, FallsFromTheLedgeWithGravity) {
    // The ledge: x 1000..1300, y 900..1024, top z 216; walking toward -y away from the ladder.
    place({1250, 960, 216 + STAND_Z});
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_NEAR(at().z, 216 + STAND_Z, 0.05) << "stands on the ledge";
    int frames = 0;
    while (e->onGround && frames++ < 60) frame(0, -4);
    ASSERT_FALSE(e->onGround) << "walked off the edge";
    EXPECT_DOUBLE_EQ(e->jumpSpeed, -10);
    std::vector<double> speeds;
    for (int i = 0; i < 8; ++i) {
        frame();
        speeds.push_back(e->vertSpeed);
        EXPECT_NEAR(e->moveVelocity.z, e->vertSpeed * FRAME_SECONDS, 1e-3);
    }
    EXPECT_NEAR(speeds[0], -10 - 784 * 0.016, 1e-6);
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i] - speeds[i - 1], -784 * 0.016, 1e-6);
    for (int i = 0; i < 120 && !e->onGround; ++i) frame();
    EXPECT_TRUE(e->onGround);
    EXPECT_NEAR(at().z, STAND_Z, 0.05) << "landed on the floor";
}

TEST_F(LocalPlayerOnTestbed, ClimbsTheLadderToTheLedge) {
    // The ladder: x 1100..1164, y 868..900, in front of the ledge's edge at y 900 (a slab, z 200..216).
    e->keyDown['Z'] = true;
    // View level: forward climbs at sin 45 degrees of the speed.
    place({1132, 845, STAND_Z});
    frame(0, 4);
    ASSERT_TRUE(e->onLadder);
    EXPECT_NEAR(e->moveVelocity.z, 4 * std::sin(45 * DEG2RAD), 1e-4);
    EXPECT_NEAR(e->moveVelocity.y, 4 * std::cos(45 * DEG2RAD), 1e-4);

    // Looking up, the climb goes up the slab's edge and over onto the ledge.
    place({1132, 840, STAND_Z});
    e->viewCamera.angles[0] = -25;
    e.local().bodyModel.headPitch = 25;
    for (int i = 0; i < 200; ++i) frame(0, 4);
    e->keyDown['Z'] = false;
    EXPECT_GT(at().y, 900) << "on the ledge";
    EXPECT_NEAR(at().z, 216 + STAND_Z, 0.2);
    EXPECT_TRUE(e->onGround);
}

TEST_F(LocalPlayerOnTestbed, OnTheLadderTheClimbFollowsTheViewWhicheverKeyIsHeld) {
    struct row_t {
        const char* what;
        char key;
        float headPitch;  // a third of the view's pitch, positive looking up
        float climb;      // this frame's vertical move for a 4-unit step
    } rows[] = {
        {"forward, looking up", 'Z', 25, 4 * std::sin(75 * DEG2RAD)},
        {"forward, looking down", 'Z', -25, -4 * std::sin(75 * DEG2RAD)},
        {"back, looking down climbs down", 'S', -25, -4 * std::sin(75 * DEG2RAD)},
        {"back, looking up", 'S', 25, 4 * std::sin(75 * DEG2RAD)},
        {"back, the view level", 'S', 0, 4 * std::sin(45 * DEG2RAD)},
    };
    for (const row_t& r : rows) {
        place({1132, 845, STAND_Z});
        e->keyDown['Z'] = e->keyDown['S'] = false;
        e->keyDown[int(r.key)] = true;
        e->viewCamera.angles[0] = -r.headPitch;
        e.local().bodyModel.headPitch = r.headPitch;
        frame(0, 4);
        ASSERT_TRUE(e->onLadder) << r.what;
        EXPECT_NEAR(e->moveVelocity.z, r.climb, 1e-4) << r.what;
    }
    e->keyDown['Z'] = e->keyDown['S'] = false;
}

TEST_F(LocalPlayerOnTestbed, TurnsWithTheMoveKick) {
    place({100, 900, STAND_Z});
    frame();
    e->moveKick = vec3_t(0, 0, 90);
    frame();
    e->moveKick = vec3_t();
    EXPECT_FLOAT_EQ(e->moveCamera.angles[2], 90);
    EXPECT_FLOAT_EQ(e.local().angles[1], 90);
    // The aim offset (-30, 285) turned a quarter: the player looks along -y.
    const vec3_t look = e->lookPoint - at();
    EXPECT_NEAR(look.x, -30, 1e-3);
    EXPECT_NEAR(look.y, -285, 1e-3);
}

namespace {
// Stands the player at a point looking along the yaw, chains the faces its camera sees as the frame
// does before the shot, and fires once.
void fireFrom(engineWithPlayers& e, std::function<void()> frameOnce, float yaw, const camera_t* chainsFrom = nullptr) {
    e->moveCamera.angles[2] = yaw;
    frameOnce();
    world.collectVisibleFaces(chainsFrom ? *chainsFrom : e->worldCamera);
    e.local().firing = true;
    e.local().shotStarted = true;
    e->fireLocalShot();
}
}  // namespace

TEST_F(LocalPlayerOnTestbed, FiresAtTheWallItFaces) {
    world.setProjection(640, 480);
    recordingSender& sent = e.sent;
    place({100, 900, STAND_Z});
    fireFrom(e, [this] { frame(); }, 180);  // toward the wall at x = 0
    EXPECT_TRUE(sent.impacts.empty()) << "alone in the session nothing is sent";
    e.addPlayer(9, TEAM_TERRO)->visible = false;
    fireFrom(e, [this] { frame(); }, 180);
    EXPECT_FALSE(e.local().firing) << "the flag is cleared after the shot";
    ASSERT_EQ(sent.impacts.size(), 1u);
    const netImpact_t& hit = sent.impacts[0];
    EXPECT_EQ(hit.hitFlag, NET_HIT_MAP);
    EXPECT_NEAR(hit.point.x, 0, 0.01);
    EXPECT_NEAR(hit.direction.x, -1, 1e-4) << "the impact's normal points into the wall";
    EXPECT_NE(e->viewKick.x, 0) << "the shot kicked the view";

    // No shot without a started shot, or from outside the map.
    sent.impacts.clear();
    e.local().firing = true;
    e.local().shotStarted = false;
    e->fireLocalShot();
    e.local().firing = e.local().shotStarted = true;
    e->cameraOutside = true;
    e->fireLocalShot();
    EXPECT_TRUE(sent.impacts.empty());
}

TEST_F(LocalPlayerOnTestbed, ShotgunPelletsGoStraightFirstThenTakeNewAimsAndLeaveOneKick) {
    world.setProjection(640, 480);
    e.addPlayer(9, TEAM_TERRO)->visible = false;
    e.local().selectWeapon(7, e->weaponModels);  // SPAS, six pellets
    ASSERT_EQ(e.local().weaponModel.pelletsPerShot, 6);
    int n = 0;  // draws that spread the pellets over the wall
    setGameRandSource([&] { return (n++ * 7919) % (GAME_RAND_MAX + 1); });
    place({100, 900, STAND_Z});
    e->moveCamera.angles[2] = 180;  // toward the wall at x = 0
    frame();
    world.collectVisibleFaces(e->worldCamera);
    const vec3_t eye = e->firstPersonEye;
    vec3_t ahead = e->lookPoint - eye;
    vec3Normalize(ahead);
    const vec3_t straight = eye + ahead * (-eye.x / ahead.x);  // where the view meets the wall
    const float pitch = e->viewCamera.angles[0], yaw = e->viewCamera.angles[2], moveYaw = e->moveCamera.angles[2];
    e.local().firing = e.local().shotStarted = true;
    e->fireLocalShot();
    setGameRandSource({});

    const std::vector<netImpact_t>& impacts = e.sent.impacts;
    ASSERT_EQ(impacts.size(), 6u) << "one impact per pellet";
    EXPECT_NEAR(impacts[0].point.x, 0, 0.01);
    EXPECT_NEAR(impacts[0].point.y, straight.y, 0.01) << "the first pellet goes straight along the view";
    EXPECT_NEAR(impacts[0].point.z, straight.z, 0.01);
    for (size_t i = 1; i < impacts.size(); ++i) {
        EXPECT_NEAR(impacts[i].point.x, 0, 0.01) << i;
        EXPECT_GT(std::hypot(impacts[i].point.y - straight.y, impacts[i].point.z - straight.z), 0.5f)
            << "pellet " << i << " takes a new aim";
        EXPECT_GT(std::hypot(impacts[i].point.y - impacts[i - 1].point.y, impacts[i].point.z - impacts[i - 1].point.z),
                  0.01f)
            << "pellet " << i << " is not the one before it";
    }
    // Each later pellet took the kick before it back: the cameras keep only the last one.
    EXPECT_NE(e->viewKick.x, 0);
    EXPECT_NEAR(e->viewCamera.angles[0], pitch + e->viewKick.x, 1e-4);
    EXPECT_NEAR(e->viewCamera.angles[2], yaw + e->viewKick.z, 1e-4);
    EXPECT_NEAR(e->moveCamera.angles[2], moveYaw + e->moveKick.z, 1e-4);
    EXPECT_FALSE(e.local().firing);
}

TEST_F(LocalPlayerOnTestbed, ExplosivesHandTheirProjectileToTheManager) {
    world.setProjection(640, 480);
    recordingSender& sent = e.sent;
    std::vector<projectileLaunch_t> launched;
    projectileLaunchWatcher = [&](const projectileLaunch_t& l) { launched.push_back(l); };
    e->localDpnid = 77;
    e.addPlayer(9, TEAM_TERRO)->visible = false;

    e.local().selectWeapon(25, e->weaponModels);  // grenade
    place({1000, 500, STAND_Z});
    fireFrom(e, [this] { frame(); }, 0);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].kind, PROJECTILE_GRENADE);
    EXPECT_EQ(launched[0].owner, 77u);
    EXPECT_NEAR(launched[0].start.x, at().x, 1e-3);
    EXPECT_NEAR(vec3Length(launched[0].direction), 1, 1e-4);
    EXPECT_GT(launched[0].direction.x, 0.99f);
    ASSERT_EQ(sent.projectiles.size(), 1u);
    EXPECT_EQ(sent.projectiles[0].kind, PROJECTILE_GRENADE);
    EXPECT_TRUE(sent.impacts.empty());
    EXPECT_EQ(e->explosionDamageMax, float(e.local().weaponModel.damageMax));

    // A laser mine needs a wall within 100 units: none in front, nothing thrown or sent.
    e.local().selectWeapon(26, e->weaponModels);  // c4
    place({1500, 500, STAND_Z});
    fireFrom(e, [this] { frame(); }, 90);
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(sent.projectiles.size(), 1u);
    // Close to the wall at y = 0, it spans to the wall across at y = 1024 (both seen by a camera that
    // looks along the room: the player's own view would not see the wall behind it).
    camera_t along;
    along.position = vec3_t(1000, 512, 60);
    along.view = lookAtMatrix(along.position, vec3_t(2048, 512, 60), vec3_t(0, 0, 1));
    place({2000, 60, STAND_Z});
    fireFrom(e, [this] { frame(); }, 90, &along);
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[1].kind, PROJECTILE_C4);
    EXPECT_NEAR(launched[1].start.y, 0, 0.01);
    EXPECT_NEAR(launched[1].direction.y, 1024, 0.01);
    projectileLaunchWatcher = nullptr;
}

TEST_F(LocalPlayerOnTestbed, DeadPlayerFallsAndTheDeathCameraFollows) {
    place({100, 900, 120});
    e.local().dead = true;
    e->respawnDelay = 0.03f;
    e->worldCamera.position = vec3_t(100, 600, 100);
    for (int i = 0; i < 120; ++i) frame(4, 0);
    EXPECT_EQ(e->respawnDelay, 0);
    EXPECT_EQ(e->moveVelocity.x, 0) << "a dead player does not walk";
    EXPECT_LT(at().z, 60) << "the body fell to the floor";
    EXPECT_GT(at().z, 20);
    EXPECT_NEAR(e->deathLookTarget.z, at().z, 1);
    EXPECT_TRUE(std::isfinite(e->worldCamera.view[0]));
}

TEST_F(LocalPlayerOnTestbed, ExplosionsHurtWhomTheBlastReaches) {
    // A grenade of the weapons document: 99 down to 0 from 80 to 400 units.
    e->explosionFalloffStart = 2, e->explosionFalloffEnd = 10, e->explosionDamageMin = 0, e->explosionDamageMax = 99;
    e->localDpnid = 1;
    Aplayer& me = e.local();
    Aplayer* foe = e.addPlayer(2, TEAM_TERRO);
    Aplayer* mate = e.addPlayer(3, TEAM_GIGN);
    foe->position = mate->position = vec3_t(1800, 900, 30);  // out of reach unless a row moves them
    struct row {
        const char* name;
        vec3_t player;  // where the local player stands
        vec3_t point;
        uint32_t owner;
        int health;  // the local player's afterwards
    };
    // The glass pane at x 1100..1104, y 50..150, up to z 120, stands between the first two.
    const row rows[] = {
        {"in the open, 100 units", {1050, 300, 30}, {1150, 300, 30}, 1, 100 - 93},
        {"behind the glass", {1050, 100, 30}, {1150, 100, 30}, 1, 100},
        {"thrown by another machine", {1050, 300, 30}, {1150, 300, 30}, 2, 100},
        {"one unit beyond the fall-off end, minimum 0", {1050, 300, 30}, {1451, 300, 30}, 1, 100},
    };
    for (const row& r : rows) {
        me.position = r.player;
        me.health = 100;
        e->shakeTime = 0;
        e->explosionPoints = {r.point};
        e->explosionOwners = {r.owner};
        e->applyExplosions();
        EXPECT_EQ(me.health, r.health) << r.name;
        EXPECT_EQ(e->shakeTime, 1) << r.name << ": within 900 units the camera shakes";
    }
    EXPECT_TRUE(e.sent.deaths.empty());

    // With a positive minimum the same point deals it.
    e->explosionDamageMin = 5;
    me.health = 100;
    e->applyExplosions();
    EXPECT_EQ(me.health, 95);

    // Close by: the local player dies once and tells everyone, itself as the killer.
    me.position = vec3_t(1050, 300, 30);
    e->explosionPoints = {vec3_t(1060, 300, 30)};
    e->explosionOwners = {1};
    me.health = 50;
    e->applyExplosions();
    ASSERT_EQ(e.sent.deaths.size(), 1u);
    EXPECT_EQ(e.sent.deaths[0].killerId, 1);
    EXPECT_EQ(e.sent.deaths[0].damage, 0);
    EXPECT_LT(me.velocity.x, 0) << "thrown away from the point";
    // Dead now, the next blast neither hurts it nor tells everyone of a second death.
    ASSERT_TRUE(me.dead);
    const int healthOfTheDead = me.health;
    e->shakeTime = 0;
    e->applyExplosions();
    EXPECT_EQ(e.sent.deaths.size(), 1u);
    EXPECT_EQ(me.health, healthOfTheDead);
    EXPECT_EQ(e->shakeTime, 1) << "the dead player still hears and feels it";
    me.dead = false;

    // Other players: a foe always, a team-mate only under the normal rule.
    me.position = vec3_t(100, 900, 30);
    foe->position = vec3_t(1050, 300, 30);
    mate->position = vec3_t(1050, 310, 30);
    e->explosionPoints = {vec3_t(1150, 300, 30)};
    for (int mode : {DAMAGE_FRIENDLY, DAMAGE_NORMAL}) {
        e->damageMode = mode;
        e.sent.clear();
        e->applyExplosions();
        ASSERT_EQ(e.sent.damages.size(), mode == DAMAGE_NORMAL ? 2u : 1u) << mode;
        EXPECT_EQ(e.sent.damageTo[0], 2u);
        EXPECT_EQ(e.sent.damages[0].damage, int(std::floor(5 + 94 * (1 - 20.0f / 320))));
        EXPECT_FLOAT_EQ(e.sent.damages[0].knockback.x, 1150) << "the message carries the point";
    }
}

TEST_F(LocalPlayerOnTestbed, FootstepsFollowTheWeaponsPace) {
    Aplayer& me = e.local();
    me.running = true;
    me.lastFootstepTick = tickCount();
    const bool side = me.footstepSide;
    // USP pace 5: a step every 240 ms.
    for (int i = 0; i < 15; ++i) {  // 240 ms
        clock.advanceMs(16);
        e->playFootsteps();
    }
    EXPECT_EQ(me.footstepSide, side);
    clock.advanceMs(16);
    e->playFootsteps();
    EXPECT_NE(me.footstepSide, side);
    // A remote player steps at its replay's period, and not at all without one.
    Aplayer* other = e.addPlayer(2, TEAM_TERRO);
    other->running = true;
    other->footstepInterval = 0;
    const bool otherSide = other->footstepSide;
    e->playFootsteps();
    EXPECT_EQ(other->footstepSide, otherSide);
    other->footstepInterval = 300;
    e->playFootsteps();
    EXPECT_NE(other->footstepSide, otherSide);

    me.weaponModel.speed = 0;  // no pace: no steps, nothing divided by zero
    clock.advanceMs(1000);
    e->playFootsteps();
    EXPECT_NE(me.footstepSide, side);
}

TEST_F(LocalPlayerOnTestbed, KnockbackPushesAndFadesAndAZeroFrameTimeStaysFinite) {
    place({1000, 500, STAND_Z});
    frame();
    e.local().knockback = vec3_t(300, 0, 0);
    const float x = at().x;
    frame();
    EXPECT_NEAR(at().x - x, 300 * FRAME_SECONDS, 0.01) << "pushed by the knock-back";
    EXPECT_NEAR(e.local().knockback.x, 300 - 200 * FRAME_SECONDS, 1e-3) << "shrinks by 200 a second";
    EXPECT_NEAR(e.local().velocity.x, 0, 1e-3) << "the knock-back is not the player's own velocity";
    e.local().knockback = vec3_t(6, 0, 0);
    frame();
    EXPECT_EQ(e.local().knockback.x, 0) << "below 5 it stops";

    frameTime = 0;
    e.local().knockback = vec3_t(300, 0, 0);
    frame(1, 0);
    EXPECT_TRUE(std::isfinite(e.local().velocity.x));
    EXPECT_TRUE(std::isfinite(at().x));
}

TEST_F(LocalPlayerOnTestbed, FallingOutOfTheMapPutsThePlayerOnASpawnPoint) {
    place({1000, 500, -5000});
    frame();
    EXPECT_GT(at().z, -100) << "taken from below -4096 to the spawn point";
    EXPECT_LT(vec3Length(e->moveCamera.position - at()), 1e-3);
}
