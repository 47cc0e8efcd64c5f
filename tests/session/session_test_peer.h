// session_test_peer.h - a session peer for tests: records every message and checks the layer's promises.
#pragma once

#include "platform/session/session_peer.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The application GUID the tests host and look for.
extern const sessionGuid_t testApplication;

// A UDP port free on this machine right now (bound to 0 and released).
uint16_t freeUdpPort();
// Tuning for loopback tests: broadcasts to 127.255.255.255, optional receive loss (with the whole join
// time for a handshake, a first record or an unacknowledged record under loss).
sessionTuning_t loopbackTuning(double loss = 0.0, uint32_t seed = 1);
sessionAddress_t deviceAt(uint16_t port);                  // port 0: any
sessionAddress_t hostAt(const char* hostname, uint16_t port);  // hostname null: broadcast

struct recorded_t {
    uint32_t msgId = 0;
    uint32_t player = 0;
    sessionResult_t result = 0;
    sessionHandle_t handle = 0;
    std::vector<uint8_t> data;
    sessionAppDesc_t desc;
    uint32_t rtt = 0;
    std::string senderHost;
    uint16_t senderPort = 0;
};

class testPeer_t {
public:
    explicit testPeer_t(std::string name, sessionTuning_t tuning = loopbackTuning());
    ~testPeer_t();

    sessionPeer_t peer;
    const std::string name;

    sessionResult_t start();  // Initialize and SetPeerInfo
    sessionResult_t host(uint16_t port, const std::string& password = "", uint32_t maxPlayers = 0,
                         bool migrate = true);
    // Starts a connect and waits for its completion; returns the completion's result. timeoutMs 0:
    // joinWaitMs().
    sessionResult_t join(uint16_t port, const std::string& password = "", int timeoutMs = 0,
                         uint16_t devicePort = 0);
    // How long a join may take to complete: the layer's join time-out, and a margin past it.
    int joinWaitMs() const;
    sessionResult_t close();

    // Waits, with the lock held for pred, until pred is true or the time runs out.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs = 60000);
    bool waitPlayers(size_t n, int timeoutMs = 60000);

    // Under the lock:
    std::mutex mu;
    std::vector<recorded_t> log;
    std::map<uint32_t, std::string> names;    // players alive, by id, with their names
    std::vector<std::string> faults;          // promises the layer broke, as the handler saw them
    uint32_t localId = 0;
    uint32_t hostId = 0;
    std::vector<uint8_t> reply;               // handed back on INDICATE_CONNECT
    sessionResult_t indicateResult = SESSION_OK;
    size_t count(uint32_t msgId);
    std::vector<recorded_t> messages(uint32_t msgId);
    // Payloads received from one sender, in arrival order.
    std::vector<std::vector<uint8_t>> from(uint32_t sender);

    std::function<void(uint32_t msgId, void* msg)> extra;  // runs inside the handler, after recording
    // Runs inside the handler before anything is recorded, without the lock: it may block the dispatch.
    std::function<void(uint32_t msgId, void* msg)> before;

private:
    static sessionResult_t handler(void* self, uint32_t msgId, void* msg);
    sessionResult_t handle(uint32_t msgId, void* msg);
    std::condition_variable cv;
    std::map<uint32_t, void*> contexts;        // player -> the context the create handed back
    bool closed = false;
    sessionTuning_t tuning;
    std::vector<char> replyBuffer;
};

// Starts both peers on a fresh port, the first hosting and the second joining it; true once each
// sees both players.
bool twoPlayerSession(testPeer_t& host, testPeer_t& joiner);
