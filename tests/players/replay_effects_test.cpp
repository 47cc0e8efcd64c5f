// replay_effects_test.cpp - what a replayed shot leaves (marks of its kinds, the impact and fire sounds)
// and the sounds of the local animation (the death sound once per death, the fire sound per shot), with
// the real decal manager and the sound slots on the null audio device.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>

#include "core/sound_loading.h"
#include "core/random.h"
#include "core/sound_slots.h"
#include "graphics/decals.h"
#include "graphics/particles.h"
#include "platform/audio_device.h"
#include "mdl_fixture.h"
#include "players_fixture.h"
#include "weapon_files.h"

namespace {

constexpr int DEATH_SLOT = 11;

class ReplayEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // The null device must be chosen before loadSounds opens any sound, and the play counts of
        // earlier tests are cleared so that each test counts from 0.
        forceNullAudioDevice(true);
        resetSoundPlays();
        e->loadSounds();
        e->markManager = new mMarkManager_t;
        e->markManager->allocPool();
        // Three different numbers let marksByTexture tell the kinds of mark apart.
        e->markManager->shotTexture = 1;
        e->markManager->otherTexture = 2;
        e->markManager->glowTexture = 3;
        e->particles = new pParticleManager_t;
        engine = &*e;
    }
    void TearDown() override {
        engine = nullptr;
        delete e->markManager;
        delete e->particles;
        // The Engine outlives TearDown, since e is destroyed with the fixture, so it must not be
        // left holding deleted managers.
        e->markManager = nullptr;
        e->particles = nullptr;
        // An empty source removes the fixed draw a test may have set, which would otherwise last
        // into later tests.
        setGameRandSource({});
        forceNullAudioDevice(false);
    }
    // Live marks by their texture: 1 a shot's, 2 a player's, 3 the glow along the shot.
    std::map<GLuint, int> marksByTexture() {
        std::map<GLuint, int> out;
        e->markManager->forEachLive([&](mark_t& m) { ++out[m.texture]; });
        return out;
    }
    engineWithPlayers e;
};

netImpact_t shot(uint32_t tick, int hitFlag) {
    netImpact_t s;
    s.point = {100, 0, 50};
    s.origin = {0, 0, 50};
    s.direction = {1, 0, 0};
    s.hitFlag = hitFlag;
    s.tick = tick;
    return s;
}

}  // namespace

TEST_F(ReplayEffects, AReplayedShotLeavesItsMarksAndSoundsAndOneThatHitTheSkyOnlyTheGlow) {
    Aplayer* shooter = e.addPlayer(2, 1);
    const int fireSlot = e->weaponModels[0].soundSlot;  // the USP's
    // Set by hand because this player never goes through selectWeapon.
    shooter->fireSound = soundOfSlot(fireSlot);
    setGameRandSource([] { return 32767; });  // the largest draw: impact slot 59
    struct row_t {
        const char* what;
        int hitFlag;
        std::map<GLuint, int> marks;
    } rows[] = {
        {"on the map", NET_HIT_MAP, {{1, 1}, {3, 1}}},
        {"on a player", NET_HIT_PLAYER, {{2, 1}, {3, 1}}},
        {"in the sky", NET_HIT_SKY, {{3, 1}}},
    };
    for (const row_t& r : rows) {
        e->markManager->clear();
        resetSoundPlays();
        // At 2100 the shot of 2000 is due and that of 2500 is not, so each count below is 1 with
        // two shots listed.
        std::deque<netImpact_t> events = {shot(2000, r.hitFlag), shot(2500, r.hitFlag)};
        shooter->replayShots(2100, events);
        EXPECT_EQ(marksByTexture(), r.marks) << r.what;
        // This holds for the sky row as well: such a shot leaves no mark where it ends, but its
        // impact sound still plays.
        EXPECT_EQ(soundPlayCount(59), 1) << r.what << ": the impact sound";
        EXPECT_EQ(soundPlayCount(fireSlot), 1) << r.what << ": the shooter's fire sound";
        // The shot ends at x 100, so a sound played at the impact point would not match the
        // shooter's position.
        EXPECT_FLOAT_EQ(lastSoundPlay(fireSlot).position.x, shooter->position.x) << r.what << ": at the shooter";
        EXPECT_EQ(events.size(), 1u) << r.what << ": the later shot waits";
    }
}

TEST_F(ReplayEffects, TheDeathSoundPlaysOncePerDeathAndEachShotPlaysTheFireSound) {
    Aplayer& me = e.local();
    // The files go into the table entry first, because selectWeapon gives the player a copy of it.
    giveWeaponDataFiles(e->weaponModels, 0, "USP");
    me.selectWeapon(0, e->weaponModels);
    me.bodyModel.attachFiles(readModelFiles("data/model/tenues/equipe1/agtx.mdl"), false);
    me.deathSound = soundOfSlot(DEATH_SLOT);
    me.fireSound = soundOfSlot(me.weaponModel.soundSlot);
    me.visible = false;
    e->respawnPlayer(0);
    const int fireSlot = me.weaponModel.soundSlot;
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            me.animStep = 0.01f;
            me.advanceAnimationState(0.01f);
        }
    };
    me.firing = true;
    int shots = 0;
    // Stepping one frame at a time lets shotStarted be read after each, so no shot is missed in
    // the 2 seconds.
    for (int i = 0; i < 200; ++i) {
        step(1);
        shots += me.shotStarted;
    }
    me.firing = false;
    EXPECT_GT(shots, 1);
    EXPECT_EQ(soundPlayCount(fireSlot), shots);
    for (int death = 1; death <= 2; ++death) {
        me.dead = true;
        // 300 frames of 10 ms keep the player dead for 3 s, long enough for a sound restarted by
        // each frame to show in the count.
        step(300);
        EXPECT_EQ(soundPlayCount(DEATH_SLOT), death) << "once per death, however long it lies";
        e->respawnPlayer(0);
        // A few frames alive make the next death a new change from alive to dead, which must play
        // the sound again.
        step(5);
    }
}
