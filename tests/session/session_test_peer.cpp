// session_test_peer.cpp - the recording test peer and loopback helpers.
#include "session_test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

// Host and join both put this GUID in their description, and the tests' enumeration filters use it
// too, so all of them name the same application.
const sessionGuid_t testApplication = {0x1B2C3D4E, 0x5F60, 0x4172, {0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0}};

// Drawn below the kernel's ephemeral range, so that no socket bound to port 0 (a joiner's, another
// test's) can take it between this check and the host's bind.
uint16_t freeUdpPort() {
    std::random_device rd;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Gives 20000 to 31999: a draw of 25001 leaves 1001 after the modulo, so port 21001.
        uint16_t port = uint16_t(20000 + rd() % 12000);
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // The probe must be closed even on success, or the caller's own bind to this port would
        // fail.
        close(s);
        if (ok) return port;
    }
    // Zero lies outside the drawn range and tells the caller that none of the 1000 tries could be
    // bound.
    return 0;
}

sessionTuning_t loopbackTuning(double loss, uint32_t seed) {
    sessionTuning_t t;
    // The loopback network's broadcast address keeps broadcast searches on this machine.
    t.broadcastAddress = "127.255.255.255";
    t.receiveLoss = loss;
    t.lossSeed = seed;
    // Must be set before the loss branch below, which copies it: with a loss of 0.2 all three
    // time-outs become 20000. A caller that changes it later has to set the other two again, as
    // the mesh test does.
    t.joinTimeoutMs = 20000;
    t.defaultPort = 0;  // never a fixed port in tests
    // Under heavy loss a handshake or a first record can take longer than a clean network's few
    // seconds, and longer than ENet's own time-out: the lossy tests give them the whole join time.
    if (loss > 0) t.silentLinkMs = t.peerTimeoutMs = t.joinTimeoutMs;
    return t;
}

// Port 0 leaves the port component out altogether, so the address asks for no particular port.
sessionAddress_t deviceAt(uint16_t port) {
    sessionAddress_t a;
    a.SetSP(sessionSpUdp);
    if (port) a.AddComponent(SESSION_KEY_PORT, port);
    return a;
}

sessionAddress_t hostAt(const char* hostname, uint16_t port) {
    sessionAddress_t a;
    a.SetSP(sessionSpUdp);
    if (hostname) a.AddComponent(SESSION_KEY_HOSTNAME, hostname);
    a.AddComponent(SESSION_KEY_PORT, port);
    return a;
}

// The tuning reaches the peer before start() initializes it; the copy kept here lets joinWaitMs()
// derive its wait.
testPeer_t::testPeer_t(std::string n, sessionTuning_t t) : name(std::move(n)), tuning(t) { peer.setTuning(t); }

testPeer_t::~testPeer_t() { close(); }

sessionResult_t testPeer_t::start() {
    {
        std::lock_guard<std::mutex> lock(mu);
        // Cleared before Initialize, since handle() counts any message that arrives while closed
        // is set as a fault.
        closed = false;
    }
    sessionResult_t r = peer.Initialize(this, &testPeer_t::handler, 0);
    if (r != SESSION_OK) return r;
    // The name has to be in place before host() or join(), because tests tell players apart by the
    // name read on creation.
    return peer.SetPeerInfo(name, 0);
}

sessionResult_t testPeer_t::host(uint16_t port, const std::string& password, uint32_t maxPlayers, bool migrate) {
    sessionAppDesc_t d;
    d.applicationGuid = testApplication;
    d.maxPlayers = maxPlayers;
    d.sessionName = name + " game";
    d.flags = migrate ? uint32_t(SESSION_FLAG_MIGRATE_HOST) : 0u;
    if (!password.empty()) {
        // Flag and password go together; an empty password leaves the session open.
        d.flags |= SESSION_FLAG_REQUIRE_PASSWORD;
        d.password = password;
    }
    // The text and its terminator must fit in these 100 bytes; the rest stays zero. The mesh test
    // expects all 100 back from an enumeration, even after a host migration.
    d.reservedData.assign(100, 0);
    const char rules[] = "CTF 0 ***************************** 1 1 0 1";
    std::memcpy(d.reservedData.data(), rules, sizeof rules);
    return peer.Host(d, deviceAt(port), SESSION_OKTOQUERYFORADDRESSING);
}

// Outlasts the layer's own join time-out by 40 seconds, so join() normally returns the layer's
// verdict and not its own SESSION_E_TIMED_OUT. A tuning of 20000 gives 60000.
int testPeer_t::joinWaitMs() const { return int(tuning.joinTimeoutMs) + 40000; }

sessionResult_t testPeer_t::join(uint16_t port, const std::string& password, int timeoutMs, uint16_t devicePort) {
    if (timeoutMs <= 0) timeoutMs = joinWaitMs();
    sessionAppDesc_t d;
    d.applicationGuid = testApplication;
    d.password = password;
    // The log keeps the completions of earlier joins, so a second attempt starts with before at 1
    // and waits for a second one. The count is taken ahead of Connect, as the completion may be
    // logged before the wait begins.
    size_t before = count(SESSION_MSG_CONNECT_COMPLETE);
    sessionHandle_t h = 0;
    sessionResult_t r = peer.Connect(d, hostAt("127.0.0.1", port), deviceAt(devicePort), nullptr, 0, nullptr, &h,
                                     SESSION_OKTOQUERYFORADDRESSING);
    if (r != SESSION_PENDING) return r;
    // Counts in the log directly: the predicate runs with mu held, and calling count() would lock
    // it a second time.
    if (!waitFor([&] {
            size_t n = 0;
            for (auto& m : log) n += m.msgId == SESSION_MSG_CONNECT_COMPLETE;
            return n > before;
        }, timeoutMs))
        return SESSION_E_TIMED_OUT;
    std::lock_guard<std::mutex> lock(mu);
    // Searched from the newest entry back, so that an earlier refused join does not supply the
    // result.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->msgId == SESSION_MSG_CONNECT_COMPLETE) return it->result;
    return SESSION_E_GENERIC;
}

sessionResult_t testPeer_t::close() {
    // Called without mu, because messages delivered during Close go through handle(), which takes
    // it. Each player must have had its destroy message by the time Close succeeds, hence the
    // check on names.
    sessionResult_t r = peer.Close(0);
    std::lock_guard<std::mutex> lock(mu);
    closed = true;
    if (r == SESSION_OK && !names.empty()) faults.push_back("players left alive after Close");
    return r;
}

// The predicate is evaluated with mu held, so it may read names, log and the ids directly but must
// not call members that lock. It is tested before any waiting, and its last value is returned when
// the time runs out.
bool testPeer_t::waitFor(const std::function<bool()>& pred, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

bool testPeer_t::waitPlayers(size_t n, int timeoutMs) {
    // Exact equality makes this serve for departures as well as arrivals; a fourth player does not
    // satisfy a wait for three.
    return waitFor([&] { return names.size() == n; }, timeoutMs);
}

size_t testPeer_t::count(uint32_t msgId) {
    std::lock_guard<std::mutex> lock(mu);
    size_t n = 0;
    for (auto& m : log) n += m.msgId == msgId;
    return n;
}

std::vector<recorded_t> testPeer_t::messages(uint32_t msgId) {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<recorded_t> out;
    for (auto& m : log)
        if (m.msgId == msgId) out.push_back(m);
    return out;
}

// Payloads come out in the order they were logged, which is what the tests' order checks rely on.
std::vector<std::vector<uint8_t>> testPeer_t::from(uint32_t sender) {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<std::vector<uint8_t>> out;
    for (auto& m : log)
        if (m.msgId == SESSION_MSG_RECEIVE && m.player == sender) out.push_back(m.data);
    return out;
}

// Initialize was given this object as its context, and it comes back here as self.
sessionResult_t testPeer_t::handler(void* self, uint32_t msgId, void* msg) {
    return static_cast<testPeer_t*>(self)->handle(msgId, msg);
}

sessionResult_t testPeer_t::handle(uint32_t msgId, void* msg) {
    // Runs without mu, so this hook may use the locking members; extra, further down, runs with mu
    // held and may not.
    if (before) before(msgId, msg);
    recorded_t rec;
    rec.msgId = msgId;
    sessionResult_t answer = SESSION_OK;
    std::string infoName;
    uint32_t infoFlags = 0;
    bool infoOk = true;
    // The player is looked up while mu is free, and the outcome waits in locals until the lock is
    // taken.
    if (msgId == SESSION_MSG_CREATE_PLAYER) {
        // The game asks for the size first, then reads into a buffer of that size.
        auto* m = static_cast<sessionMsgCreatePlayer_t*>(msg);
        uint32_t size = 0;
        sessionResult_t r = peer.GetPeerInfo(m->playerId, nullptr, &size, 0);
        // Whole 64-bit words give the structure its alignment, and the extra one covers the
        // remainder: 20 bytes need 20 / 8 + 1 = 3 words, or 24 bytes.
        std::vector<uint64_t> buf(size / 8 + 1);
        auto* info = reinterpret_cast<sessionPlayerInfo_t*>(buf.data());
        // The size query has to fail with SESSION_E_BUFFER_TOO_SMALL; any other answer, even
        // success, counts as a failure.
        if (r != SESSION_E_BUFFER_TOO_SMALL || peer.GetPeerInfo(m->playerId, info, &size, 0) != SESSION_OK) {
            infoOk = false;
        } else {
            infoName.assign(info->name, info->nameLength);
            infoFlags = info->playerFlags;
        }
    }
    std::lock_guard<std::mutex> lock(mu);
    if (closed) faults.push_back("handler ran after Close returned");
    switch (msgId) {
    case SESSION_MSG_CREATE_PLAYER: {
        auto* m = static_cast<sessionMsgCreatePlayer_t*>(msg);
        rec.player = m->playerId;
        if (!infoOk) faults.push_back("GetPeerInfo failed inside create");
        if (names.count(m->playerId)) faults.push_back("player created twice");
        names[m->playerId] = infoName;
        // Two separate tests, since a host's own player carries both flags and sets both ids.
        if (infoFlags & SESSION_PLAYER_LOCAL) localId = m->playerId;
        if (infoFlags & SESSION_PLAYER_HOST) hostId = m->playerId;
        // A separate allocation per player gives each a distinct address, so later messages can be
        // checked for carrying the context set here. It is freed when the player is destroyed.
        m->playerContext = new uint32_t(m->playerId);
        contexts[m->playerId] = m->playerContext;
        break;
    }
    case SESSION_MSG_DESTROY_PLAYER: {
        auto* m = static_cast<sessionMsgDestroyPlayer_t*>(msg);
        rec.player = m->playerId;
        rec.result = sessionResult_t(m->reason);
        if (!names.count(m->playerId)) faults.push_back("destroy without create");
        // Indexing adds a null entry for an unknown id; the erase below removes it again.
        if (contexts[m->playerId] != m->playerContext) faults.push_back("destroy with another context");
        delete static_cast<uint32_t*>(m->playerContext);
        contexts.erase(m->playerId);
        names.erase(m->playerId);
        break;
    }
    case SESSION_MSG_RECEIVE: {
        auto* m = static_cast<sessionMsgReceive_t*>(msg);
        rec.player = m->senderId;
        // Copied, so that the log does not depend on the message's buffer after the handler
        // returns.
        rec.data.assign(m->data, m->data + m->size);
        if (!names.count(m->senderId)) faults.push_back("receive from a player not created");
        else if (contexts[m->senderId] != m->playerContext) faults.push_back("receive with another context");
        break;
    }
    case SESSION_MSG_HOST_MIGRATE:
        rec.player = static_cast<sessionMsgHostMigrate_t*>(msg)->newHostId;
        hostId = rec.player;
        break;
    case SESSION_MSG_ASYNC_OP_COMPLETE: {
        auto* m = static_cast<sessionMsgAsyncOpComplete_t*>(msg);
        rec.handle = m->handle;
        rec.result = m->result;
        break;
    }
    case SESSION_MSG_CONNECT_COMPLETE: {
        auto* m = static_cast<sessionMsgConnectComplete_t*>(msg);
        rec.handle = m->handle;
        rec.result = m->result;
        if (m->replyData) rec.data.assign(m->replyData, m->replyData + m->replySize);
        break;
    }
    case SESSION_MSG_ENUM_HOSTS_RESPONSE: {
        auto* m = static_cast<sessionMsgEnumHostsResponse_t*>(msg);
        rec.desc = *m->appDesc;
        rec.rtt = m->roundTripMs;
        rec.senderHost = m->senderAddress->hostname();
        rec.senderPort = m->senderAddress->port();
        break;
    }
    case SESSION_MSG_INDICATE_CONNECT: {
        auto* m = static_cast<sessionMsgIndicateConnect_t*>(msg);
        if (!reply.empty()) {
            // The reply lives in a member because the layer is handed a pointer that must outlast
            // this call; SESSION_MSG_RETURN_BUFFER is checked against the same address.
            replyBuffer.assign(reply.begin(), reply.end());
            m->replyData = replyBuffer.data();
            m->replySize = uint32_t(replyBuffer.size());
            m->replyContext = this;
        }
        // The one message whose answer a test can choose, to accept or refuse a joiner; the others
        // get SESSION_OK.
        answer = indicateResult;
        break;
    }
    case SESSION_MSG_RETURN_BUFFER:
        if (static_cast<sessionMsgReturnBuffer_t*>(msg)->buffer != replyBuffer.data())
            faults.push_back("another buffer returned");
        break;
    case SESSION_MSG_TERMINATE_SESSION:
        rec.result = static_cast<sessionMsgTerminateSession_t*>(msg)->reason;
        break;
    default:
        break;
    }
    // Logged after the state has been updated and before extra runs, so extra finds this message
    // as the newest entry. The waiters woken below re-test their predicates once mu is released.
    log.push_back(std::move(rec));
    if (extra) extra(msgId, msg);
    cv.notify_all();
    return answer;
}

bool twoPlayerSession(testPeer_t& host, testPeer_t& joiner) {
    const uint16_t port = freeUdpPort();
    // The chain stops at the first failure, and its order matters: the host must be up before the
    // joiner connects. Both sides must then see two players, as each learns of them through its
    // own messages.
    return host.start() == SESSION_OK && joiner.start() == SESSION_OK && host.host(port) == SESSION_OK &&
           joiner.join(port) == SESSION_OK && host.waitPlayers(2) && joiner.waitPlayers(2);
}
