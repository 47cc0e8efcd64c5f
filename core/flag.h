// flag.h - AFlag: a capture-the-flag flag or base, with its carrier, its home and its sounds.
#pragma once

#include <functional>

#include "core/sound_slots.h"
#include "core/math3d.h"
#include "graphics/studio_model.h"

// The Engine's four objects, in this order.
enum { FLAG_GIGN = 0, FLAG_TERRO = 1, BASE_GIGN = 2, BASE_TERRO = 3, FLAG_OBJECT_COUNT = 4 };

// The sequence a flag's model plays: 0 when the number is past the model's sequences, the last one
// when it is negative.
int flagSequenceFor(int sequence, int sequenceCount);

// Carrier, position and home are shared with the session's dispatch thread (under playersLock); the
// model, the spin and the animation step belong to the main thread.
class AFlag {
public:
    static constexpr float REACH = 30;  // taking a flag, and reaching a base

    int carrier = 0;  // the carrying player's id, 0: none
    vec3_t position;
    vec3_t home;
    int team = 0;
    int sequence = 0;
    double animSpeed = 1.0;  // seconds the next animation call advances
    float spin = 0;          // degrees about the vertical axis
    Model_MDL model;
    snSound returnSound, takeSound, scoreSound;

    AFlag() = default;
    virtual ~AFlag() = default;

    // Taken by a player of the other team within 30 units while nobody carries it: the carrier is
    // that player and the take sound plays.
    bool tryTake(int id, float x, float y, float z, int playerTeam);
    // A player of this object's team within 30 units of its home.
    bool isAtBase(const vec3_t& point, int playerTeam) const;
    // Main thread: one animation step, a turn of 60 degrees a second, drawn 40 units below position.
    void animateAndDraw();
};

// Plays a flag's or a round's sound relative to the listener. Every sound of the flags, the rounds and
// the team events goes through here; while the watcher is set it sees each one first (tests).
void playGameEventSound(snSound& sound);
extern std::function<void(const snSound& sound)> gameEventSoundWatcher;
