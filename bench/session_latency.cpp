// session_latency.cpp - round trips and messages per second between two processes on loopback,
// through the session layer and through raw ENet in the same run (their ratio is the layer's cost).
//
// The raw reference is bare ENet with the layer's own host settings (sessionCreateEnetHost) and the
// layer's service loop (wait for the socket, take every event, flush once), with no thread hand-off:
// the application sends and receives on the thread that services the host. A session round trip ends
// when the echo reaches the handler on the session's dispatch thread, a raw one when ENet hands the
// event to the application. The round-trip benchmarks alternate blocks of pings through both, so
// that both see the same machine, and print the median and 99th percentile of each and their ratios.
//
// The program runs itself again as the echoing process when BV_BENCH_ECHO is set.
#include "platform/session/session_internal.h"
#include "platform/session/session_peer.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace {

using benchClock = std::chrono::steady_clock;

const sessionGuid_t benchApp = {0x0BE4C400, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr size_t kRecord = 36;  // the size of the game's player-state record
constexpr int kBurst = 1000;
constexpr int kPingBlock = 100;  // pings through one client before the other takes its turn
constexpr int kEchoLifeMs = 300000;
constexpr int kPingWaitMs = 1000;   // an echo later than this counts as lost
constexpr int kBurstStallMs = 5000; // a burst fails only when no echo comes for this long
constexpr int kServiceWaitMs = 5;   // the session's I/O thread waits as long for its socket

int64_t nowMsReal() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(benchClock::now().time_since_epoch()).count();
}

uint16_t freePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// A ping's tag, in the bytes after its first: an echo is matched to the ping it answers.
void putTag(uint8_t* rec, uint32_t tag) { std::memcpy(rec + 1, &tag, sizeof tag); }
uint32_t tagOf(const uint8_t* rec, size_t size) {
    uint32_t tag = 0;
    if (size >= 1 + sizeof tag) std::memcpy(&tag, rec + 1, sizeof tag);
    return tag;
}

// One turn of the session I/O thread's loop on a bare host: wait for the socket, take every event
// ENet has, then flush what they queued.
template <class onEvent_t>
void serviceTurn(ENetHost* host, int waitMs, onEvent_t onEvent) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(host->socket, &condition, enet_uint32(waitMs));
    ENetEvent ev;
    for (int i = 0; i < 256 && enet_host_service(host, &ev, 0) > 0; ++i) onEvent(ev);
    enet_host_flush(host);
}

// ---- the echoing process

int echoEnet(uint16_t port) {
    enet_initialize();
    ENetAddress addr{ENET_HOST_ANY, port};
    ENetHost* host = sessionCreateEnetHost(&addr, sessionTuning_t().duplicatePeers);
    if (!host) return 1;
    bool seen = false, done = false;
    for (int64_t end = nowMsReal() + kEchoLifeMs; nowMsReal() < end && !done;) {
        serviceTurn(host, kServiceWaitMs, [&](ENetEvent& ev) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) seen = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT && seen) done = true;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                ENetPacket* back = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags);
                enet_peer_send(ev.peer, ev.channelID, back);
                enet_packet_destroy(ev.packet);
            }
        });
    }
    enet_host_destroy(host);
    return 0;
}

struct echoSession_t {
    sessionPeer_t peer;
    std::atomic<bool> gone{false};
    static sessionResult_t handler(void* self, uint32_t id, void* msg) {
        auto* e = static_cast<echoSession_t*>(self);
        if (id == SESSION_MSG_RECEIVE) {
            auto* m = static_cast<sessionMsgReceive_t*>(msg);
            uint32_t flags = m->data[0] == 'G' ? SESSION_SEND_GUARANTEED : SESSION_SEND_NOCOMPLETE;
            e->peer.SendTo(m->senderId, m->data, m->size, 0, nullptr, nullptr, flags);
        } else if (id == SESSION_MSG_DESTROY_PLAYER) {
            e->gone = true;
        }
        return SESSION_OK;
    }
};

int echoSession(uint16_t port) {
    echoSession_t e;
    sessionTuning_t t;
    t.defaultPort = 0;
    e.peer.setTuning(t);
    if (e.peer.Initialize(&e, &echoSession_t::handler, 0) != SESSION_OK) return 1;
    sessionAppDesc_t d;
    d.applicationGuid = benchApp;
    d.flags = SESSION_FLAG_MIGRATE_HOST;
    sessionAddress_t device;
    device.SetSP(sessionSpUdp);
    device.AddComponent(SESSION_KEY_PORT, port);
    if (e.peer.Host(d, device, 0) != SESSION_OK) return 2;
    for (int64_t end = nowMsReal() + kEchoLifeMs; nowMsReal() < end && !e.gone;) usleep(10000);
    e.peer.Close(0);
    return 0;
}

struct echoHook_t {
    echoHook_t() {
        const char* role = std::getenv("BV_BENCH_ECHO");
        if (!role) return;
        unsigned port = 0;
        if (std::sscanf(role, "enet:%u", &port) == 1) std::_Exit(echoEnet(uint16_t(port)));
        if (std::sscanf(role, "session:%u", &port) == 1) std::_Exit(echoSession(uint16_t(port)));
        std::_Exit(99);
    }
} echoHook;

pid_t spawnEcho(const std::string& role) {
    std::string var = "BV_BENCH_ECHO=" + role;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(var.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data());
    return pid;
}

void reap(pid_t pid) {
    int status;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// ---- raw ENet client

struct enetClient_t {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    pid_t child = -1;
    bool open() {
        enet_initialize();
        uint16_t port = freePort();
        child = spawnEcho("enet:" + std::to_string(port));
        host = sessionCreateEnetHost(nullptr, sessionTuning_t().duplicatePeers);
        if (!host) return false;
        for (int attempt = 0; attempt < 20 && !peer; ++attempt) {
            ENetAddress to{};
            enet_address_set_host(&to, "127.0.0.1");
            to.port = port;
            ENetPeer* p = enet_host_connect(host, &to, SESSION_ENET_CHANNELS, 0);
            for (int64_t end = nowMsReal() + 500; nowMsReal() < end && !peer;)
                serviceTurn(host, 10, [&](ENetEvent& ev) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) peer = p;
                });
            if (!peer) enet_peer_reset(p);
        }
        return peer != nullptr;
    }
    void send(const uint8_t* data, bool reliable) {
        ENetPacket* pk = enet_packet_create(data, kRecord, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        enet_peer_send(peer, reliable ? 0 : 1, pk);
        enet_host_flush(host);
    }
    // Microseconds from the send to the echo of the same tag; negative when it never came.
    double ping(uint8_t* rec, uint32_t tag, bool reliable) {
        putTag(rec, tag);
        auto t0 = benchClock::now();
        send(rec, reliable);
        double us = -1;
        for (int64_t end = nowMsReal() + kPingWaitMs; us < 0 && nowMsReal() < end;)
            serviceTurn(host, 1, [&](ENetEvent& ev) {
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) return;
                if (us < 0 && tagOf(ev.packet->data, ev.packet->dataLength) == tag)
                    us = std::chrono::duration<double, std::micro>(benchClock::now() - t0).count();
                enet_packet_destroy(ev.packet);
            });
        return us;
    }
    // Waits for n echoes; false once kBurstStallMs pass without one.
    bool await(int n) {
        for (int64_t last = nowMsReal(); n > 0 && nowMsReal() - last < kBurstStallMs;)
            serviceTurn(host, 1, [&](ENetEvent& ev) {
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) return;
                enet_packet_destroy(ev.packet);
                --n;
                last = nowMsReal();
            });
        return n == 0;
    }
    ~enetClient_t() {
        if (peer) {
            enet_peer_disconnect(peer, 0);
            bool gone = false;
            for (int i = 0; i < 50 && !gone; ++i)
                serviceTurn(host, 10, [&](ENetEvent& ev) { gone = gone || ev.type == ENET_EVENT_TYPE_DISCONNECT; });
        }
        if (host) enet_host_destroy(host);
        if (child > 0) reap(child);
    }
};

// ---- session client

struct sessionClient_t {
    sessionPeer_t peer;
    pid_t child = -1;
    std::mutex mu;
    std::condition_variable cv;
    int received = 0;
    uint32_t awaitedTag = 0;
    benchClock::time_point arrived{};  // when the awaited tag reached the handler
    bool tagArrived = false;
    sessionResult_t connectResult = SESSION_PENDING;
    uint32_t hostId = 0;
    static sessionResult_t handler(void* self, uint32_t id, void* msg) {
        auto now = benchClock::now();
        auto* c = static_cast<sessionClient_t*>(self);
        std::lock_guard<std::mutex> lock(c->mu);
        if (id == SESSION_MSG_RECEIVE) {
            auto* r = static_cast<sessionMsgReceive_t*>(msg);
            ++c->received;
            if (!c->tagArrived && c->awaitedTag != 0 && tagOf(r->data, r->size) == c->awaitedTag) {
                c->tagArrived = true;
                c->arrived = now;
            }
        }
        if (id == SESSION_MSG_CONNECT_COMPLETE) c->connectResult = static_cast<sessionMsgConnectComplete_t*>(msg)->result;
        if (id == SESSION_MSG_CREATE_PLAYER) {
            uint32_t pid = static_cast<sessionMsgCreatePlayer_t*>(msg)->playerId;
            uint32_t size = 0;
            c->peer.GetPeerInfo(pid, nullptr, &size, 0);
            std::vector<uint64_t> buf(size / 8 + 1);
            auto* info = reinterpret_cast<sessionPlayerInfo_t*>(buf.data());
            if (c->peer.GetPeerInfo(pid, info, &size, 0) == SESSION_OK && (info->playerFlags & SESSION_PLAYER_HOST))
                c->hostId = pid;
        }
        c->cv.notify_all();
        return SESSION_OK;
    }
    bool open() {
        uint16_t port = freePort();
        child = spawnEcho("session:" + std::to_string(port));
        sessionTuning_t t;
        t.defaultPort = 0;  // a port of its own choosing, never a fixed one
        peer.setTuning(t);
        if (peer.Initialize(this, &sessionClient_t::handler, 0) != SESSION_OK) return false;
        sessionAddress_t device, hostAddr;
        device.SetSP(sessionSpUdp);
        hostAddr.SetSP(sessionSpUdp);
        hostAddr.AddComponent(SESSION_KEY_HOSTNAME, "127.0.0.1");
        hostAddr.AddComponent(SESSION_KEY_PORT, port);
        sessionAppDesc_t d;
        d.applicationGuid = benchApp;
        for (int attempt = 0; attempt < 20; ++attempt) {
            {
                std::lock_guard<std::mutex> lock(mu);
                connectResult = SESSION_PENDING;
            }
            if (peer.Connect(d, hostAddr, device, nullptr, 0, nullptr, nullptr, 0) != SESSION_PENDING) return false;
            std::unique_lock<std::mutex> lock(mu);
            cv.wait_for(lock, std::chrono::seconds(15), [&] { return connectResult != SESSION_PENDING; });
            if (connectResult == SESSION_OK) return hostId != 0;
            lock.unlock();
            usleep(100000);
        }
        return false;
    }
    void send(const uint8_t* data, bool reliable) {
        peer.SendTo(hostId, data, kRecord, 0, nullptr, nullptr,
                    reliable ? SESSION_SEND_GUARANTEED : SESSION_SEND_NOCOMPLETE);
    }
    double ping(uint8_t* rec, uint32_t tag, bool reliable) {
        putTag(rec, tag);
        {
            std::lock_guard<std::mutex> lock(mu);
            awaitedTag = tag;
            tagArrived = false;
        }
        auto t0 = benchClock::now();
        send(rec, reliable);
        std::unique_lock<std::mutex> lock(mu);
        if (!cv.wait_for(lock, std::chrono::milliseconds(kPingWaitMs), [&] { return tagArrived; })) return -1;
        lastWokenUs = std::chrono::duration<double, std::micro>(benchClock::now() - t0).count();
        return std::chrono::duration<double, std::micro>(arrived - t0).count();
    }
    // The last ping's time until the sending thread, waiting for the handler, ran again.
    double lastWokenUs = 0;
    // Waits for n echoes since the last reset; false once kBurstStallMs pass without one.
    bool await(int n) {
        std::unique_lock<std::mutex> lock(mu);
        for (int seen = received; received < n; seen = received)
            if (!cv.wait_for(lock, std::chrono::milliseconds(kBurstStallMs), [&] { return received != seen; }))
                return false;
        return true;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mu);
        received = 0;
    }
    ~sessionClient_t() {
        peer.Close(0);
        if (child > 0) reap(child);
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// Blocks of pings through raw ENet and through the session, taking turns which goes first.
void roundTrip(benchmark::State& state, bool reliable) {
    enetClient_t raw;
    sessionClient_t layer;
    if (!raw.open() || !layer.open()) {
        state.SkipWithError("no echo process");
        return;
    }
    uint8_t rec[kRecord] = {};
    rec[0] = reliable ? 'G' : 'U';
    std::vector<double> rawUs, layerUs, wokenUs;
    int64_t lost = 0;
    uint32_t tag = 0;
    auto block = [&](auto& client, std::vector<double>& into) {
        for (int i = 0; i < kPingBlock; ++i) {
            double us = client.ping(rec, ++tag, reliable);
            if (us < 0) {
                ++lost;
                continue;
            }
            into.push_back(us);
            if constexpr (std::is_same_v<std::decay_t<decltype(client)>, sessionClient_t>)
                wokenUs.push_back(client.lastWokenUs);
        }
    };
    bool rawFirst = true;
    for (auto _ : state) {
        if (rawFirst) block(raw, rawUs), block(layer, layerUs);
        else block(layer, layerUs), block(raw, rawUs);
        rawFirst = !rawFirst;
    }
    // The sender's own wake-up after the handler is the benchmark's, not the layer's: shown apart.
    state.counters["woken_med_us"] = percentile(wokenUs, 0.5);
    state.counters["woken_p99_us"] = percentile(wokenUs, 0.99);
    const double rawMedian = percentile(rawUs, 0.5), rawP99 = percentile(rawUs, 0.99);
    const double layerMedian = percentile(layerUs, 0.5), layerP99 = percentile(layerUs, 0.99);
    state.counters["raw_med_us"] = rawMedian;
    state.counters["raw_p99_us"] = rawP99;
    state.counters["ses_med_us"] = layerMedian;
    state.counters["ses_p99_us"] = layerP99;
    state.counters["ratio_med"] = rawMedian > 0 ? layerMedian / rawMedian : 0;
    state.counters["ratio_p99"] = rawP99 > 0 ? layerP99 / rawP99 : 0;
    state.counters["lost"] = double(lost);
}

template <class client_t>
void burst(benchmark::State& state) {
    client_t c;
    if (!c.open()) {
        state.SkipWithError("no echo process");
        return;
    }
    uint8_t rec[kRecord] = {'G'};
    for (auto _ : state) {
        if constexpr (std::is_same_v<client_t, sessionClient_t>) c.reset();
        for (int i = 0; i < kBurst; ++i) c.send(rec, true);
        if (!c.await(kBurst)) {
            state.SkipWithError("echoes missing");
            break;
        }
    }
    // Each message crosses twice (there and back).
    state.SetItemsProcessed(int64_t(state.iterations()) * kBurst * 2);
}

void BM_RoundTripGuaranteed(benchmark::State& s) { roundTrip(s, true); }
void BM_RoundTripUnguaranteed(benchmark::State& s) { roundTrip(s, false); }
void BM_RawEnetMessagesPerSecond(benchmark::State& s) { burst<enetClient_t>(s); }
void BM_SessionMessagesPerSecond(benchmark::State& s) { burst<sessionClient_t>(s); }

BENCHMARK(BM_RoundTripGuaranteed)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripUnguaranteed)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEnetMessagesPerSecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_SessionMessagesPerSecond)->Iterations(20)->UseRealTime();

}  // namespace
