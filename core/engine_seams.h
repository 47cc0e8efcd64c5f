// engine_seams.h - stand-ins for the objects and senders the frame calls before their own code
// exists: each keeps only what the frame and Engine::init touch. When an object's own header
// lands, its declaration here goes and its stubs in engine_seams.cpp go with it.
#pragma once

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
};

// The player's account: the fields the frame and init use.
struct account_t {
    int outfit = 0;
    int gradeId = 0;
    int level = 0;
    int weaponLevel = 4;
    char gradeName[50] = "MODE LAN";
    unsigned char gradeChanged = 0;
    unsigned char gradeRose = 0;
    unsigned char gradeUpdated = 0;
};

class energyBar_t {
public:
    float energy = 100;
    void regenerate();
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

// The frame's calls of the player-state and chat-status senders (stubs: nothing is sent).
int sendNetPlayerState();
int sendChatStatus();
