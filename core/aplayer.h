// aplayer.h - Aplayer: one player of a game, local or remote, with its models and its state.
#pragma once

#include <cstdint>

#include "core/math3d.h"
#include "core/player_snapshot.h"
#include "graphics/studio_model.h"

class CPhysEnv;
class World;
class pParticleManager_t;
class snSound;

// Made by player creation on a session thread, deleted when the player leaves; its state is
// read and changed under playersLock. The three models share the loaded file data of the
// Engine's model tables.
class Aplayer {
public:
    Aplayer();
    virtual ~Aplayer();
    Aplayer(const Aplayer&) = delete;
    Aplayer& operator=(const Aplayer&) = delete;

    // The player's own vehicle and particle manager (player creation calls it once).
    void createVehicleAndParticles();
    // Wears an announced outfit (checked: outside 0..29 gives 0); returns the outfit stored.
    int setOutfit(int outfit, const Model_MDL outfitModels[30]);
    // Takes an announced weapon (checked: outside 0..27 gives 0), first keeping the magazine and
    // zoom level of the weapon given up in its table entry; returns the first-person model.
    Model_MDL& selectWeapon(int index, Model_MDL weaponModels[56]);
    void startReload();
    void playFireSound();
    // One frame: the animation state (the local state machine, or a remote player's replay), then
    // the placement and drawing of the body and the held weapon.
    void updateAndDraw(float seconds);
    // The animation state alone: no posing, no GL (safe on the session's dispatch thread).
    void advanceAnimationState(float seconds);
    void placeAndDraw();

    // A remote player's replay of its received states and shots (remote_replay.cpp).
    void replayRemote(float seconds, remotePlayerQueues_t& queues);
    void takeSnapshots(bool& keepDead);  // keepDead: the queue's flag, cleared by a revival
    void interpolate(float fraction);
    void replayShots(uint32_t replayTime, std::deque<netImpact_t>& events);

    // Identity and network
    uint32_t dpnid = 0;
    char name[52] = {};
    int team = 0;
    bool isLocal = false;
    bool ready = false;
    bool stateReceived = false;
    bool stateBit3 = false;

    // Placement and movement
    vec3_t position{1, 1, 1};
    float angles[3] = {0, 0, 0};  // [1] yaw, [2] body turn
    vec3_t velocity;
    vec3_t knockback;
    vec3_t aimOffset{0, 285, 0};
    int strafeAngle = 0;
    bool onGround = true;
    float eyeOffset = 12;
    bool jumping = false;
    float jumpStartZ = 0;
    bool running = false;
    bool footstepSide = true;
    uint32_t lastFootstepTick = 0;
    int footstepInterval = 300;  // ms between a remote player's steps, from its replay (100..3000)
    bool sprinting = false;
    float sprintFactor = 0;
    float moveDirection = 1.0f;
    bool visible = true;
    CPhysEnv* physEnv = nullptr;
    bool inVehicle = false;
    World* world;

    // Models, sounds, effects
    Model_MDL bodyModel;
    Model_MDL weaponModel;  // carries the weapon values, ammoInClip and zoomLevel
    Model_MDL viewModel;
    snSound* fireSound = nullptr;
    snSound* reloadSound = nullptr;
    snSound* deathSound = nullptr;
    pParticleManager_t* particles = nullptr;

    // Life, score and equipment
    int health = 100;
    bool dead = true;
    int frags = 0;
    int deaths = 0;
    int captures = 0;
    int outfit = 0;
    int weapon = 0;
    int pendingOutfit = 0, pendingWeapon = 0;
    bool weaponChanged = false;
    bool firing = false;
    bool reloading = false;

    // Animation
    char bodyAnim[20] = "idle1";
    char weaponAnim[20] = "idle1";
    char legsAnim[20] = "head";
    char lastLegsAnim[20] = "reload";  // the names last set into the body's slots A and B
    char lastBodyAnim[56] = "jump";  // room for "ref_" + an action + the longest weapon suffix
    char deathAnim[20] = {};
    bool deathChosen = false;
    int drawType = 0;
    float animStep = 1.0f;
    bool shotStarted = false;  // a shot started in this frame's update
    int referencePose[4] = {1, 1, 1, 1};  // frame A, sequence A, frame B, sequence B

    // Remote-player replay: the pair of states being shown and where the replay stands between them.
    playerSnapshot_t fromSnapshot = firstReplaySnapshot();
    playerSnapshot_t toSnapshot = firstReplaySnapshot();
    float replayClock = 0;     // seconds since fromSnapshot's tick
    float replayInterval = 1;  // seconds between the pair's ticks (at least 1 ms)
    float positionDelta[3] = {0, 0, 0};
    float deltaLength = 0;
    int frameDeltaA = 0, frameDeltaB = 0;  // frames to add over the pair, unwrapped
    int lastFrameA = 0, lastFrameB = 0;    // the sequences' frame counts minus 1
    int headPitchDelta = 0, yawDelta = 0, turnDelta = 0;
    bool replayStarted = false;  // a pair of received states was taken: until then the join's placement shows

private:
    static playerSnapshot_t firstReplaySnapshot();
    void animateLocalDead(float legSpeed);
    void animateLocalAlive(float legSpeed);
};

// One of the nine death sequences, drawn from the C-library range; a model that lacks the drawn one
// gets the next of the list it has (the drawn name when it has none).
const char* randomDeathSequence(const Model_MDL* model = nullptr);

// The animation state of a record advanced by that many seconds, without posing a model or drawing:
// safe on the session's dispatch thread (player creation).
void advancePlayerAnimationState(Aplayer& player, float seconds);

// Whether the weapon is one of the four explosives, which fly as projectiles.
bool isExplosiveWeapon(const char* weaponName);
