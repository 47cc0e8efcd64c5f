// sound_slots_test.cpp - the 100 slots on the null audio device: what each slot loads, positioned and
// relative plays as counted, the fallback sample, the slot settings, the listener, and plays from threads.
#include <gtest/gtest.h>

#include <SFML/Audio/Listener.hpp>

#include <cmath>
#include <thread>
#include <vector>

#include "core/data_files.h"
#include "core/sound_loading.h"
#include "gl_test_context.h"
#include "sound_fixture.h"

namespace {

TEST_F(SoundsOnNullDevice, LoadingReadsEveryWavOfTheDataTreeAndLeavesTheEmptySlotsSilent) {
    // The capture must begin before the load, or lines printed while loading would be missed.
    cerrCapture lines;
    e->loadSounds();
    EXPECT_EQ(lines.str(), "") << "every file of the tree reads";
    EXPECT_TRUE(e->fallbackSound.loaded);
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        const bool empty = soundSlotPath(slot).empty();
        EXPECT_EQ(e->sounds[slot].loaded, !empty);
        // Every slot with a file holds a fallback pointer, even when its own sample loaded; only
        // empty slots have none.
        EXPECT_EQ(e->sounds[slot].fallback == nullptr, empty);
        playSoundSlot(slot);
        // The exact count relies on the reset in SetUp and on one play per slot in this loop.
        EXPECT_EQ(soundPlayCount(slot), empty ? 0 : 1) << "an empty slot plays nothing";
    }
}

TEST_F(SoundsOnNullDevice, EachSlotHasItsFileAndItsDistances) {
    struct row_t {
        int slot;
        const char* file;
        float minimumDistance, attenuation;
    };
    // The rows sample slots with different settings: attenuation is 1 at 88 and 91 but 10 at 68
    // and 95. The three rows without a file have only their path checked, since the loop skips the
    // rest for them.
    const row_t rows[] = {
        {0, "data/sound/souffle.wav", 512, 10},
        {12, "data/sound/pl_dirt1.wav", 40, 10},
        {31, "data/sound/pl_dirt2.wav", 40, 10},
        {42, "data/sound/radio/suivezmoi.wav", 512, 10},
        {56, "data/sound/impactmur11.wav", 100, 3},
        {59, "data/sound/impactmur4.wav", 100, 3},
        {68, "data/weapons/sons/USP.wav", 512, 10},
        {88, "data/weapons/sons/M-40A4.wav", 512, 1},
        {91, "data/weapons/sons/Silver-AWP.wav", 512, 1},
        {95, "data/weapons/sons/plasma.wav", 512, 10},
        {2, "", 512, 10},
        {67, "", 512, 10},
        {96, "", 512, 10},
    };
    e->loadSounds();
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(soundSlotPath(row.slot), row.file);
        if (!*row.file) continue;
        EXPECT_DOUBLE_EQ(e->sounds[row.slot].minimumDistance, row.minimumDistance);
        EXPECT_DOUBLE_EQ(e->sounds[row.slot].attenuation, row.attenuation);
        // 80 is the volume the fixture puts in the configuration before the sounds are loaded.
        EXPECT_DOUBLE_EQ(e->sounds[row.slot].volume, 80);
    }
}

TEST_F(SoundsOnNullDevice, APlayAtAPointIsPlacedWithTheMapsHeightAsTheListenersSecondAxis) {
    e->loadSounds();
    // The second and third coordinates trade places: {10, 20, 30} is recorded as x 10, y 30, z 20.
    playSoundSlotAt(30, {10, 20, 30});
    const soundPlay_t at = lastSoundPlay(30);
    EXPECT_FALSE(at.relative);
    EXPECT_EQ(at.position.x, 10);
    EXPECT_EQ(at.position.y, 30);
    EXPECT_EQ(at.position.z, 20);
    EXPECT_EQ(at.minimumDistance, 40);
    EXPECT_EQ(at.attenuation, 10);
    EXPECT_EQ(at.volume, 80);
    EXPECT_FALSE(at.fallback);

    playSoundRelative(&e->sounds[10]);
    EXPECT_TRUE(lastSoundPlay(10).relative) << "the local player's own sounds";
    // Slot 0 is loaded with attenuation 10, so the 0 recorded here comes from replay and not from
    // the slot's settings. With 0 the sound does not fade with distance.
    e->sounds[0].replay();
    EXPECT_EQ(lastSoundPlay(0).attenuation, 0) << "the heartbeat is heard at full volume";
}

TEST_F(SoundsOnNullDevice, TenPlaysOfOneSlotInAFrameSoundTenTimes) {
    e->loadSounds();
    // No play may replace or merge with one made just before it, even for the same slot and the
    // same point.
    for (int i = 0; i < 10; ++i) playSoundSlotAt(25, {0, 0, 0});
    EXPECT_EQ(soundPlayCount(25), 10);
}

TEST_F(SoundsOnNullDevice, SlotSettingsAreBoundedAsLoaded) {
    struct row_t {
        float minimumDistance, attenuation;
        int volume;
        double wantDistance, wantAttenuation, wantVolume;
    };
    // A distance of 0 or -3 is raised to 0.1, an attenuation of -2 to 0, and a volume of 150 or -5
    // is brought to 100 or 0. The wanted values are doubles because 0.1 as a float would fail the
    // comparison.
    const row_t rows[] = {
        {0, 5, 50, 0.1, 5, 50},
        {-3, -2, 150, 0.1, 0, 100},
        {20, 0, -5, 20, 0, 0},
    };
    e->loadSounds();
    for (const row_t& row : rows) {
        // Must be set before the call below, which takes the slot's volume from the configuration
        // at that moment.
        e->config.volume = row.volume;
        e->loadSoundSlot(40, "data/sound/chat.wav", row.minimumDistance, row.attenuation);
        EXPECT_DOUBLE_EQ(e->sounds[40].minimumDistance, row.wantDistance);
        EXPECT_DOUBLE_EQ(e->sounds[40].attenuation, row.wantAttenuation);
        EXPECT_DOUBLE_EQ(e->sounds[40].volume, row.wantVolume);
    }
}

TEST_F(SoundsOnNullDevice, AMissingOrBadFilePlaysTheFallbackWithOneLine) {
    tempDir dir;
    ASSERT_TRUE(writeBytes(dir.file("bad.wav"), "RIFF\x10\0\0\0WAVEjunk"));
    // Loads the fallback sample too, which the plays in the loop depend on.
    e->loadSounds();
    for (const std::string& path : {dir.file("bad.wav"), dir.file("absent.wav")}) {
        SCOPED_TRACE(path);
        // Both paths use slot 40, so the counts are cleared on each pass for the 1 expected below
        // to hold.
        resetSoundPlays();
        cerrCapture lines;
        EXPECT_FALSE(e->loadSoundSlot(40, path, 512, 10));
        EXPECT_EQ(lines.lines(), 1);
        EXPECT_NE(lines.str().find(path), std::string::npos);
        playSoundSlotAt(40, {1, 2, 3});
        EXPECT_EQ(soundPlayCount(40), 1);
        EXPECT_TRUE(lastSoundPlay(40).fallback);
    }
    // Without a fallback sample either, the slot is silent.
    e->fallbackSound = snSample_t();
    // The last pass of the loop left a count of 1 on this slot, which would hide the silence
    // checked at the end.
    resetSoundPlays();
    cerrCapture lines;
    e->loadSoundSlot(40, dir.file("absent.wav"), 512, 10);
    EXPECT_EQ(lines.lines(), 1);
    playSoundSlotAt(40, {1, 2, 3});
    EXPECT_EQ(soundPlayCount(40), 0);
}

TEST_F(SoundsOnNullDevice, ASlotNumberOutsideTheTablePlaysNothing) {
    e->loadSounds();
    // -1 and 100 lie just outside the two ends of the table; the others are far off.
    for (int slot : {-1, 100, 1000, -100000}) {
        playSoundSlot(slot);
        playSoundSlotAt(slot, {});
        EXPECT_EQ(soundOfSlot(slot), nullptr);
    }
    // Adding up every slot also catches a bad number that was wrapped or clamped into the table,
    // such as 100 playing slot 0.
    int total = 0;
    for (int s = 0; s < SOUND_SLOT_COUNT; ++s) total += soundPlayCount(s);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(soundOfSlot(68), &e->sounds[68]);
}

TEST_F(SoundsOnNullDevice, ACopiedSlotKeepsItsSettingsAndItsSample) {
    e->loadSounds();
    snSound flagSound;
    flagSound = e->sounds[35];
    EXPECT_TRUE(flagSound.loaded);
    // The copy points at the engine's own fallback sample, so it must not be used after the engine
    // is gone.
    EXPECT_EQ(flagSound.fallback, &e->fallbackSound);
    EXPECT_DOUBLE_EQ(flagSound.minimumDistance, 512);
    flagSound.playAt(5, 6, 7);
    // The play is counted under 35, so the copy carries its slot number along with its settings.
    EXPECT_EQ(soundPlayCount(35), 1);
    EXPECT_FALSE(lastSoundPlay(35).fallback);
}

TEST_F(SoundsOnNullDevice, TheListenerStandsAtTheEyeFacingTheTarget) {
    // From eye to target is {0, 0, 100}, so z divided by the length is 1 whether or not the
    // direction is stored normalized. Unlike a play's position, these coordinates are not swapped.
    setSoundListener({10, 30, 20}, {10, 30, 120});
    const sf::Vector3f p = sf::Listener::getPosition();
    const sf::Vector3f d = sf::Listener::getDirection();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.z, 20);
    EXPECT_NEAR(d.z / std::hypot(d.x, d.y, d.z), 1, 1e-5);
    setSoundListener({1, 1, 1}, {1, 1, 1});  // no direction: the last one stays
    // Divides by the length of the earlier direction, so a listener reset to zero would give 0 and
    // fail.
    EXPECT_NEAR(sf::Listener::getDirection().z / std::hypot(d.x, d.y, d.z), 1, 1e-5);
}

TEST_F(SoundsOnNullDevice, PlaysOfOneSlotFromSeveralThreadsAreAllCounted) {
    e->loadSounds();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) playSoundSlotAt(54, {float(i), 0, 0});
        });
    // Joining comes before the count is read, and before TearDown clears the global engine
    // pointer. A lost update between threads would leave the total below 400.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(soundPlayCount(54), 400);
}

}  // namespace
