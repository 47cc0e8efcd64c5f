// session_internal.h - the state shared by the session layer's threads (not for callers of the layer).
#pragma once

#include "platform/session/session_peer.h"
#include "platform/session/session_wire.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Monotonic milliseconds of the transport's own timers (never the game's injectable clock:
// ENet keeps real time, so must its deadlines).
int64_t sessionNowMs();

// How long a send waits for the I/O thread to end its turn before it is queued for it instead.
constexpr std::chrono::microseconds kSendWait{30};

// How long the socket may go unwatched while the dispatch thread runs jobs.
constexpr std::chrono::microseconds kUnwatchedMax{500};

// How long the dispatch thread keeps looking at the socket after a datagram or a job before it
// sleeps: about the gap between an acknowledgement and the answer behind it on a local network.
constexpr std::chrono::microseconds kDispatchSpin{50};

// A pause inside a spin (lets a sibling hardware thread run).
inline void sessionCpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Player ids: random, non-zero, never handed out twice by this process nor equal to one it has seen.
uint32_t sessionAllocateId();
void sessionNoteId(uint32_t id);

// One ENet connection and what it is for.
struct sessionLink_t {
    enum role_t {
        UNKNOWN,     // incoming, no record yet
        TO_HOST,     // a joiner's link to the host while joining
        MESH_OUT,    // a joiner's link to a player, waiting for its welcome
        MESH_IN,     // a player's link from a joiner the host has not announced yet
        DECIDING,    // host: a joiner waiting for the handler's answer
        JOINING,     // host: an accepted joiner linking to the others
        MEMBER,      // a player of the session
        CLOSING,     // disconnect asked, waiting for ENet to confirm
    };
    ENetPeer* peer = nullptr;
    role_t role = UNKNOWN;
    uint64_t serial = 0;
    uint32_t playerId = 0;        // the player this connection belongs to (0: none yet)
    int64_t deadlineMs = 0;       // UNKNOWN, MESH_IN, DECIDING, JOINING, CLOSING; MESH_OUT: when to tell the host
    std::string joinName;         // DECIDING: the joiner's name
};

// A player of the session as the I/O thread knows it.
struct sessionMember_t {
    uint32_t id = 0;
    uint32_t joinOrder = 0;
    std::string name;
    uint32_t ipv4 = 0;            // network order
    uint16_t port = 0;
    sessionLink_t* link = nullptr;  // null for the local player, or while no link is up
    bool local = false;
    bool announced = false;       // its create message was posted
    std::deque<std::vector<uint8_t>> held;  // payloads received before it was announced
    size_t heldBytes = 0;
    // Host: a joiner could not reach this player; it must answer the check before checkDeadlineMs.
    int64_t checkDeadlineMs = 0;  // 0: no check running
    uint32_t checkNumber = 0;
};

// What one sender has waiting in the dispatch queue.
struct sessionQueued_t {
    size_t records = 0;
    size_t bytes = 0;
};

// Enumeration answers left to one source address (refilled with time).
struct sessionAnswerBucket_t {
    double tokens = 0;
    int64_t refilledMs = 0;
};

// What became of a received record handed to the dispatch queue.
enum sessionQueueVerdict_t { QUEUED, DROPPED, OVERFLOWED };

// A player as the dispatch thread has announced it to the handler.
struct sessionAnnounced_t {
    std::string name;
    uint32_t flags = 0;
    void* context = nullptr;
};

struct sessionSend_t {
    uint32_t target = 0;
    std::vector<uint8_t> record;
    uint32_t flags = 0;
    int64_t deadlineMs = 0;       // 0: none
    sessionHandle_t handle = 0;
    void* context = nullptr;
};

struct sessionEnum_t {
    sessionHandle_t handle = 0;
    void* context = nullptr;
    sessionGuid_t application;
    ENetAddress target{};
    uint32_t enumId = 0;
    uint32_t left = 0;            // queries still to send (SESSION_INFINITE: endless)
    uint32_t retryMs = 0;
    uint32_t timeoutMs = 0;
    int64_t nextSendMs = 0;
    int64_t endMs = 0;            // after the last query; 0 while queries remain or without end
    std::unique_ptr<sessionAddress_t> device;
};

struct sessionConnect_t {
    sessionHandle_t handle = 0;
    void* context = nullptr;
    sessionAppDesc_t desc;        // application, instance and password asked for
    ENetAddress hostAddress{};
    int64_t deadlineMs = 0;
    bool accepted = false;
    bool rosterDone = false;
    uint16_t rosterSeen = 0;
    std::vector<uint8_t> reply;
    std::string name;             // the local player's
    uint32_t ownJoinOrder = 0;
};

struct sessionCore_t {
    sessionCore_t();
    ~sessionCore_t();
    sessionTuning_t tuning;                   // set by Initialize, read-only while the threads run

    // ---- set by Initialize, read by the dispatch thread
    void* userContext = nullptr;
    sessionHandler_t handler = nullptr;

    // ---- guarded by m: what the callers' threads see
    std::mutex m;
    bool initialized = false;
    bool closing = false;                     // Close has started: no more commands
    enum phase_t { IDLE, CONNECTING, IN_SESSION } phase = IDLE;
    bool hosting = false;                     // the local peer hosts (callers' view)
    std::string localName;
    std::map<uint32_t, sessionAnnounced_t> announced;  // players the handler has been told of
    uint32_t announcedLocal = 0;              // the local player's id once announced
    std::map<uint32_t, uint32_t> rttMs;       // published by the I/O thread
    std::map<sessionHandle_t, int> pendingOps;  // enumerations (1) and connects (2) not yet completed
    uint32_t nextHandle = 1;

    // ---- dispatch thread
    // dm guards the queue, its bounds by sender, dstop and dwaiting. Every received record joins the
    // queue while its receiver holds ioLock, so records leave ENet and reach the handler in one order
    // whichever thread took them from the socket.
    std::mutex dm;
    std::deque<std::function<void()>> dqueue;
    std::map<uint32_t, sessionQueued_t> queuedBy;  // received records waiting, by sender
    bool dstop = false;
    bool dwaiting = false;                    // the dispatch thread waits: a post must wake it
    int dispatchWakeFd = -1;                  // an eventfd that wakes the dispatch thread
    std::thread dispatcher;
    std::atomic<std::thread::id> dispatchId{};
    void post(std::function<void()> job);
    void dispatchLoop();
    void wakeDispatch();
    // The idle dispatch thread waits for a post and for the ENet socket together; a datagram that
    // finds the I/O state free is received on the dispatch thread (serviceForDispatch), so that its
    // records reach the handler without a hand-off between threads.
    void waitForDispatchWork();
    // The ENet host's socket as the I/O thread left it at the end of its last turn (-1: none). A
    // socket replaced during a turn may be watched a moment longer: the wait is bounded, and the
    // host is only ever serviced under ioLock.
    std::atomic<int> hostSocket{-1};
    int socketToWatch();  // marks the socket watched; -1: no socket
    // The dispatch thread watches the socket: the I/O thread then waits without it, so
    // that a datagram wakes one thread only. When the dispatch thread stops waiting it arms a timer
    // (stopWatching) that hands the socket back to the I/O thread after kUnwatchedMax, or at once
    // when the I/O thread held the host as a datagram came; back to waiting within that time, it
    // disarms it. A quick handler costs no wake-up, and a slow one leaves the socket unwatched no
    // longer than kUnwatchedMax.
    std::atomic<bool> dispatchWatching{false};
    int rewatchFd = -1;            // the timer (timerfd) that hands the socket back
    bool handBackArmed = false;    // dispatch thread only
    void stopWatching(bool handBackNow);
    bool skipSocket = false;       // dispatch thread only: the I/O thread had the host at the last look
    std::chrono::steady_clock::time_point activeUntil{};  // dispatch thread only: the spin after activity
    void waitForTurn(int sock, int waitMs);  // I/O thread, without ioLock
    // Takes what the socket holds, as the I/O thread would, when the I/O state is free; false: the
    // I/O thread holds it (and takes the datagram itself once the socket is handed back).
    bool serviceForDispatch();
    sessionResult_t callHandler(uint32_t msgId, void* msg);

    // Messages, posted in the order the handler must see them.
    void postCreate(const sessionMember_t& m, bool isHostPlayer);
    void postDestroy(uint32_t id, uint32_t reason);
    // The handler's receive of one payload (dropped when the sender is not announced when it runs).
    std::function<void()> receiveJob(uint32_t sender, std::vector<uint8_t> payload);
    // A received record joins the queue within its sender's bounds (see the tuning).
    sessionQueueVerdict_t postReceive(uint32_t sender, std::vector<uint8_t> payload, bool unsequenced = false);
    void postHostMigrate(uint32_t newHost);
    void postAsyncComplete(sessionHandle_t handle, void* context, sessionResult_t result);
    void postConnectComplete(sessionHandle_t handle, void* context, sessionResult_t result, std::vector<uint8_t> reply);
    void postSendComplete(sessionHandle_t handle, void* context, sessionResult_t result);
    void postTerminate(sessionResult_t reason);

    // ---- commands to the I/O thread
    // ioLock guards everything under "I/O thread only" below and the ENet host. The I/O thread holds it
    // except while it waits for its socket; meanwhile the idle dispatch thread may take it to receive
    // (serviceForDispatch), and a send that finds it free within kSendWait goes out at once on the
    // caller's thread (sendNow), else it is queued for the I/O thread (queueSend).
    std::mutex ioLock;
    std::mutex cm;
    std::deque<std::function<void()>> commands;
    std::deque<sessionSend_t> sends[3];       // high, normal, low priority
    int wakeFd = -1;                          // an eventfd that wakes the I/O thread; lives with the core
    void command(std::function<void()> job);  // runs on the I/O thread
    sessionResult_t onIo(std::function<sessionResult_t()> job);  // runs there and waits for it
    void queueSend(sessionSend_t send);
    // Sends at once when the I/O state is free and nothing is queued before it; false: queue it.
    bool sendNow(sessionSend_t& send);
    void wake();

    // ---- I/O thread only (or whoever holds ioLock)
    std::thread io;
    bool ioRunning = false;                   // the I/O thread is in its loop
    bool ioStop = false;
    bool ioClosing = false;
    ENetHost* host = nullptr;
    uint16_t boundPort = 0;
    std::map<ENetPeer*, std::unique_ptr<sessionLink_t>> links;
    uint64_t nextSerial = 1;
    std::map<uint32_t, sessionMember_t> members;  // by id; the local player included
    bool inSession = false;                   // members, ids and desc are valid
    bool isHost = false;
    uint32_t localId = 0;
    uint32_t hostId = 0;
    uint32_t nextJoinOrder = 0;
    sessionAppDesc_t desc;                    // every peer keeps the whole description
    std::vector<std::unique_ptr<sessionEnum_t>> enums;
    std::unique_ptr<sessionConnect_t> connecting;
    uint32_t nextEnumId = 1;
    uint64_t lossState = 0;
    int64_t nextRttMs = 0;
    std::vector<uint32_t> overflowed;         // players whose records overflowed the dispatch queue
    std::map<ENetPeer*, std::pair<uint32_t, int64_t>> handshakes;  // incoming, unfinished: connect id, first seen
    std::map<uint32_t, sessionAnswerBucket_t> answerBuckets;  // by source IPv4 address

    void ioLoop();
    bool ensureHost(uint16_t port);
    // A joiner's or seeker's socket: the given port, else the default port when free, else any.
    bool ensureClientHost(uint16_t port);
    void destroyHostIfIdle();
    void serviceHost();
    void onEnetEvent(ENetEvent& ev);
    void onRecord(sessionLink_t& link, const sessionRecord_t& rec, uint8_t channel);
    int onRawDatagram(const uint8_t* data, size_t size, const ENetAddress& from);
    bool dropForLoss();
    void drainSends();
    void sendOne(sessionSend_t& s, int64_t now);
    void runTimers();
    void publishRtt();
    sessionLink_t* openLink(const ENetAddress& to, sessionLink_t::role_t role, uint32_t playerId);
    // Gives a connection the tuning's peer time-out; ENet puts its own back whenever it resets a slot.
    void applyPeerTimeout(ENetPeer* peer);
    void sendRecord(sessionLink_t& link, const sessionBytes_t& rec, bool reliable = true);
    // initiate false: the other side is ending the connection; wait for it without a disconnect of our own
    // (two disconnects crossing each other leave one side waiting for an acknowledgement that never comes).
    void closeLink(sessionLink_t& link, uint32_t reason, bool initiate = true);
    void dropLink(ENetPeer* peer);
    sessionLink_t* linkBySerial(uint64_t serial);
    sessionMember_t* member(uint32_t id);
    void deliver(sessionMember_t& m, const uint8_t* payload, size_t size, bool unsequenced = false);
    // Ends the connection of a player as if it had been lost (the host tells the others).
    void ejectMember(uint32_t id);
    void ejectOverflowed();
    // Resets incoming connections whose handshake has not finished within the silent-link time.
    void dropStalledHandshakes(int64_t now);
    void announce(sessionMember_t& m);
    void flushHeld(sessionMember_t& m);
    void forgetMember(uint32_t id, uint32_t reason);

    // session_join.cpp
    sessionResult_t startHost(sessionAppDesc_t d, uint16_t port, std::string name);
    sessionResult_t startConnect(std::unique_ptr<sessionConnect_t> op, const std::string& hostName, uint16_t port,
                                 uint16_t devicePort);
    void onJoinRequest(sessionLink_t& link, const sessionRecord_t& rec);
    void decideJoin(uint64_t serial, bool accept, std::vector<uint8_t> reply);
    void onJoinerRecord(sessionLink_t& link, const sessionRecord_t& rec);
    void onMeshHello(sessionLink_t& link, const sessionRecord_t& rec);
    void onMemberNotice(const sessionRecord_t& rec);
    void verifyMeshIn(sessionMember_t& m);
    void checkJoinComplete();
    void failConnect(sessionResult_t result, bool hostCloses = false);
    void sendRoster(sessionLink_t& link, sessionMember_t& joiner);
    // Host: a joiner reports a player it cannot reach; the host checks that player itself.
    void onUnreachable(sessionLink_t& joiner, const sessionRecord_t& rec);
    void runChecks(int64_t now);
    // Joiner: mesh links still down after the report time are reported to the host, once.
    void reportUnreachable(int64_t now);

    // session_migration.cpp
    void onLinkLost(sessionLink_t& link, uint32_t reason);
    void onHostLost(uint32_t reason);
    void endSession(uint32_t reason, sessionResult_t terminateReason, bool tellMembers, bool notify,
                    bool hostEnded = false);
    void terminateFromHost();
    void shutdownIo();

    // session_enum.cpp
    sessionResult_t startEnum(std::unique_ptr<sessionEnum_t> e, const std::string& hostName, uint16_t port,
                              uint16_t devicePort);
    void sendEnumQuery(sessionEnum_t& e);
    void runEnums();
    void cancelOps(sessionHandle_t handle, uint32_t kinds);
    void answerEnumQuery(const sessionDatagram_t& q, const ENetAddress& from);
    bool enumAnswerAllowed(uint32_t ipv4, int64_t now);
    void onEnumResponse(const sessionDatagram_t& r, const ENetAddress& from);
    void finishEnum(size_t index, sessionResult_t result);
};

// An address object for an IPv4 address and port.
std::unique_ptr<sessionAddress_t> sessionAddressOf(uint32_t ipv4, uint16_t port);
// ENet channels of every connection: 0 reliable and ordered, 1 unsequenced.
constexpr uint8_t SESSION_ENET_CHANNELS = 2;
// An ENet host with the layer's settings (peer slots, channels, checksums, packet and waiting-data
// limits, connections per address); null when the address cannot be bound.
ENetHost* sessionCreateEnetHost(const ENetAddress* address, size_t duplicatePeers);
// Resolves a host name (or the tuning's broadcast address when empty) into an ENet address.
bool sessionResolve(const std::string& name, uint16_t port, ENetAddress& out);
