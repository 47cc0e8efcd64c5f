// projectiles_test.cpp - grenades, missiles, smoke grenades and laser mines on a fake clock: flight and
// bounces in bv_testbed, fuses near the clock wrap, proximity, parked vehicles, the mine's beam, and the
// explosion's damage through the explosion code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "collision/testbed_fixture.h"
#include "core/aplayer.h"
#include "core/engine.h"
#include "effects_fixture.h"
#include "graphics/effect_time.h"
#include "graphics/particles.h"
#include "graphics/projectiles.h"
#include "players/players_fixture.h"
#include "map/trace_ray.h"

namespace {

// Takes its argument by value because vec3Normalize works in place; a brace literal in a table row
// can so be passed directly.
vec3_t unit(vec3_t v) {
    vec3Normalize(v);
    return v;
}

// A projectile manager, its particle manager and the frame's lists, stepped at a frame rate.
struct flight_t {
    // Declared before the manager, which is built with its address: members are constructed in
    // this order and destroyed in reverse, so the particles outlive the manager that points at
    // them.
    pParticleManager_t particles;
    pGrenadeManager_t manager;
    std::vector<vec3_t> points, positions;
    std::vector<uint32_t> owners, dpnids;
    std::vector<Aplayer*> players;
    std::vector<CPhysEnv*> vehicles;
    fakeClock_t& clock;

    // A null world means a flight with no map to hit; the tests of fuses and proximity use that.
    flight_t(World* world, fakeClock_t& c) : manager(world, &particles), clock(c) {}
    // One frame of 1/fps seconds; true when something exploded in it.
    bool step(int fps) {
        // The frame time in seconds and the clock in microseconds must move together, since flight
        // follows the one and fuses the other. The integer division drops less than a microsecond
        // a frame: at 60 fps the clock gains 16666.
        frameTime = 1.0f / float(fps);
        clock.now += 1000000 / fps;
        // Points and owners are this frame's output, emptied so that the result speaks for this
        // step alone. Positions, dpnids, players and vehicles are input that a test sets once and
        // that stays for later steps.
        points.clear();
        owners.clear();
        manager.update(points, owners, positions, dpnids, players, vehicles);
        // Only a recorded explosion point counts. A smoke grenade bursts without one, so its tests
        // look at only() instead.
        return !points.empty();
    }
    // Gives the last projectile visited, or null when none is left, as after an explosion. Fetch
    // it again after each step rather than keep it, because an update may delete the system behind
    // it.
    grenade_t* only() {
        grenade_t* found = nullptr;
        manager.forEachProjectile([&](pGrenSystem_t&, grenade_t& g) { found = &g; });
        return found;
    }
    int systemsOfType(int type) {
        int n = 0;
        particles.forEachSystem([&](pSystem_t& s) { n += s.type == type; });
        return n;
    }
};

class ProjectilesInTestbed : public OnTestbed {
protected:
    void SetUp() override {
        OnTestbed::SetUp();
        // The source is held by address, so setting the time on the next line, and every later
        // step, is seen by the code under test.
        setClockSource(&clock);
        clock.now = int64_t(500000) * 1000;
        // A fixed number in place of chance makes every run fly the same way.
        setGameRandSource([] { return 16384; });
    }
    void TearDown() override {
        // The clock is a member of this fixture, so the global source must let go of it before the
        // fixture is destroyed.
        setClockSource(nullptr);
        setGameRandSource({});
    }
    fakeClock_t clock;
};

struct throwRow_t {
    const char* what;
    vec3_t start, direction;
    int fps;
    // An exclusive limit, sized to the step: one at 10 fps lasts thirty times as long as one at
    // 300 fps, hence 40 against 2 on the floor. The slope's row allows 200 because the grenade
    // comes to rest on the block.
    float liesBelow;  // the height it explodes at, having fallen and bounced
};

// The room spans x 0 to 2048, y 0 to 1024, z 0 to 384; along y = 900 nothing stands in it.
bool insideRoom(const vec3_t& p) {
    // Half a unit of slack on each side lets a grenade touch a surface without counting as
    // outside.
    return p.x >= -0.5f && p.x <= 2048.5f && p.y >= -0.5f && p.y <= 1024.5f && p.z >= -0.5f && p.z <= 384.5f;
}

TEST_F(ProjectilesInTestbed, GrenadesBounceOffFloorWallsAndCeilingWithoutTunnelling) {
    // A bounce puts the grenade back where its step began, so it lies within a step of the surface.
    const throwRow_t rows[] = {
        {"down onto the floor at 10 fps", {300, 900, 100}, unit({0.5f, 0, -1}), 10, 40},
        {"down onto the floor at 300 fps", {300, 900, 100}, unit({0.5f, 0, -1}), 300, 2},
        {"at the west wall at 10 fps", {60, 900, 100}, {-1, 0, 0}, 10, 40},
        {"at the west wall at 300 fps", {60, 900, 100}, {-1, 0, 0}, 300, 2},
        {"into the south-west corner at 10 fps", {40, 40, 40}, unit({-1, -1, -1}), 10, 40},
        {"onto the block's slope at 10 fps", {450, 300, 300}, {0, 0, -1}, 10, 200},
        {"at the ceiling at 10 fps", {300, 900, 340}, {0, 0, 1}, 10, 40},
    };
    for (const throwRow_t& row : rows) {
        SCOPED_TRACE(row.what);
        // A new flight for each row, so that nothing thrown by an earlier one is found by only()
        // or counted.
        flight_t f(map, clock);
        ASSERT_TRUE(f.manager.add(new pGrenSystemSimple_t, row.start, row.direction, true, 7));
        bool exploded = false;
        // Four seconds of frames, one more than the fuse: a grenade that never explodes ends the
        // loop and fails below instead of hanging the test.
        for (int frame = 0; frame < row.fps * 4 && !exploded; ++frame) {
            exploded = f.step(row.fps);
            // Null in the frame of the explosion; that last place is checked through the recorded
            // point after the loop.
            if (grenade_t* g = f.only()) {
                ASSERT_TRUE(insideRoom(g->position)) << "frame " << frame;
            }
        }
        // Has to stop the test here, as the lines below read the first point and owner.
        ASSERT_TRUE(exploded);
        EXPECT_TRUE(insideRoom(f.points[0]));
        // Bounced, never left hanging where it met the wall: it lies on the floor or the block.
        EXPECT_LT(f.points[0].z, row.liesBelow);
        EXPECT_EQ(f.owners[0], 7u);
    }
}

TEST_F(ProjectilesInTestbed, AGrenadeThrownUpComesDownAndExplodesWhereItLiesAfterThreeSeconds) {
    flight_t f(map, clock);
    f.manager.add(new pGrenSystemSimple_t, {300, 900, 50}, {0, 0, 1}, true, 7);
    float highest = 0;
    int frame = 0;
    for (; frame < 60 * 4; ++frame) {
        // Leaves before the height is read: once the grenade has exploded only() is null.
        if (f.step(60)) break;
        highest = std::max(highest, f.only()->position.z);
    }
    // The count is of steps before the exploding one, so 180 makes 3.0 s; the tolerance is three
    // frames.
    EXPECT_NEAR(frame / 60.0f, 3.0f, 0.05f);
    // 300 units/s up against five times the manager's gravity, doubled by the step: 180 units up.
    EXPECT_NEAR(highest, 230, 6);
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_NEAR(f.points[0].x, 300, 1);
    EXPECT_LT(f.points[0].z, 20);
    EXPECT_GE(f.points[0].z, 0);
    EXPECT_EQ(f.systemsOfType(PSYSTEM_FIRE), 1);
    EXPECT_EQ(f.systemsOfType(PSYSTEM_HE_SMOKE), 1);
}

TEST_F(ProjectilesInTestbed, AMissileSpeedsUpToFourHundredAndExplodesAtTheFirstWall) {
    flight_t f(map, clock);
    f.manager.gravity = {};  // the acceleration alone
    f.manager.add(new pGrenSystemMissile_t, {1000, 900, 100}, {-1, 0, 0}, true, 7);
    float fastest = 0;
    bool exploded = false;
    // Ten seconds is ample: the 1000 units to the wall take about 2.5 s at 400 units/s, plus the
    // time to reach that speed.
    for (int frame = 0; frame < 60 * 10 && !exploded; ++frame) {
        exploded = f.step(60);
        if (grenade_t* g = f.only()) fastest = std::max(fastest, vec3Length(g->velocity));
    }
    ASSERT_TRUE(exploded);
    EXPECT_GE(fastest, 400);
    // A step that begins just under 400 may still speed up by a factor of 1 + 4/60, to about
    // 426.7; one more unit covers rounding.
    EXPECT_LT(fastest, 400 * (1 + 4.0f / 60) + 1) << "no acceleration once at 400";
    EXPECT_LT(f.points[0].x, 60) << "at the west wall";
    EXPECT_GE(f.points[0].x, 0);
}

TEST_F(ProjectilesInTestbed, ABouncingGrenadeThatLeavesTheMapRestsAndExplodesAtItsFuse) {
    flight_t f(map, clock);
    f.manager.add(new pGrenSystemSimple_t, {3000, 500, 100}, {1, 0, 0}, true, 7);  // outside every leaf
    f.step(60);
    grenade_t* g = f.only();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->gravity);
    expectNearVec(g->velocity, {0, 0, 0}, 0);
    // Starts at 1 because a step was already taken above. Coming to rest must not restart or
    // shorten the fuse, so the total is still three seconds.
    int frame = 1;
    while (!f.step(60) && frame < 60 * 4) ++frame;
    EXPECT_NEAR(frame / 60.0f, 3.0f, 0.05f);
}

using Projectiles = EffectClock;

struct fuseRow_t {
    const char* what;
    int type;
    uint32_t start;
    // Added in one jump between two steps of 10 ms, so a wait of 2900 is judged at 2920 ms, before
    // the three seconds, and one of 3100 at 3120, after them.
    uint32_t waitMs;
    bool exploded;
};

TEST_F(Projectiles, FusesNearTheClockWrapFireOnTime) {
    const fuseRow_t rows[] = {
        {"a grenade thrown 2 s before the wrap waits its 3 s", PGREN_GRENADE, 0xFFFFF830, 2900, false},
        {"and explodes after them", PGREN_GRENADE, 0xFFFFF830, 3100, true},
        {"a grenade thrown where the signed range turns", PGREN_GRENADE, 0x7FFFF830, 2900, false},
        {"a missile's far fuse does not fire at once", PGREN_MISSILE, 0xF0000000, 10000, false},
        {"nor near the signed turn", PGREN_MISSILE, 0x40000000, 10000, false},
        {"a smoke grenade bursts after 55 s across the wrap", PGREN_SMOKE, 0xFFFF0000, 55100, true},
        {"a laser mine keeps its 100 s across the wrap", PGREN_LASER, 0xFFFF0000, 99000, false},
        {"and explodes by itself after them", PGREN_LASER, 0xFFFF0000, 100100, true},
    };
    for (const fuseRow_t& row : rows) {
        SCOPED_TRACE(row.what);
        // Ticks are 32-bit milliseconds. 0xFFFFF830 is 2000 short of the wrap, so a three-second
        // fuse ends at tick 1000, a smaller number than its start; a plain comparison of the two
        // would fire it at once.
        setAt(row.start);
        flight_t f(nullptr, clock);
        f.manager.add(makeProjectileSystem(row.type), {0, 0, 0}, {0, 0, 1}, true, 7);
        f.step(100);
        advance(row.waitMs);
        f.step(100);
        // Asks whether the projectile is gone, not what step() returned, because the smoke row
        // leaves no explosion point.
        EXPECT_EQ(f.only() == nullptr, row.exploded);
    }
}

TEST_F(Projectiles, AFuseOfOneExplodesAtTheNextUpdateWhateverTheClock) {
    // A low clock, one just past the signed turn and one just before the wrap. At 0x80000010 the
    // signed difference from a fuse of 1 is negative, as if it were still to come, yet the grenade
    // must go off.
    for (uint32_t start : {0x00000010u, 0x80000010u, 0xFFFFFFF0u}) {
        setAt(start);
        flight_t f(nullptr, clock);
        f.manager.add(new pGrenSystemSimple_t, {0, 0, 0}, {0, 0, 1}, true, 7);
        f.only()->fuse = FUSE_NOW;
        EXPECT_TRUE(f.step(100)) << std::hex << start;
    }
}

TEST_F(Projectiles, AnotherPlayerWithinTwentyUnitsSetsAGrenadeOffNeverItsThrower) {
    struct row_t {
        const char* what;
        uint32_t dpnid;
        float distance;
        bool exploded;
    };
    const row_t rows[] = {
        {"another player 15 units away", 2, 15, true},
        {"another player 25 units away", 2, 25, false},
        {"the thrower himself", 7, 1, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        flight_t f(nullptr, clock);
        f.manager.add(new pGrenSystemSimple_t, {0, 0, 0}, {1, 0, 0}, true, 7);
        // The other players stand at x 21 and 31. From the start point even the nearer one is more
        // than twenty units away; from x = 6 he is 15.
        f.positions = {{6 + row.distance, 0, 0}};  // the first step takes the grenade to x = 6
        // Runs parallel to positions: entry i names the player standing at position i. The
        // thrower's own id is the 7 given to add.
        f.dpnids = {row.dpnid};
        // The result is dropped, but an explosion here would still fail the rows that expect one,
        // since it is read from the second step.
        f.step(100);
        EXPECT_EQ(f.step(100), row.exploded);
    }
}

TEST_F(Projectiles, AParkedVehicleSetsOffGrenadesButNotMissiles) {
    struct row_t {
        const char* what;
        int type;
        float gap;
        bool exploded;
    };
    const row_t rows[] = {
        {"a grenade 40 units from the lowered body", PGREN_GRENADE, 40, true},
        {"a grenade 60 units from it", PGREN_GRENADE, 60, false},
        {"a smoke grenade 40 units from it", PGREN_SMOKE, 40, false},  // records no explosion point
        {"a missile 10 units from it", PGREN_MISSILE, 10, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        flight_t f(nullptr, clock);
        CPhysEnv vehicle;
        // The body counts as lowered, so a height of 30 puts it level with the grenade and the gap
        // along y is the whole distance.
        vehicle.position = {0, row.gap, 30};
        f.vehicles = {&vehicle};
        // A tiny direction and steps of 1 ms keep the projectile practically where it starts, so
        // the gap holds for both steps.
        f.manager.add(makeProjectileSystem(row.type), {0, 0, 0}, {0, 0, 0.01f}, true, 7);
        f.step(1000);
        EXPECT_EQ(f.step(1000), row.exploded);
        if (row.type == PGREN_SMOKE) {
            EXPECT_EQ(f.only(), nullptr) << "it burst all the same";
        }
    }
}

TEST_F(Projectiles, ASmokeGrenadeSmokesFromFiveSecondsOnAndRecordsNoExplosion) {
    flight_t f(nullptr, clock);
    f.manager.gravity = {};
    f.manager.add(new pGrenSystemSmoke_t, {0, 0, 0}, {1, 0, 0}, true, 7);
    // 240 steps come to just under 4 s, before the smoke begins; the 120 after them reach nearly 6
    // s, past it.
    for (int i = 0; i < 60 * 4; ++i) f.step(60);
    EXPECT_EQ(f.systemsOfType(PSYSTEM_HE_SMOKE), 0);
    for (int i = 0; i < 60 * 2; ++i) f.step(60);
    EXPECT_GT(f.systemsOfType(PSYSTEM_HE_SMOKE), 0);
    advance(55000);
    // With the 55 s jump the grenade is about 61 s old and bursts. False here together with a null
    // only() below means it went without recording a point.
    EXPECT_FALSE(f.step(60));
    EXPECT_EQ(f.only(), nullptr);
    EXPECT_GT(f.systemsOfType(PSYSTEM_FIRE), 0);
}

TEST_F(Projectiles, ClearEmptiesTheSystemsAndTheNextUpdateDeletesThem) {
    flight_t f(nullptr, clock);
    f.manager.add(new pGrenSystemSimple_t, {0, 0, 0}, {1, 0, 0}, true, 7);
    f.manager.add(new pGrenSystemLazer_t, {0, 0, 0}, {1, 0, 0}, false, 7);
    f.manager.clear();
    // Clearing works in two stages: the projectiles go at once, while their emptied systems stay
    // counted until an update removes them.
    EXPECT_EQ(f.manager.projectileCount(), 0);
    EXPECT_EQ(f.manager.systemCount(), 2u);
    f.step(60);
    EXPECT_EQ(f.manager.systemCount(), 0u);
}

TEST_F(Projectiles, APeerCannotGrowTheManagerPastItsCap) {
    flight_t f(nullptr, clock);
    for (size_t i = 0; i < pGrenadeManager_t::MAX_SYSTEMS; ++i)
        ASSERT_TRUE(f.manager.add(new pGrenSystemLazer_t, {0, 0, 0}, {1, 0, 0}, false, 9));
    // The cap is inclusive: the system numbered MAX_SYSTEMS was accepted, and the one after it is
    // refused and leaves the count as it was.
    EXPECT_FALSE(f.manager.add(new pGrenSystemLazer_t, {0, 0, 0}, {1, 0, 0}, false, 9));
    EXPECT_EQ(f.manager.systemCount(), pGrenadeManager_t::MAX_SYSTEMS);
}

TEST_F(Projectiles, ZeroFrameTimesAndAZeroDirectionStayFinite) {
    flight_t f(nullptr, clock);
    f.manager.add(new pGrenSystemMissile_t, {0, 0, 0}, {0, 0, 0}, true, 7);
    f.manager.add(new pGrenSystemLazer_t, {0, 0, 0}, {0, 0, 0}, false, 7);
    // Calls update directly because step() derives its frame time from a rate and cannot produce
    // zero. A zero time and a zero direction are the divisors that could turn positions or corners
    // into NaN or infinity.
    frameTime = 0;
    std::vector<vec3_t> points;
    std::vector<uint32_t> owners;
    f.manager.update(points, owners, {}, {}, {}, {});
    f.manager.forEachProjectile([](pGrenSystem_t&, grenade_t& g) {
        EXPECT_TRUE(std::isfinite(g.position.x) && std::isfinite(g.velocity.z));
        for (const vec3_t& c : g.corners) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
    });
}

class LaserMine : public EffectClock {
protected:
    void SetUp() override {
        EffectClock::SetUp();
        files = outfitFiles("equipe1/agtx.mdl");
    }
    std::unique_ptr<Aplayer> posedAt(const vec3_t& at) {
        auto p = std::make_unique<Aplayer>();
        p->bodyModel.attachFiles(files, false);
        p->position = at;
        // Comes after the files and the position are set, since the hit boxes are placed from the
        // posed bones.
        poseBody(*p);
        return p;
    }
    // Where a beam along +x crosses the first hit box of a body posed at (150, 0, 40).
    vec3_t beamLevel() {
        auto p = posedAt({150, 0, 40});
        const studioHitBox_t& box = p->bodyModel.file()->hitBoxes.at(0);
        float mid[3], out[3];
        for (int i = 0; i < 3; ++i) mid[i] = (box.min[i] + box.max[i]) / 2;
        p->bodyModel.posedHitBoxPoint(box.bone, mid, out);
        return {0, out[1], out[2]};
    }
    std::shared_ptr<studioFile_t> files;
};

TEST_F(LaserMine, ABodyAcrossTheBeamSetsTheMineOffOnceArmedThrowerIncluded) {
    struct row_t {
        const char* what;
        vec3_t player;
        uint32_t afterMs;
        bool exploded;
    };
    // A mine on the west wall whose beam reaches 300 units along +x through the body's first hit box.
    const vec3_t mine = beamLevel();
    const row_t rows[] = {
        {"a body across the beam before the mine is armed", {150, 0, 40}, 4000, false},
        {"a body across the beam once armed", {150, 0, 40}, 5100, true},
        {"a body beyond the beam's reach", {400, 0, 40}, 5100, false},
        {"a body beside the beam", {150, 120, 40}, 5100, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        flight_t f(nullptr, clock);
        auto body = posedAt(row.player);
        body->dpnid = 7;  // the thrower: every player counts
        f.players = {body.get()};
        // The direction is not a unit vector here: its length is the beam's reach, so a body at x
        // 150 is within the 300 units and one at 400 is not.
        f.manager.add(new pGrenSystemLazer_t, mine, {300, 0, 0}, true, 7);
        // The wait falls between placing the mine and its first update. Of the two steps after it
        // the second must bring the explosion; one in the first would fail the armed row.
        advance(row.afterMs);
        f.step(100);
        EXPECT_EQ(f.step(100), row.exploded);
    }
}

TEST(ExplosionDamage, AGrenadeOfTheLocalPlayerHurtsAnEnemyThroughTheExplosionCode) {
    fakeClock_t clock;
    setClockSource(&clock);
    engineWithPlayers e;
    e->screenState.store(51);
    engine = &*e;
    Aplayer* enemy = e.addPlayer(2, 1);
    enemy->position = {0, 100, 0};
    // Far out of the blast, so the thrower takes no damage and exactly one message is expected. If
    // a fall-off start of 5 means 200 units, the end of 10 means 400, well short of 2000.
    e.local().position = {0, 2000, 0};
    e->explosionFalloffStart = 5;
    e->explosionFalloffEnd = 10;
    e->explosionDamageMin = 0;
    e->explosionDamageMax = 80;
    pParticleManager_t particles;
    pGrenadeManager_t manager(nullptr, &particles);
    // Owned by the local player and thrown with no direction; with gravity cleared before the
    // first update it stays at the origin, exactly 100 units from the enemy.
    manager.add(new pGrenSystemSimple_t, {0, 0, 0}, {0, 0, 0}, true, e->localDpnid);
    manager.gravity = {};
    // Forty steps of 100 ms make 4 s, enough for the three-second fuse. Stopping at the first
    // point leaves a single explosion to apply.
    for (int i = 0; i < 40 && e->explosionPoints.empty(); ++i) {
        clock.advanceMs(100);
        frameTime = 0.1f;
        // No positions or ids are passed, so only the fuse can set the grenade off, not the
        // enemy's nearness.
        manager.update(e->explosionPoints, e->explosionOwners, {}, {}, e->players, {});
    }
    ASSERT_EQ(e->explosionPoints.size(), 1u);
    e->applyExplosions();
    ASSERT_EQ(e.sent.damages.size(), 1u);
    EXPECT_EQ(e.sent.damageTo[0], 2u);
    // 100 units away, inside the fall-off's start of 200 units: the full 80.
    EXPECT_EQ(e.sent.damages[0].damage, 80);
    // The engine and the clock are locals of this test; the globals must drop them before they go
    // out of scope, or later tests would use dead objects.
    engine = nullptr;
    setClockSource(nullptr);
    frameTime = 0;
}

}  // namespace
