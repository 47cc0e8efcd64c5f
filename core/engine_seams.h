// engine_seams.h - stand-ins for the objects and senders the frame calls before their own code
// exists: each keeps only what the frame and Engine::init touch. When an object's own header
// lands, its declaration here goes and its stubs in engine_seams.cpp go with it.
#pragma once

#include <vector>

#include "core/math3d.h"

class Aplayer;
class sessionPeer_t;
class font_t;

// Sound slots: one sample with its play settings (stubs: silent).
class snSound {
public:
    void play();
    void playAt(float x, float y, float z);
};
constexpr int SOUND_SLOT_COUNT = 100;

// The music player on the music decoder (stub: plays nothing).
class Cmp3 {
public:
    explicit Cmp3(void* filterGraph);
    int init(void* window);
    void handleEvents();
    void play(const char* name);
    void stop();
};

// The head-up display's state that the frame drives.
class hud_t {
public:
    int gradeIcon = 10;
    float gradePulse = 0;
    float playersPulse = 0;
    float damagePulse = 0;
    void update();
};

class crosshair_t {
public:
    int cell = 0;
    int size = 1;
};

class scoreBoard_t {
public:
    float shownTime = 0;
    int respawnSeconds = 0;
    scoreBoard_t(sessionPeer_t* peer, font_t* font);
    void draw(int w, int h, const std::vector<Aplayer*>& players, int scoreGign, int scoreTerro, bool ctf,
              bool duel, bool team, int roundPhase, int roundElapsed, int damageMode, bool sniper,
              bool thirdPersonAllowed, bool headshotOnly, bool autoBalance);
};

class energyBar_t {
public:
    float energy = 100;
};

class pParticleManager_t {
public:
    void update(float frameSeconds);
    void draw();
};

class pGrenadeManager_t {
public:
    void update();
    void draw();
    void clear();
};

class mMarkManager_t {
public:
    void update();
    void draw();
    void clear();
};

// A vehicle parked in the map (stub: stands still, draws nothing).
class CPhysEnv {
public:
    void simulate(float dt);
    void draw();
};

// A vehicle of the map's objects: built at the position with its forward and up axes and placed
// there at rest, for the parked vehicles (stub: a vehicle that stands still).
CPhysEnv* placeParkedVehicle(const vec3_t& position, const vec3_t& forward, const vec3_t& up);

// The frame's call of the player-state sender (stub: nothing is sent).
int sendNetPlayerState();
