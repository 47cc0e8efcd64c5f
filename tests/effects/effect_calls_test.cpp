// effect_calls_test.cpp - the game's calls into the effects: which manager each one feeds with which kind,
// the player's own particle manager made off the main thread, the projectile kinds of a throw and of a
// record, and clearing between rounds.
#include <gtest/gtest.h>

#include <memory>
#include <atomic>
#include <thread>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/effects.h"
#include "effects_fixture.h"

namespace {

// Checks the free functions through which the game starts its effects. The fixture builds an
// Engine with one manager for each sort of effect and publishes it in the global engine, and the
// tests then call the functions and look into the managers to see what arrived. The lists run
// newest first, so the expected sequences read backwards from the order of the calls. The last
// test needs no engine: it drives three managers from two threads at once.
class EffectCalls : public EffectClock {
protected:
    void SetUp() override {
        EffectClock::SetUp();
        e = std::make_unique<Engine>();
        e->particles = new pParticleManager_t;
        e->viewParticles = new pParticleManager_t(vec3_t(0, 0, -392));
        e->grenadeManager = new pGrenadeManager_t(nullptr, e->particles);
        e->markManager = new mMarkManager_t;
        e->markManager->allocPool();
        // Gives each type its own number, so a texture found in another manager tells which slot
        // it was taken from.
        for (int t = 0; t < PSYSTEM_TYPE_COUNT; ++t) e->particles->texture[t] = GLuint(100 + t);
        engine = e.get();
    }
    void TearDown() override {
        // The global is cleared before the managers are deleted, so no call can reach a deleted
        // one through it.
        engine = nullptr;
        delete e->particles;
        delete e->viewParticles;
        delete e->grenadeManager;
        delete e->markManager;
        EffectClock::TearDown();
    }
    // Gives the types in list order, newest first, and an empty list for a player without a
    // manager.
    static std::vector<int> typesIn(pParticleManager_t* m) {
        std::vector<int> out;
        if (m) m->forEachSystem([&](pSystem_t& s) { out.push_back(s.type); });
        return out;
    }
    std::unique_ptr<Engine> e;
};

// The new manager takes its texture numbers from the world's manager. Slot 2 gets 105, the number
// of slot 5, and slots 1, 3 and 7 stay 0.
TEST_F(EffectCalls, APlayersParticleManagerIsMadeOnAnotherThreadWithTheWorldsTextures) {
    Aplayer player;
    std::thread joining([&] { player.createVehicleAndParticles(); });  // as on the dispatch thread
    // The join comes before the first look at the player, so the other thread's writes are
    // finished and visible.
    joining.join();
    ASSERT_NE(player.particles, nullptr);
    expectNearVec(player.particles->gravity, {0, 0, -100}, 0);
    const GLuint expected[PSYSTEM_TYPE_COUNT] = {100, 0, 105, 0, 104, 105, 106, 0};  // blood, fire, smoke, smoke2
    for (int t = 0; t < PSYSTEM_TYPE_COUNT; ++t) EXPECT_EQ(player.particles->texture[t], expected[t]) << t;
}

TEST_F(EffectCalls, EachCallFeedsItsManagerWithItsKind) {
    Aplayer victim;
    victim.createVehicleAndParticles();
    emitPlayerBlood(victim);
    emitPlayerSmoke(victim);
    EXPECT_EQ(typesIn(victim.particles), (std::vector<int>{PSYSTEM_SMOKE, PSYSTEM_BLOOD}));
    addHitParticles(victim, {1, 2, 3});
    // Smoke was at the front before this call, so finding blood there proves that a new system was
    // added and not the earlier one seen again.
    EXPECT_EQ(typesIn(victim.particles).front(), PSYSTEM_BLOOD);
    addImpactBurst({1, 2, 3});
    addWorldMuzzleFlash({1, 2, 3});
    // Two calls leave three systems, so this checks both their kinds and the order in which they
    // are added.
    EXPECT_EQ(typesIn(e->particles), (std::vector<int>{PSYSTEM_SPARK, PSYSTEM_DEBRIS, PSYSTEM_BLOOD_IMPACT}));
    addViewMuzzleFlash(victim);
    EXPECT_EQ(typesIn(e->viewParticles), (std::vector<int>{PSYSTEM_SPARK}));
    addShotMark({10, 0, 0}, {1, 0, 0});
    addShotMark({10, 0, 0}, {0, 0, 0});  // no surface: nothing
    EXPECT_EQ(e->markManager->liveCount(), 1);
    Aplayer withoutManager;
    emitPlayerBlood(withoutManager);  // nothing to add to: nothing happens
}

// The marks are added as blood, glow and shot, so the newest-first list of textures reads shot 1,
// glow 3, blood 2.
TEST_F(EffectCalls, AReplayedShotLeavesItsMarksDebrisAndSparkInTheWorldsManagers) {
    e->markManager->shotTexture = 1, e->markManager->otherTexture = 2, e->markManager->glowTexture = 3;
    addMarkOfKind(MARK_BLOOD, 3, {0, 10, 10}, {1, 0, 0});
    addMarkOfKind(MARK_GLOW, 3, {0, 10, 10}, {100, 0, 0});
    addMarkOfKind(MARK_SHOT, 3, {0, 10, 10}, {1, 0, 0});
    std::vector<GLuint> textures;
    e->markManager->forEachLive([&](const mark_t& m) { textures.push_back(m.texture); });
    EXPECT_EQ(textures, (std::vector<GLuint>{1, 3, 2}));
    addBoomParticles({0, 10, 10}, {-1, 0, 0});
    addBurstParticles({50, 10, 10}, {-50, 0, 0});
    EXPECT_EQ(typesIn(e->particles), (std::vector<int>{PSYSTEM_SPARK, PSYSTEM_DEBRIS}));
    int debris = 0;
    e->particles->forEachSystem([&](pSystem_t& s) {
        if (s.type == PSYSTEM_DEBRIS) debris = s.liveCount();
    });
    // A velocity other than zero selects the paired form of debris, 10 pairs or 20 particles. With
    // a zero one there would be only 10.
    EXPECT_EQ(debris, 20) << "debris along the velocity: pairs";
}

// A period of 0 means still running and -1 stopped. Each launch stops the projectiles already
// there, so the missile is stopped by the smoke throw. The remote grenade comes after the smoke
// and leaves its period at 0.
TEST_F(EffectCalls, AThrowStopsTheOtherProjectilesARecordDoesNot) {
    struct row_t {
        int launchKind;
        int type;
    };
    const row_t rows[] = {{PROJECTILE_C4, PGREN_LASER},
                          {PROJECTILE_GRENADE, PGREN_GRENADE},
                          {PROJECTILE_PLASMA, PGREN_MISSILE},
                          {PROJECTILE_SMOKE, PGREN_SMOKE}};
    for (const row_t& row : rows) {
        projectileLaunch_t launch;
        launch.kind = row.launchKind;
        launch.direction = {1, 0, 0};
        launch.owner = 5;
        launchProjectile(launch);
    }
    // Owner 9 sets the remote record apart from the four throws, which belong to 5.
    addRemoteProjectile(PGREN_GRENADE, {}, {1, 0, 0}, 9);
    addRemoteProjectile(42, {}, {1, 0, 0}, 9);  // a number of no kind: nothing
    std::vector<std::pair<int, float>> seen;  // type and period, newest first
    e->grenadeManager->forEachProjectile([&](pGrenSystem_t& s, grenade_t& g) {
        seen.push_back({s.type, s.period});
        // The entry has just been pushed, so a size of 1 means the first one visited, which is the
        // newest and therefore the remote one.
        EXPECT_EQ(g.owner, seen.size() == 1 ? 9u : 5u);
    });
    // Four throws and one remote record make five, so the unknown number 42 added nothing.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::make_pair(int(PGREN_GRENADE), 0.0f));
    EXPECT_EQ(seen[1], std::make_pair(int(PGREN_SMOKE), 0.0f)) << "the remote record stopped nothing";
    EXPECT_EQ(seen[2], std::make_pair(int(PGREN_MISSILE), -1.0f)) << "stopped by the next throw";
    EXPECT_EQ(seen[4].first, int(PGREN_LASER));
}

TEST_F(EffectCalls, ClearingTheEffectsEmptiesMarksAndProjectiles) {
    addShotMark({0, 0, 0}, {1, 0, 0});
    addRemoteProjectile(PGREN_LASER, {}, {1, 0, 0}, 9);
    e->clearEffects();
    EXPECT_EQ(e->markManager->liveCount(), 0);
    EXPECT_EQ(e->grenadeManager->projectileCount(), 0);
}

}  // namespace

namespace {

// The session's dispatch thread adds (and a duel's end clears) while the frame updates: each manager's own
// lock keeps its lists whole (TSan watches this test).
TEST(EffectManagersAcrossThreads, AddsAndClearsFromAnotherThreadMeetTheFramesUpdates) {
    pParticleManager_t particles;
    // Declared after the particle manager it points to, so it is destroyed first.
    pGrenadeManager_t grenades(nullptr, &particles);
    mMarkManager_t marks;
    marks.allocPool();
    std::atomic<bool> done{false};
    std::thread session([&] {
        for (int i = 0; i < 300; ++i) {
            particles.add(new pSystemSmoke_t, {float(i), 0, 0}, {});
            grenades.add(new pGrenSystemSimple_t, {0, 0, 0}, {1, 0, 0}, false, 2);
            // Clears at 0, 50 and so on up to 250, six times in all, so lists are emptied as well
            // as grown while the other thread works on them.
            if (i % 50 == 0) {
                marks.clear();
                grenades.clear();
            }
        }
        // Set after the last add, so the frame loop keeps running until the session has finished.
        done = true;
    });
    std::vector<vec3_t> points;
    std::vector<uint32_t> owners;
    while (!done) {
        frameTime = 0.01f;
        grenades.update(points, owners, {}, {}, {}, {});
        particles.update(0.01f);
        marks.addMark({1, 0, 0}, {0, 0, 0}, MARK_SHOT, 3);
        marks.update();
    }
    // The counts below are read with no other thread running, and a std::thread must be joined
    // before it is destroyed.
    session.join();
    // How the threads interleave differs from run to run, so only the caps can be checked and no
    // exact count.
    EXPECT_LE(grenades.systemCount(), pGrenadeManager_t::MAX_SYSTEMS);
    EXPECT_LE(particles.systemCount(), pParticleManager_t::MAX_SYSTEMS);
    // This is a plain TEST without the clock fixture, so no TearDown resets the global frame time.
    frameTime = 0;
}

}  // namespace
