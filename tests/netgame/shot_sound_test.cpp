// shot_sound_test.cpp - a shot in a LAN game on 127.0.0.1 sounds on the other machine: its weapon's slot
// at the shooter's position, counted by the null audio device; the projectile lands in that machine's
// projectile manager with the shooter as its owner.
#include <chrono>
#include <thread>

#include "core/sound_loading.h"
#include "core/sound_slots.h"
#include "loopback_game.h"
#include "platform/audio_device.h"
#include "players/players_fixture.h"

TEST(lanShotSound, TheOtherMachinePlaysTheWeaponsSlotAtTheShootersPosition) {
    forceNullAudioDevice(true);
    resetSoundPlays();
    loopbackGame_t shooter, listener;
    listener.e->loadSounds();
    fillWeaponModelsFromTable(listener.e->weaponModels);
    listener.e->particles = new pParticleManager_t;
    listener.e->grenadeManager = new pGrenadeManager_t(nullptr, listener.e->particles);

    std::snprintf(shooter.e->mapName, sizeof shooter.e->mapName, "bv_arena");
    const uint16_t port = hostOnFreePort(shooter);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(findAndJoin(listener, port));
    ASSERT_TRUE(waitUntil([&] { return shooter.players() == 2 && listener.players() == 2; }));
    const uint32_t shooterId = shooter.locked([](Engine& g) { return g.localDpnid; });
    // The listening machine's Engine is the one whose slots play. Set once both have made their
    // records: before, each session thread would reach the other process's Engine through it.
    listener.locked([](Engine& g) {
        engine = &g;
        return 0;
    });

    // The shooter's record on the listening machine carries the plasma gun, as a state message sets it.
    constexpr int PLASMA = 27;
    const int slot = listener.locked([&](Engine& g) {
        for (Aplayer* p : g.players) {
            if (p->dpnid != shooterId) continue;
            p->position = vec3_t(100, 200, 30);
            p->selectWeapon(PLASMA, g.weaponModels);
            p->fireSound = soundOfSlot(p->weaponModel.soundSlot);
            return p->weaponModel.soundSlot;
        }
        return -1;
    });
    ASSERT_EQ(slot, 68 + PLASMA);

    // The record is unreliable: sent again until it arrives.
    const bool heard = waitUntil([&] {
        sendNetProjectile(shooter.sender, shooter.players(), 2, vec3_t(100, 200, 60), vec3_t(1, 0, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return soundPlayCount(slot) > 0;
    });
    ASSERT_TRUE(heard);
    const soundPlay_t play = lastSoundPlay(slot);
    EXPECT_FALSE(play.relative);
    EXPECT_EQ(play.position.x, 100);
    EXPECT_EQ(play.position.y, 30);  // the map's height is the listener's second axis
    EXPECT_EQ(play.position.z, 200);
    EXPECT_EQ(soundPlayCount(slot), listener.locked([](Engine& g) { return g.grenadeManager->projectileCount(); }));
    listener.locked([&](Engine& g) {
        g.grenadeManager->forEachProjectile([&](pGrenSystem_t& s, grenade_t& p) {
            EXPECT_EQ(s.type, PGREN_MISSILE);
            EXPECT_EQ(p.owner, shooterId);
        });
        return 0;
    });

    shooter.peer.Close(0);
    listener.peer.Close(0);
    engine = nullptr;
    delete listener.e->grenadeManager;
    listener.e->grenadeManager = nullptr;
    delete listener.e->particles;
    listener.e->particles = nullptr;
    forceNullAudioDevice(false);
}
