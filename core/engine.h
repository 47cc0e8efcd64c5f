// engine.h - Engine: the one game object, its members grouped by role with their defaults.
//
// Lifetimes: the scalar members, the by-value records and the locks live with the object;
// the owned pointers are made by Engine::init and deleted by Engine::shutdown, except
// frameLimiter (made by the constructor) and energyBar and parkedVehicles (deleted by the
// destructor). Groups whose types arrive with later subsystems are marked where they go.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/config.h"
#include "core/gl_window.h"
#include "core/flag.h"
#include "core/math3d.h"
#include "core/music_player.h"
#include "core/sound_slots.h"
#include "core/player_snapshot.h"
#include "graphics/decals.h"
#include "graphics/particles.h"
#include "graphics/projectiles.h"
#include "graphics/crosshair.h"
#include "graphics/hud.h"
#include "graphics/score_board.h"
#include "graphics/studio_model.h"
#include "network/downloader.h"
#include "network/refusal_log.h"
#include "network/session_records.h"  // the friendly-fire rules DAMAGE_*, the session list's nodes
#include "network/xml_layer.h"
#include "platform/session/session_types.h"
#include "platform/sync.h"
#include "platform/tcp_socket.h"

struct frameLimiter_t;
class sessionPeer_t;
class Aplayer;
class gameSender_t;
class Cchat;
class CPhysEnv;
class energyBar_t;
class font_t;
class news_ticker;
class bouton;
class text_panel;
class input_box;
class option_bouton;
class texMan_t;
struct glTexture_t;
struct playerBox_t;

using DPNID = uint32_t;
using playerArray_t = std::vector<Aplayer*>;


// Home screen of the menu state machine; -1 ends the program.
constexpr int SCREEN_HOME = 1100;
constexpr int SCREEN_QUIT = -1;

// Several megabytes (the model arrays): made with new, never on the stack.
//
// The locking rule. The main thread runs the frames; the session's dispatch thread runs the
// player creation and removal, host migration and every game-message receiver; the web-service
// and chat-server threads touch the account and the text boxes. Whatever a thread other than
// the main one reads or writes is, on every path, either guarded by its lock or atomic:
// - playersLock (recursive) guards `players` (the array and every Aplayer in it), `localIndex`,
//   `localDpnid`, `hostDpnid`, the scores, `followDpnid`, `respawnDelay`,
//   `remoteQueues`, `teamHit`, the frame's player and explosion lists, the flags' carriers and the
//   head-up display's state; `playerCount` changes only inside it, by interlocked steps. Hold it
//   with `playersSection_t section(playersLock);` (or a std::lock_guard) around every read and
//   write of them, the frame's included; functions that need it held say so.
// - `players[localIndex]` is reached only through `localPlayer()`, under playersLock: null
//   when there is no such record, and the step that needed it is skipped.
// - sessionLock (recursive) guards the session list, `enumHandle`, `connectHandle`, and the
//   `mapName` and `downloadHost` that the connect's completion writes.
// - A flag or value that another thread writes and the frame reads without a lock is a
//   std::atomic: `screenState`, `menuMode`, `roundPhase`, `privateGame`, `isHost`, `connecting`,
//   `connectResult`, `enumPending`, `sessionListChanged`, `leaveRequested`, `playerCount`,
//   `localFrags` (reset by the join on the main thread and by the local record's creation), and the
//   chat server's `disarmed`, `listening`, `stormActive`, `lightningFlash`; so are `chatShown` and
//   `operatorMode`, which the main thread writes and the chat-server thread reads. A change that
//   depends on the old value (the round's phase) is a compare-exchange, so that another thread's
//   write meanwhile stands.
// - The chat-server thread applies each message under playersLock; `savedOutfit` is read and
//   written only under it.
// - The rules of a game (the mode flags, `damageMode`, `headshotOnly`, `lanMode`, the
//   configuration's debug flag) are written on the main thread before a session starts and only
//   read while it runs.
// - Lock order: playersLock, then playerContextLock, the web client's lock or an effect
//   manager's; a text box's own lock last.
// - onHostMigrate takes no lock: it may wait on the web service, and nothing may wait on it
//   holding playersLock.
class Engine final : public GLWindow {
public:
    Engine();
    ~Engine();  // not virtual: the Engine is deleted as itself, after shutdown

    void init() override;
    void resize() override;
    void onUserMessage() override;
    void frame();
    void shutdown();

    // --- The frame's steps (engine_frame.cpp, engine_timed_jobs.cpp, engine_draw.cpp,
    //     engine_overlay.cpp) ------------------------------------------------------------------
    void runGradeNews();
    void runSuicideCountdown();
    void runStorm();
    void runPlayerStateJob();
    void runDuelCheck();
    void runChatStatusJob();
    void runRoundCountdown();
    void runGamePass();
    void drawMap();
    void drawParkedVehicles();
    void drawPlayerPass();
    void drawEffectsAndView();
    void drawOverlay();
    void pushOverlayProjection();
    void popOverlayProjection();
    // Players counted by the host's duel check, and what it decides from them.
    struct teamCounts_t {
        int gign = 0, gignLiving = 0, terro = 0, terroLiving = 0;
    };
    void settleDuelRound(const teamCounts_t& counts);
    void respawnLocalPlayer();  // respawnPlayer(localIndex) under playersLock
    void sendGameEvent(int code);
    teamCounts_t countDuelTeams();  // under playersLock
    void updateMoveSpeed();
    void listPlayersForEffects();  // every player's position and id (under playersLock)
    void drawReadyPlayer(int index);  // one player of the player pass (under playersLock)
    void drawPlayerNames();

    // --- Sounds, keys, controls, death, effects, the overlay and the flags ---------------------
    void loadSounds();
    void handleCommandKeys();
    void handlePlayerControls();
    void killLocalPlayer();
    void clearEffects();
    void updateCameraShake();
    void drawViewModel();
    void drawCrosshair();
    void drawHud();
    void drawInfoLine();
    void takeAndCaptureFlags();  // capture the flag while the round runs (one playersLock section)
    void drawFlags();            // inside the player pass's section
    void clearFlagCarriers();
    // Capture the flag and rounds (engine_flags.cpp); each takes playersLock itself.
    void setupFlags();     // the four objects from the loaded models and the map's places
    void sendFlagsHome();  // both flags lose their carrier with their return sound; all four at home
    void startNewRound();
    void returnFlagHome(int32_t playerId);  // the flag that player carries, if any
    void announce(const char* text, int playerIndex);

    // --- Window and input (the rest is inherited from GLWindow) -------------------------
    bool prevKeyDown[256] = {};  // per-key copy kept by the key handlers (edges)
    float mouseScale = 0.12f;    // init: mouseSensitivity / 1000
    int mouseYSign = 1;
    int inputFocus = 0;          // the input box that receives typing
    bool chatInputOpen = false;
    int halfWidth = 0;           // resize: the window centre the controls re-centre the cursor on
    int halfHeight = 0;

    // --- Configuration: read by the constructor, the only copy that is saved -----------
    config_t config;

    // --- Screen state ---------------------------------------------------------------------
    std::atomic<int> screenState{0};  // 0 until init sets SCREEN_HOME; SCREEN_QUIT ends the loop
    std::atomic<bool> menuMode{false};  // the kick receiver sets it

    // --- Frame and clocks -------------------------------------------------------------------
    frameLimiter_t* frameLimiter = nullptr;  // owned; made by the constructor
    uint32_t lastStateTick = 0;
    uint32_t stateInterval = 100;
    uint32_t lastDuelCheckTick = 0;
    uint32_t lastStatusTick = 0;  // construction tick + 5000
    bool suicidePending = false;
    float lightningLevel = 0;
    float flashThresholds[5] = {5, 6, 10, 11, 13};
    float moveSpeed = 0;
    int roundElapsed = 0;
    uint32_t roundStart = 0;
    bool infoLineShown = true;
    float gradeTimer = 0;    // seconds the grade announcement still blinks
    int gradeCount = 0;      // blinks left
    float suicideTimer = 0;  // seconds since the suicide key
    uint64_t framesRun = 0;  // frames run since start (the diagnostic line at shut-down)

    // --- Local player's movement and cameras -----------------------------------------------
    camera_t worldCamera, viewCamera, moveCamera;
    vec3_t moveVelocity, viewKick, moveKick;
    bool crouched = false;
    bool onGround = true;
    bool stepped = false;
    bool hitCeiling = false;
    bool onLadder = false;
    double jumpSpeed = 0;
    double vertSpeed = 0;
    int fallStart = 0;
    float bodyTurn = 0;
    vec3_t deathLookTarget;
    float respawnDelay = 0;
    DPNID followDpnid = 0;
    float shakeOffset = 0;
    float shakeTime = 7;  // expired: no shake until a blast sets it to 1
    bool zoomActive = false;
    bool thirdPersonView = false;
    // Kept by the local player's step from frame to frame (never reset between games).
    bool cameraOutside = false;
    uint32_t lastInsideTick = 0;      // tickCount when the player was last inside the map
    bool savedOnGround = false;       // onGround and stepped before this frame's collision
    bool savedStepped = false;
    vec3_t savedStepDirection;        // horizontal unit direction of the last step climbed
    vec3_t deathEye;
    vec3_t firstPersonEye, lookPoint;  // this frame's eye and the point it looks at
    // The local player's posture as last written to cerr.txt, and the highest z reached since.
    int reportedPosture = -1;
    float postureTop = 0;

    // The local player's step, firing, shot ray and hit scan.
    Aplayer* localPlayer() const;  // players[localIndex], or null when there is none (under playersLock)
    // Calls of localPlayer() by a thread that did not hold playersLock: each one breaks the rule.
    mutable std::atomic<unsigned> unlockedLocalReads{0};
    bool bindingHeld(int binding) const;  // the key bound at config.keys[binding] is down
    bool inGame() const { int s = screenState.load(); return s == 51 || s == 64; }
    // The local player's step: the dead player's fall and death camera, or on foot the movement,
    // ladders, cameras, listener and eye; sets cameraOutside.
    void stepLocalPlayer();
    void stepDeadLocalPlayer();
    void stepLocalPlayerOnFoot();
    void reportPosture(const Aplayer& me);  // a "move" line in cerr.txt when the posture changes
    void fireLocalShot();  // the local shot, then the local firing flag cleared
    void applyExplosions();  // this frame's explosions on every ready player (in the player pass)
    void playFootsteps();
    void fireHitScanPellets(Aplayer& me, const vec3_t& eye, vec3_t far);
    void throwExplosive(Aplayer& me, const vec3_t& eye, const vec3_t& far);
    void computeShotRay(vec3_t& end, float x, float y, float z, bool takeBack);
    int hitScan(const vec3_t& start, const vec3_t& end, const vec3_t& mapHit);
    // Game messages of the frame and the shots: through netSender, nothing while it is null.
    gameSender_t* netSender = nullptr;
    // The local player's state record (its angles wrapped into [0, 360] first); no local record,
    // nothing sent. Takes playersLock.
    void sendPlayerState();
    void sendDamage(uint32_t victim, const vec3_t& knockback, int damage, int victimDeaths);
    void sendImpact(const vec3_t& point, const vec3_t& direction, const vec3_t& origin, int hitFlag);
    void sendProjectile(int kind, const vec3_t& start, const vec3_t& direction);
    void sendDeath(uint32_t killer, float damage);
    // With the damage, spawn and head-up display code.
    void onLocalPlayerKilled();
    void blastParkedVehicles(const vec3_t& point);  // those within 150 units of the point
    // F8 (debug setting or operator mode): the local player leaves its vehicle, parked where it stands,
    // or enters it; F7: every parked vehicle goes. Takes playersLock.
    void handleVehicleKeys();
    void addDamageIndicator(float angle);
    // Spawns and respawn: each takes playersLock itself. A respawn of the local player asked for
    // on another thread than the frame's is carried out by the frame's next runRequestedRespawn;
    // a local death before then cancels it.
    void collectPlayerBoxes(std::vector<playerBox_t>& out);
    void respawnPlayer(int index);
    void runRequestedRespawn();
    void respawnUnderLock(int index);
    bool freeForAllSpawns() const;  // no mode flag and the normal friendly-fire rule
    std::thread::id frameThread = std::this_thread::get_id();  // the thread that made the Engine runs its frames
    std::atomic<bool> localRespawnPending{false};

    // --- Players and rules (players and playerCount under playersLock) --------------------
    playerArray_t players;
    std::atomic<int> playerCount{0};  // interlockedIncrement / interlockedDecrement only
    int localIndex = 0;
    DPNID localDpnid = 0;
    std::atomic<int> localFrags{0};
    int participationId = 0;
    bool modeCtf = false;
    bool modeSniper = false;
    bool modeTeam = false;
    bool modeDuel = false;
    int damageMode = DAMAGE_NORMAL;
    std::atomic<bool> privateGame{false};  // set by the enumeration's answers
    bool thirdPersonAllowed = false;
    bool headshotOnly = false;
    bool autoBalance = false;
    int maxPlayers = 0;
    char weaponAvailability[30] = {};  // 29 '*' or '-', one per weapon, then a terminator
    std::atomic<bool> operatorMode{false};  // the lobby switches it; the chat-server thread reads it
    std::atomic<int> roundPhase{0};  // 0 restart, 1 countdown, 2 running, -2 held after a duel death
    int scoreTerro = 0;
    int scoreGign = 0;
    AFlag flags[FLAG_OBJECT_COUNT];  // GIGN flag, TERRO flag, GIGN base, TERRO base (carriers under playersLock)
    float explosionFalloffStart = 0;
    float explosionFalloffEnd = 0;
    float explosionDamageMin = 0;
    float explosionDamageMax = 0;
    // The weapon choice state: with the weapon choice code.

    // --- Models and sounds (loaded by init, their data released by shutdown) -------------
    Model_MDL outfitModels[30];
    Model_MDL weaponModels[56];  // 28 third-person models, then the 28 first-person ones
    Model_MDL flagModels[4];
    std::vector<int> allowedOutfits;  // the outfits the player may choose
    void loadModelsAndWeapons();
    bool isOutfitAllowed(int outfit) const;
    snSound sounds[SOUND_SLOT_COUNT];
    snSample_t fallbackSound;  // "data/sound/error.wav", played by a slot whose file was not read
    // One slot: its settings, the fallback and its file; false (one line in cerr.txt) when not read.
    bool loadSoundSlot(int slot, const std::string& path, float minimumDistance, float attenuation);

    // --- Effects and world objects ---------------------------------------------------------
    pParticleManager_t* particles = nullptr;
    pParticleManager_t* viewParticles = nullptr;
    pGrenadeManager_t* grenadeManager = nullptr;
    mMarkManager_t* markManager = nullptr;
    std::vector<vec3_t> explosionPoints;
    std::vector<DPNID> explosionOwners;
    std::vector<vec3_t> playerPositions;
    std::vector<DPNID> playerDpnids;
    std::vector<CPhysEnv*> parkedVehicles;  // owned; deleted by the destructor
    // The particle, projectile and mark managers with their gravity, textures and pool (init).
    void makeEffectManagers();
    unsigned vehicleTexture = 0;            // GL name of vehicleTextureObject
    glTexture_t* vehicleTextureObject = nullptr;
    texMan_t* textureManager = nullptr;

    // --- Display objects --------------------------------------------------------------------
    font_t* fonts[3] = {};
    news_ticker* newsTicker = nullptr;
    crosshair_t* crosshair = nullptr;
    hud_t* hud = nullptr;
    scoreBoard_t* scoreBoard = nullptr;
    Cchat* mainChatBox = nullptr;
    Cchat* centreChatBox = nullptr;
    Cchat* feedChatBox = nullptr;
    energyBar_t* energyBar = nullptr;  // deleted by the destructor
    std::vector<bouton*> buttons;
    std::vector<text_panel*> textPanels;
    std::vector<input_box*> inputBoxes;
    std::vector<option_bouton*> weaponToggles;
    std::atomic<bool> chatShown{true};  // read by the chat-server thread
    bool gammaKeysHeld = false;  // set by the gamma keys while held: the head-up display shows the gamma
    // The information line's frame rate: frames counted since the tick, and the rate shown.
    int infoFrameCount = 0;
    int infoFrameRate = 0;
    uint32_t infoRateTick = 0;

    // --- Music ------------------------------------------------------------------------------
    Cmp3* musicPlayer = nullptr;
    void* filterGraph = nullptr;  // the music decoder handed over at start-up
    int currentTrack = 0;

    // --- Session (sessionLock: the session list and the connect state) ------------------------
    sessionPeer_t* dplayPeer = nullptr;        // the session peer handed over at start-up
    sessionHandler_t dplayHandler = nullptr;   // the session's message handler
    sessionGuid_t applicationGuid;
    sessionGuid_t serviceProviderGuid;
    void* deviceAddress = nullptr;
    void* hostAddress = nullptr;
    criticalSection_t sessionLock;
    criticalSection_t playersLock;
    // Written by the session's dispatch thread and read by the frame: atomic.
    std::atomic<bool> sessionListChanged{false};
    uint32_t sessionListExpiry = 0;
    uint32_t enumHandle = 0;
    std::atomic<bool> enumPending{false};
    std::atomic<bool> isHost{false};
    std::atomic<bool> connecting{false};
    uint32_t connectHandle = 0;
    std::atomic<int32_t> connectResult{0};
    event_t connectEvent{false, false};  // auto-reset, not signalled
    std::atomic<bool> leaveRequested{false};
    DPNID hostDpnid = 0;
    // The session list found by enumeration (under sessionLock): circular, headed by the sentinel;
    // a null next is the empty list too.
    sessionEntry_t sessionSentinel;
    bool joinedDuel = false;  // joined a session in duel mode
    // Refused game messages: one line a second per sender in the error stream (its own lock).
    refusalLog_t refusedMessages;

    // --- Damage, death and the received queues (under playersLock) ----------------------------
    // Kill-sound counters of the death receiver and of the two local deaths that play one.
    int deathSoundCounter = 0;
    int killedSoundCounter = 0;
    int teamChangeSoundCounter = 0;
    void killLocalPlayerForTeamChange();
    DPNID pickFollowTarget();
    void cycleWeapon(int step);
    // The snapshots and shot events received for each remote record, until its update consumes them.
    std::unordered_map<const Aplayer*, remotePlayerQueues_t> remoteQueues;

    // --- Chat server (network/chat_client.h) -----------------------------------------------
    // The main thread connects (connectChatServer), sends, and at shut-down shuts the socket
    // down, joins the receive thread and closes the socket (closeChatConnection); chatSocket,
    // chatThread and chatOutgoing are its own. The receive thread gets the socket at its start
    // and applies each message under playersLock; the flags it writes are atomic, savedOutfit
    // is read and written under playersLock only.
    int chatSocket = SOCKET_NONE;  // SOCKET_NONE (-1): no socket was made
    std::thread chatThread;
    std::string chatOutgoing;  // whole messages the socket has not taken yet
    void closeChatConnection();
    std::atomic<bool> disarmed{false};
    std::atomic<bool> listening{false};
    int savedOutfit = 0;
    bool lanMode = false;
    std::atomic<bool> stormActive{false};
    std::atomic<bool> lightningFlash{false};

    // --- Web service and lists ----------------------------------------------------------------
    // The client is made with the Engine; init sets its host and offline flag, shutdown ends its
    // login thread and report worker before the account goes. Threads: the client's document
    // only under webClient.busy (taken after playersLock, never before it); the account's
    // fields that the login thread, the report worker or the dispatch thread touch only under
    // account->lock, or atomic (network/account.h); loginResult and loginState are atomic. The
    // lists below are the main thread's.
    xml_layer_t webClient;
    account_t* account = nullptr;
    char macAddress[100] = {};
    std::atomic<int> loginResult{0};  // written by the login thread before loginState 2
    gameServer_t gameServers[GAME_SERVER_SLOTS] = {};
    int gameServerCount = 0;
    mediaList_t mapList;
    mediaList_t trackList;
    std::vector<tournament_t> tournaments;
    std::vector<team_t> tournamentTeams;
    int selectedMap = 0;
    int serverKey = 0;
    int tournamentKey = 0;
    int tournamentRound = 0;
    char mapName[100] = {};
    char mapDigest[201] = {};

    // --- Downloader (network/downloader.h; main thread only, the host name is resolved on the
    //     fetch's own worker) ---------------------------------------------------------------
    // A starter fills the host ("name" or "name:port"), the paths and the kind, then sets
    // DL_CONNECT; the frame's downloadStep advances it without waiting.
    int downloadState = DL_IDLE;
    int downloadKind = DL_MAP;
    char downloadHost[52] = {};
    char downloadLocalPath[100] = {};
    char downloadRemotePath[100] = {};
    int downloadLength = 0;
    int downloadReceived = 0;
    FILE* downloadFile = nullptr;  // "<local path>.part" while receiving
    httpFetch_t downloadFetch;     // the connection
    void downloadStep();
    void drawDownloadProgress();  // the download's state text and bar, drawn by the menus
    void closeDownload();         // the file and the connection closed, the part file removed

    // --- Menus: the screen machine and its widgets, the text entry, the game's start --------------
    void createMenuWidgets();  // every menu widget, in the order the screens index them
    void runMenus();
    void runScreen(int screen);     // the handler of one screen (one frame)
    void setButtonVisibility();     // each button's visibility for the current screen and modes
    void deriveCreateOptions();     // the create-game screen's options from its boxes
    void handleTextEntry(float frameSeconds);
    void loadMap(const char* name);  // the map, the flags at their homes, the round and scores reset
    bool loadMapReported(const char* name);  // false, with the reason in cerr.txt, when the load throws
    void startPlaying();            // the menus hand over to the game
    void leaveSession();            // the session closed, so that the next Initialize works
    bool initializeSession();       // Initialize with the handler; false prints "dplay Initialize error"
    void loadThumbnail(const char* mapName);  // btnMapPicture shows the map's picture when it differs
    void lobbyChat();               // screens 2 and 110: the lobby chat box
    void traceMenus();              // screen and status changes, one line each in cerr.txt
    void printAt(int font, float r, float g, float b, float x, float y, const char* text);
    void screenHome();
    void screenIdentification();
    void screenIdentify();
    void screenIdentifyCheck();
    void screenAccount();
    void screenAccountCheck();
    void screenAccountCreation();
    void screenAfterIdentification();
    void screenLobby();
    void screenLobbyToList();
    void screenLogout();
    void screenFetchGameList();
    void screenGameList();
    void screenSessionSearch();
    void screenConnecting();
    void screenConnected();
    void screenClientDownload();
    void screenClientLoad();
    void screenJoinedGame();
    void screenLan();
    void screenFetchMapList();
    void screenCreateOptions();
    void screenTakeMap();
    void screenMapPresent();
    void screenHostDownload();
    void screenHostMap();
    void screenHostedGame();
    void screenFetchTournaments();
    void screenTournamentList();
    void screenFetchTeams();
    void screenTeams();
    bool isOperatorAccount = false;
    int serverListOffset = 0;
    int tournamentIndex = 0;
    float backspaceRepeat = 0;  // seconds until backspace removes the next character
    int tracedScreen = 0;
    bool tracedMenus = true;  // the menus were shown since the last "menus off"
    std::string tracedStatus;
    std::string tracedSession;
    std::vector<bouton*> sessionRows;  // the rows of the sessions found after the first (owned)

    // --- Player controls, command keys, text entry and weapon choice ----------------------------
    // Main thread, but for the weapon choice state, which player creation changes too (it steps the
    // new local player's weapon on the dispatch thread): that is under playersLock.
    bool keyPressed(int code);      // down now and not before; the key's state is then kept
    bool bindingPressed(int binding);
    void selectWeaponCategory(int category);
    bool radioMenuShown = false;
    int chatMode = 0;               // 0 game chat, 1 chat-server chat, 2 team chat
    float gammaRepeat = 0;          // seconds a gamma key has been held since the last step
    float savedMouseScale = 0;      // the mouse scale before the zoom; 0 when not zoomed
    double zoomProgress = 1;        // the near plane's way to the zoom level; 1 when not zoomed
    int forwardPairLast = -1;       // the binding of the pair forward/back pressed last, -1 none
    int sidePairLast = -1;          // the same for right/left
    int weaponCategoryLevels[7] = {4, 4, 4, 4, 4, 4, 4};  // under playersLock
    int weaponCategory = 0;                                // under playersLock
    int weaponLevelCap = 4;                                // under playersLock
};

// The one Engine: set by start-up once constructed, null before and after.
extern Engine* engine;
// The first-person weapon's placement, made by Engine::init: Rx(-90) * Rz(90), and the same
// scaled by 0.3.
extern mat4_t viewModelMatrix;
extern mat4_t viewModelScaledMatrix;
// Guards the reference count of the per-player session context; taken inside playersLock.
extern criticalSection_t* playerContextLock;
