// engine_seams.h - stand-ins for the objects and senders the frame calls before their own code
// exists: each keeps only what the frame and Engine::init touch. When an object's own header
// lands, its declaration here goes and its stubs in engine_seams.cpp go with it.
#pragma once

#include <atomic>
#include <vector>

class Aplayer;
class sessionPeer_t;
class font_t;
class CPhysEnv;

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

// The player's account: the fields the frame, init and the menus use.
struct account_t {
    int id = 0;
    char name[30] = {};
    char trackName[102] = "dula_1";
    int trackId = 0;
    int outfit = 0;
    char email[30] = {};
    char password[20] = {};
    char banner[600] = {};
    char panel[1000] = "**";
    char stats[1002] = {};
    int camp = 0;
    unsigned char isOp = 0;
    unsigned char valide = 0;
    int gradeId = 0;
    unsigned char gradeChanged = 0;
    unsigned char gradeRose = 0;
    unsigned char gradeUpdated = 0;
    bool load();  // data/player.ini (stub: nothing read)
    bool save();  // (stub: nothing written)
};

// The web service's lists and client, as the menus call them (stubs: nothing is asked; offline,
// the map list is the map folder's WAD files).
struct mediaEntry_t {
    char name[50] = {};
    char info[201] = {};
    char host[50] = {};
    char bspMd5[33] = {};
    char wadMd5[33] = {};
    int id = 0;
};
struct mediaList_t {
    mediaEntry_t entries[100];
    int count = 0;
};
struct gameServer_t {
    char ip[20] = {};
    int playerId = 0;
    int serverId = 0;
    char name[100] = {};
    char md5[100] = {};
    char comment[100] = {};
    char version[50] = {};
    char desc[500] = {};
    char map[50] = {};
};
struct tournament_t {
    char desc[100] = {};
    char map[100] = {};
    int round = 0;
    int id = 0;
    int timeout = 0;
};
struct teamMember_t {
    char name[100] = {};
    int flag = 0;
};
struct team_t {
    char name[100] = {};
    std::vector<teamMember_t> members;
};
enum { LOGIN_OFFLINE = 0, LOGIN_OK = 1, LOGIN_ERROR = 2, LOGIN_FILES_CHANGED = 3, LOGIN_NO_CONNECTION = 25,
       LOGIN_BAD_RESPONSE = 26 };
// Game modes as the web service numbers them; free-for-all is none of the mode flags.
enum { MODE_NORMAL = 0, MODE_CTF = 1, MODE_DUEL = 2, MODE_SNIPER = 3, MODE_TEAM = 4 };
class xml_layer_t {
public:
    std::atomic<bool> offline{false};
    int version = 157;
    char baseUrl[100] = {};
    std::atomic<int> loginState{0};  // 0 idle, 1 running, 2 finished
    void setHost(const char* webHost);  // baseUrl := "http://" + the host
    void startLoginInfo(int* result, account_t* account, char* chatHost, const char* macAddress);
    int get_id(const char* pseudo, const char* password);
    int nouveaujoueur(char* password, char* message, const char* name, const char* email);
    void get_map(account_t* account, mediaList_t* list);
    void get_mp3(account_t* account, mediaList_t* list);
    int get_server(gameServer_t* servers, account_t* account, int tournamentKey, int tournamentRound,
                   int* count = nullptr);
    int set_server(const char* rules, account_t* account, const char* map, int mode, int maxPlayers, int tournamentKey,
                   int tournamentRound, const char* digest, bool privateGame, const char* weapons, bool thirdPerson,
                   bool headshots, bool balance);
    int quitter_server(int deaths, int frags, account_t* account, int participationId);
    int delete_server(int serverKey, account_t* account);
    int get_tournois(account_t* account, std::vector<tournament_t>* list);
    int info_tournois(account_t* account, std::vector<team_t>* teams, int round, int tournamentId);
    int get_objet(const char* mapName, std::vector<CPhysEnv*>* vehicles, account_t* account);
};

// The digest text of a whole file (stub: writes nothing and fails, as for a file that does not open).
bool md5File(char* dest, const char* path);
// Whether data/mp3/<name>.mp3 opens (stub: no track).
bool mp3FileExists(const char* name);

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
class World;
class CPhysEnv {
public:
    void simulate(float dt);
    void draw();
    void setTexture(unsigned texture, World& world);
};

// The frame's calls of the player-state and chat-status senders (stubs: nothing is sent).
int sendNetPlayerState();
int sendChatStatus();

// The chat server's client (stubs: no connection; the senders return 1).
int connectChatServer(int* socketSlot, const char* host, int port);
int sendChatLine(const char* text);
int sendPrivateChatLine(const char* text);
