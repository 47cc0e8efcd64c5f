// player_animation.cpp - a player's animation each frame: the local state machine that turns the
// action names into sequences and doubles as the weapon's rate limiter, then the placement and
// drawing of the body and the held weapon.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/random.h"

namespace {

// Turns a player's requested actions into model sequences and frames, then places and draws the
// body and the weapon. Each update advances the animation state first and draws second; a local
// player takes the dead or the alive path, while a remote one is replayed from its queue. On the
// alive path reloading is also the busy flag: a shot raises it and the end of the first-person
// animation lowers it, so the length of that animation sets the rate of fire.
constexpr const char* DEATH_SEQUENCES[9] = {"death1", "death2", "death3", "head", "gutshot",
                                            "left",   "back",   "right",  "forward"};

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

template <size_t N>
void setName(char (&to)[N], const char* from) {
    std::snprintf(to, N, "%s", from);
}

bool hasSequence(const Model_MDL* model, const char* name) {
    if (!model || !model->loaded()) return false;
    for (const studioSequence_t& s : model->file()->sequences)
        if (same(s.label, name)) return true;
    return false;
}

bool isThrown(const char* weapon) { return same(weapon, "grenade") || same(weapon, "fumigene"); }

}  // namespace

const char* randomDeathSequence(const Model_MDL* model) {
    // The product runs from 0 to 8, and 8 needs a draw of exactly 32767, so "forward" is hardly
    // ever first. A draw of 16384 gives just over 4, truncated to 4, "gutshot".
    const int drawn = int(float(gameRand() & 0x7FFF) / 32767.0f * 8.0f);
    const int first = drawn < 0 ? 0 : drawn > 8 ? 8 : drawn;
    if (!model) return DEATH_SEQUENCES[first];
    for (int k = 0; k < 9; ++k) {
        // The search wraps, so each name is tried once: from 7 it goes "right", "forward",
        // "death1" and on. A model with none of them still gets the drawn name, so the result is
        // never null.
        const char* name = DEATH_SEQUENCES[(first + k) % 9];
        if (hasSequence(model, name)) return name;
    }
    return DEATH_SEQUENCES[first];
}

playerSnapshot_t Aplayer::firstReplaySnapshot() {
    playerSnapshot_t s;
    s.sequenceA = s.sequenceB = 1;
    s.dead = 1;
    s.moveDirection = -1;
    return s;
}

void Aplayer::updateAndDraw(float seconds) {
    advanceAnimationState(seconds);
    placeAndDraw();
}

void Aplayer::updateAndDraw(float seconds, remotePlayerQueues_t& queues) {
    advanceAnimationState(seconds, queues);
    placeAndDraw();
}

// A record is made before any state can be queued for it: its first update replays an empty queue, and
// never reaches into an Engine's queues from the dispatch thread.
void advancePlayerAnimationState(Aplayer& player, float seconds) {
    remotePlayerQueues_t none;
    player.advanceAnimationState(seconds, none);
}

void Aplayer::advanceAnimationState(float seconds) {
    // One per thread, so no queues object is built each frame and no two threads share it.
    thread_local remotePlayerQueues_t none;  // without an Engine: nothing queued
    if (isLocal || !engine)
        advanceAnimationState(seconds, none);
    else
        advanceAnimationState(seconds, engine->remoteQueues[this]);
}

void Aplayer::advanceAnimationState(float seconds, remotePlayerQueues_t& queues) {
    float legSpeed = weaponModel.speed * 0.25f;
    // A sprintFactor of 1 makes the legs 1.75 times as fast, 0.5 makes them 1.375 times as fast.
    if (sprinting) legSpeed *= 1 + 0.75f * sprintFactor;
    bodyModel.shootFrameCount = weaponModel.shootFrameCount;
    if (drawType == 1) return;
    if (!isLocal) {
        replayRemote(seconds, queues);
        return;
    }
    if (dead)
        animateLocalDead(legSpeed);
    else
        animateLocalAlive(legSpeed);
}

void Aplayer::animateLocalDead(float legSpeed) {
    // weaponChanged outlasts the death: the alive path then refuses shots until a first-person
    // animation has finished.
    weaponChanged = true;
    reloading = true;
    // The death is drawn once and kept, since a new draw each frame would keep changing the
    // sequence. The first alive frame clears the flag for the next death.
    if (!deathChosen) {
        setName(deathAnim, randomDeathSequence(&bodyModel));
        deathChosen = true;
    }
    setName(legsAnim, deathAnim);
    setName(bodyAnim, deathAnim);
    if (!same(legsAnim, lastLegsAnim)) {
        setName(lastLegsAnim, legsAnim);
        bodyModel.setSequence(legsAnim, 0);
        bodyModel.frameA = 0;
        playSoundRelative(deathSound);
    }
    if (!same(bodyAnim, lastBodyAnim)) {
        setName(lastBodyAnim, bodyAnim);
        bodyModel.setSequence(bodyAnim, 1);
        bodyModel.frameB = 0;
    }
    // Read before the advance, which can wrap the frame to the start: if 41.7 wraps, both body
    // halves return to 41.
    const float held = std::trunc(bodyModel.frameA);
    bodyModel.advanceFrame(animStep * legSpeed * moveDirection, 0);
    bodyModel.advanceFrame(animStep * legSpeed, 1);
    weaponModel.advanceFrame(animStep, 0);
    if (bodyModel.loopedA) {
        // Played once: the last frame holds until the respawn.
        reloading = false;
        bodyModel.frameA = bodyModel.frameB = held;
    }
}

void Aplayer::animateLocalAlive(float legSpeed) {
    deathChosen = false;
    const char* weaponName = weaponModel.weaponName;
    // An empty explosive that is not thrown gets neither a reload nor a "pullpin".
    if (weaponModel.ammoInClip <= 0 && !reloading) {
        if (!isExplosiveWeapon(weaponName))
            startReload();
        else if (isThrown(weaponName))
            setName(weaponAnim, "pullpin");
    }

    shotStarted = false;
    if (firing && !reloading && !weaponChanged) {
        shotStarted = true;
        if (weaponModel.ammoInClip > 0) --weaponModel.ammoInClip;  // operator mode fires on empty
        // Aiming may already hold the body on this same shoot sequence, and then setSequence is
        // not called again below; this reset is what restarts the movement.
        bodyModel.frameB = 0;
        viewModel.frameB = 0;
        reloading = true;
        playFireSound();
        setName(bodyAnim, "shoot");
        if (isThrown(weaponName))
            setName(weaponAnim, "throw");
        else if (same(weaponName, "c4"))
            setName(weaponAnim, "drop");
        else
            setName(weaponAnim, viewModel.unsil ? "shoot_unsil" : "shoot");
    }

    if (!same(legsAnim, lastLegsAnim)) {
        setName(lastLegsAnim, legsAnim);
        bodyModel.setSequence(legsAnim, 0);
    }
    // The buffer has the size of lastBodyAnim so that a name cut short still equals its stored
    // copy. With a larger one, a long name would differ on each frame and be set again.
    char upper[sizeof lastBodyAnim];
    std::snprintf(upper, sizeof upper, "ref_%s%s", bodyAnim, weaponModel.animSuffix);
    if (!same(upper, lastBodyAnim)) {
        setName(lastBodyAnim, upper);
        bodyModel.setSequence(upper, 1);
    }

    viewModel.setSequence(weaponAnim, 1);
    viewModel.advanceFrame(animStep, 1);

    // A jump begun while walking backwards must still play its legs forwards.
    if (same(lastLegsAnim, "jump")) moveDirection = 1;
    bodyModel.advanceFrame(animStep * legSpeed * moveDirection, 0);

    // Taken before the changes below: a body set to "aim" at the end of this frame is posed as
    // aiming from the next one.
    const bool aiming = same(bodyAnim, "aim");
    // The frame is scaled by the two lengths: first-person frame 15 of 60 puts a 20-frame body
    // sequence at 5. An empty first-person sequence is skipped, as it would divide by zero.
    if (!aiming) {
        weaponModel.advanceFrame(animStep, 0);
        // The third-person upper body follows the first-person animation.
        if (viewModel.frameCountB > 0)
            bodyModel.frameB = std::trunc(float(bodyModel.frameCountB) * viewModel.frameB / float(viewModel.frameCountB));
    } else {
        const char* suffix = weaponModel.animSuffix;
        const bool plainSuffix = !same(suffix, "_hegrenade") && !same(suffix, "_c4");
        const bool unsil = plainSuffix && viewModel.unsil;
        if (weaponChanged)
            setName(weaponAnim, unsil ? "draw_unsil" : "draw");
        else
            setName(weaponAnim, unsil ? "idle_unsil" : "idle");
        std::snprintf(upper, sizeof upper, "ref_shoot%s",
                      same(suffix, "_hegrenade") ? "_grenade" : same(suffix, "_c4") ? "_c4" : suffix);
        setName(lastBodyAnim, upper);
        bodyModel.setSequence(upper, 1);
        bodyModel.frameB = -1000;
        bodyModel.advanceFrame(0, 1);
        weaponModel.advanceFrame(0, 0);
    }

    if (viewModel.finishedB) weaponChanged = false;
    if (firing && same(weaponAnim, "insert")) {
        // Firing breaks a shell-by-shell reload off: the shell being inserted is not added.
        setName(weaponAnim, "after_reload");
        viewModel.frameB = 0;
    }
    // A shell-by-shell reload runs "start_reload", then "insert" once per shell, then
    // "after_reload". With 5 of 8 loaded, three inserts finish before "after_reload", and the end
    // of that one frees the weapon.
    if (viewModel.finishedB && !aiming) {
        if (same(weaponAnim, "start_reload")) {
            setName(weaponAnim, "insert");
            viewModel.frameB = 0;
        } else if (same(weaponAnim, "insert")) {
            ++weaponModel.ammoInClip;
            viewModel.frameB = 0;
            if (weaponModel.ammoInClip >= weaponModel.magazineSize) setName(weaponAnim, "after_reload");
        } else {
            // The magazine fills only when the animation has run out, so a reload replaced earlier
            // adds nothing. A finished shot also comes through here and just lowers the busy flag.
            if (same(weaponAnim, "reload") || same(weaponAnim, "reload_unsil"))
                weaponModel.ammoInClip = weaponModel.magazineSize;
            reloading = false;
            setName(bodyAnim, "aim");
            setName(weaponAnim, same(weaponAnim, "throw") ? "idle" : "idle1");
        }
    }
}

void Aplayer::placeAndDraw() {
    for (Model_MDL* m : {&bodyModel, &weaponModel}) {
        for (int i = 0; i < 3; ++i) {
            m->origin[i] = position[i];
            m->angles[i] = angles[i];
        }
    }
    bodyModel.dead = dead;
    std::memcpy(weaponModel.spinePosition, bodyModel.spinePosition, sizeof weaponModel.spinePosition);
    weaponModel.spineTwist = bodyModel.spineTwist;
    if (!visible || inVehicle) return;
    // The body is drawn before the weapon because its hand matrix and neck are copied afterwards,
    // for the weapon's own draw. A hidden player returns above with its position set but its
    // muzzle position not refreshed.
    bodyModel.drawPlayer(drawType);
    std::memcpy(weaponModel.handMatrix, bodyModel.handMatrix, sizeof weaponModel.handMatrix);
    std::memcpy(weaponModel.neckPosition, bodyModel.neckPosition, sizeof weaponModel.neckPosition);
    weaponModel.headPitch = bodyModel.headPitch;
    weaponModel.crouching = bodyModel.crouching;
    weaponModel.drawPlayer(drawType);
    std::memcpy(weaponModel.neckPosition, bodyModel.neckPosition, sizeof weaponModel.neckPosition);
    std::memcpy(bodyModel.muzzlePosition, weaponModel.muzzlePosition, sizeof bodyModel.muzzlePosition);
}
