// xml_layer.h - xml_layer_t: the web-service client, the records its methods fill, and the
// report worker.
//
// Every method builds its query, sends one synchronous GET and reads the answer's XML while it
// holds `busy`; the calling thread waits for the answer (at most the client's time-outs).
// Threads: the main thread (menus, keys), the session's dispatch thread (set_server,
// joinserver, possibly while it holds playersLock: playersLock is always taken before busy),
// the login thread and the report worker. Error boxes raised away from the main thread are
// queued, after busy is released, and shown by showPendingBoxes on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/math3d.h"
#include "network/account.h"
#include "network/web_query.h"
#include "platform/dom_document.h"
#include "platform/http_get.h"
#include "platform/sync.h"

class CPhysEnv;

// Login results written into the result slot of the login thread.
enum {
    LOGIN_OFFLINE = 0,
    LOGIN_OK = 1,
    LOGIN_ERROR = 2,
    LOGIN_FILES_CHANGED = 3,
    LOGIN_NO_CONNECTION = 25,
    LOGIN_BAD_RESPONSE = 26,
};

// Game modes as set_server sends them.
enum { MODE_NORMAL = 0, MODE_CTF = 1, MODE_DUEL = 2, MODE_SNIPER = 3, MODE_TEAM = 4 };

constexpr int MEDIA_LIST_MAX = 100;
constexpr int GAME_SERVER_SLOTS = 150;
constexpr int GAME_SERVER_MAX = 100;
constexpr int TOURNAMENT_MAX = 100;
constexpr int TEAM_MAX = 64;
constexpr int TEAM_MEMBER_MAX = 64;
constexpr int MAP_OBJECT_MAX = 32;
constexpr int SPECIAL_OUTFIT_MAX = 30;   // owned special outfits kept, each below OUTFIT_SLOTS
constexpr int OUTFIT_SLOTS = 30;
constexpr int GRADE_MIN = 1, GRADE_MAX = 10;
constexpr int WEAPON_LEVEL_MIN = 1, WEAPON_LEVEL_MAX = 4;
constexpr double MAP_OBJECT_REACH = 8192;  // coordinates of a placed object stay within this
constexpr size_t WEB_MESSAGE_SIZE = 100;   // nouveaujoueur writes at most this much into its message
constexpr uint32_t WEB_SCRAMBLE_KEY = 0x3C7A91E5;
constexpr int WEB_PROTOCOL_VERSION = 157;

// One map or music track.
struct mediaEntry_t {
    char name[50];
    char info[201];  // the map's author or the track's comment
    char host[50];   // where the map package or the track is downloaded from
    char bspMd5[33];
    char wadMd5[33];
    int id;          // track id
};

struct mediaList_t {
    mediaEntry_t entries[MEDIA_LIST_MAX];
    int count = 0;
};

// One open game of the list.
struct gameServer_t {
    char ip[20];
    int playerId;
    int serverId;
    char name[100];
    char md5[100];
    char comment[100];
    char version[50];
    char desc[500];
    char map[50];
};

struct tournament_t {
    char desc[100];
    char map[100];
    int round;
    int id;
    int timeout;
};

struct teamMember_t {
    char name[100];
    int flag;  // always 0
};

struct team_t {
    char name[100];
    std::vector<teamMember_t> members;
};

class xml_layer_t {
public:
    // --- Record of the client ------------------------------------------------------------
    std::atomic<bool> offline{false};  // no request is sent; local or fixed data instead
    int version = WEB_PROTOCOL_VERSION;
    char baseUrl[100] = {};  // "http://" + the web host (which may carry ":port")
    std::atomic<int> loginState{0};  // 0 idle, 1 running, 2 finished
    criticalSection_t busy;          // held from a request to the last read of its answer
    uint32_t scrambleKey = WEB_SCRAMBLE_KEY;
    domDocument_t doc;

    // --- Settings (the Engine sets some, the tests others) -----------------------------------
    httpGetSettings_t http;
    std::string logPath = "XML_log.txt";
    int* serverCount = nullptr;  // get_server's count when the caller gives none
    std::string dataRoot = "data";  // where the login's file checks ("data/...") are looked for
    char offlineServerIps[3][20] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    // Shows a box (caption, text); the default is messageBox with an OK button.
    std::function<void(const char* caption, const char* text)> showBox;
    // Makes a parked vehicle at a position with its forward and up directions (null: none).
    std::function<CPhysEnv*(const vec3_t& position, const vec3_t& forward, const vec3_t& up)> placeVehicle;

    xml_layer_t();
    ~xml_layer_t();
    xml_layer_t(const xml_layer_t&) = delete;
    xml_layer_t& operator=(const xml_layer_t&) = delete;

    // Sets baseUrl from the web host ("http://" + host, cut to the field).
    void setHost(const char* webHost);

    // The query text, its scrambled form, the log line and the URL.
    std::string buildUrl(const std::string& keyValues, const char* method);
    // One GET; true when an answer arrived and was loaded into doc (XML or not). Call under busy.
    bool request(const std::string& url);

    // --- Accounts and login ---------------------------------------------------------------------
    // password: the account's password, replaced by the service's; message: at least
    // WEB_MESSAGE_SIZE characters. The new account id, 0 on failure.
    int nouveaujoueur(char* password, char* message, const char* name, const char* email);
    int get_id(const char* pseudo, const char* password);
    // Starts the login thread (only while loginState is 0): it fills the account, the chat host
    // (char[100]) and the result, then sets loginState to 2.
    void startLoginInfo(std::atomic<int>* result, account_t* account, char* chatHost, const char* macAddress);

    // --- Lists ------------------------------------------------------------------------------------
    void get_map(account_t* account, mediaList_t* list);
    void get_mp3(account_t* account, mediaList_t* list);
    // 0 when the list was filled (maybe empty), 1 when the request failed or had no root. count:
    // the list's count (null: serverCount, which the Engine points at its gameServerCount).
    int get_server(gameServer_t* servers, account_t* account, int tournamentKey, int tournamentRound,
                   int* count = nullptr);

    // --- Games ------------------------------------------------------------------------------------
    int set_server(const char* rules, account_t* account, const char* mapName, int mode, int maxPlayers,
                   int tournamentKey, int tournamentRound, const char* mapDigest, bool privateGame,
                   const char* weapons, bool thirdPerson, bool headshots, bool balance);
    int joinserver(int serverId, account_t* account);
    int quitter_server(int deaths, int frags, account_t* account, int participationId);
    int delete_server(int serverKey, account_t* account);
    int set_mp3(int trackId, account_t* account);

    // --- Tournaments and map objects ------------------------------------------------------------
    int get_tournois(account_t* account, std::vector<tournament_t>* list);
    int info_tournois(account_t* account, std::vector<team_t>* teams, int round, int tournamentId);
    int get_objet(const char* mapName, std::vector<CPhysEnv*>* vehicles, account_t* account);

    // --- Kill and grade reports: one worker, a bounded queue ---------------------------------
    struct reportJob_t {
        bool kill = false;  // se_faire_tuer, else get_niveau_grade
        account_t* account = nullptr;
        int killerId = 0;
        int ownParticipation = 0;
        int killerParticipation = 0;
        bool headshot = false;
    };
    static constexpr size_t REPORT_QUEUE_MAX = 16;
    // Queues a report; false when the queue is full (the report is dropped) or stopping.
    bool queueReport(const reportJob_t& job);
    // Waits until the worker has no report queued or running (tests, shut-down).
    void waitReportsIdle();

    // --- Threads and boxes ------------------------------------------------------------------------
    // The boxes queued by other threads, shown in order (main thread, once per frame).
    void showPendingBoxes();
    // Ends the login thread and the report worker (queued reports are dropped). Called by
    // Engine::shutdown before the account goes; the destructor calls it too.
    void stopThreads();

    // The login thread's body and the report worker's jobs (public for the tests' direct calls).
    struct loginArgs_t {
        std::atomic<int>* result;
        account_t* account;
        char* chatHost;
        std::string macAddress;
    };
    void loginInfoThread(loginArgs_t args);
    void killReportThread(const reportJob_t& job);
    void gradeThread(const reportJob_t& job);

    // Raises the "erreur accés xml" box (or queues it off the main thread).
    void accessErrorBox();
    void raiseBox(const char* caption, const char* text);

    // Sends the request under busy and hands the root (maybe null) to read; false when the
    // request failed ("Exception occurred" box). A comError_t thrown while reading is caught:
    // the "erreur accés xml" box unless quiet. Boxes come after busy is released.
    bool requestAndRead(const std::string& url, const std::function<void(const domElement_t&)>& read,
                        bool quietReadErrors = false, bool* readFailed = nullptr);

private:
    int numberOfAnswer(const keyValueText_t& kv, const char* method);
    void reportWorkerLoop();
    void mediaList(account_t* account, mediaList_t* list, bool maps);
    void appendLog(const std::string& scrambled);

    std::thread::id mainThread;
    std::thread loginThread;
    std::mutex boxLock;
    std::vector<std::pair<std::string, std::string>> pendingBoxes;

    std::mutex reportLock;
    std::condition_variable reportWake;
    std::deque<reportJob_t> reports;
    bool reportRunning = false;
    bool stopping = false;
    std::thread reportWorker;
};

// Starts the kill report (the local player was killed) and the grade query (it killed).
void startKillReport(xml_layer_t* client, account_t* account, int killerId, int ownParticipation,
                     int killerParticipation, bool headshot);
void startGradeThread(xml_layer_t* client, account_t* account);

// LENUM and LEPASS: the account's id and password, read under its lock (0 and "" without one).
keyValueText_t credentialsOf(account_t* account);
