// engine_hud.cpp - the overlay's head-up display step, the information line, the crosshair or scope,
// and the damage indicators the damage receiver adds.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/energy_bar.h"
#include "core/engine_hud.h"
#include "core/sound_loading.h"
#include "graphics/crosshair.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/hud.h"
#include "map/world.h"
#include "platform/clock.h"

namespace {
// Turns the local player's record and energy into breathing sound, weapon and health figures, an
// information line and a crosshair. drawOverlay calls the three draw methods: drawHud reads the
// player without locking, so its caller must hold playersLock, while drawCrosshair takes that lock
// itself. The fonts are shared between texts, so a size set for one text must be put back.
constexpr int BREATHING_SLOT = 0;
constexpr double PI = 3.14159265358979323846;
constexpr uint32_t RATE_PERIOD_MS = 1000;

// Prints with a font at a size for this one text, then gives the font its size back.
void printSized(font_t* font, int size, int x, int y, const char* text) {
    // A missing font prints nothing, so callers can pass a font slot without testing it.
    if (!font) return;
    const int kept = font->size;
    font->size = size;
    font->print(x, y, text);
    font->size = kept;
}
}  // namespace

// The volume reaches zero at energy 50, the same point where restarting stops. With configVolume
// 80, energy 25 gives (100 - 50) * 80 / 100 = 40, and energy 100 gives -80, clamped to 0.
breathing_t breathingFor(double energy, double configVolume) {
    breathing_t b;
    b.volume = std::clamp((100 - 2 * energy) * configVolume / 100, 0.0, 100.0);
    b.restart = energy < 50;
    return b;
}

float hudLookAngle(const Aplayer& p) { return float((3 * p.angles[2] - p.angles[1]) * PI / 180); }

void Engine::drawHud() {
    Aplayer* me = localPlayer();
    if (!hud || !me) return;
    if (energyBar) energyBar->regenerate();
    // Without an energy bar the player counts as fully rested, which makes the breathing silent.
    const double energy = energyBar ? energyBar->energy : 100;
    const breathing_t breath = breathingFor(energy, config.volume);
    setSoundSlotVolume(BREATHING_SLOT, breath.volume);
    if (breath.restart && !soundSlotPlaying(BREATHING_SLOT)) replaySoundSlot(BREATHING_SLOT);

    const Model_MDL& weapon = me->weaponModel;
    hud->draw(weapon.ammoInClip, weapon.magazineSize, me->health, int(energy), playerCount.load(), weapon.weaponName,
              hudLookAngle(*me));
    d2Colour(1, 0, 0, 1);
    char text[64];
    // The precision stops the copy at the end of the name array, even if no terminator is found
    // there.
    std::snprintf(text, sizeof text, "%.*s", int(sizeof weapon.weaponName), weapon.weaponName);
    printSized(fonts[1], 16, 350, 55, text);
    d2Colour(1, 1, 0, 1);
    std::snprintf(text, sizeof text, "%d/%d", weapon.ammoInClip, weapon.magazineSize);
    printSized(fonts[0], 20, 382, 20, text);
    if (gammaKeysHeld && fonts[0]) {
        std::snprintf(text, sizeof text, "Gamma = %d", config.gamma);
        fonts[0]->print(20, clientHeight / 2, text);
    }
    d2DepthWrites(true);
}

void Engine::drawInfoLine() {
    ++infoFrameCount;
    const uint32_t now = tickCount();
    // The unsigned difference stays right when the tick counter wraps. The rate is a plain count,
    // not divided by the time: 61 draws in 1005 ms show as 61.
    if (now - infoRateTick > RATE_PERIOD_MS) {
        infoFrameRate = infoFrameCount;
        infoFrameCount = 0;
        infoRateTick = now;
    }
    char text[200];
    if (config.debug || lanMode || !account)
        std::snprintf(text, sizeof text, "FPS: %d FACES :%i", infoFrameRate, world.visibleFaceCount);
    else
        std::snprintf(text, sizeof text, "Niveau: %d | Grade: %s | N.Armes: %d | FPS: %d ", account->level.load(),
                      account->gradeNameCopy().c_str(), account->weaponLevel.load(), infoFrameRate);
    d2Colour(0.5f, 0.9f, 0.8f, 1);
    printSized(fonts[0], 16, 0, 0, text);
    d2Blend(false);
}

void Engine::drawCrosshair() {
    if (thirdPersonView || !crosshair) return;
    bool dead = true;
    {
        // Dead and the weapon's zoom are written by the receivers: read under the lock, drawn after.
        std::lock_guard<criticalSection_t> hold(playersLock);
        const Aplayer* me = localPlayer();
        if (!me) return;
        // Copied out so that the player pointer is not used once the lock is released.
        dead = me->dead;
        crosshair->mode = crosshairModeFor(zoomActive, me->weaponModel.zoom);
    }
    if (!menuMode && !dead) crosshair->draw(clientWidth, clientHeight);
}

void Engine::addDamageIndicator(float angle) {
    if (hud) hud->addDamageIndicator(angle);
}
