// session_latency.cpp - one-way latency and messages per second between two processes on loopback,
// through the session layer and through raw ENet in the same run (their ratio is the layer's cost).
//
// The program runs itself again as the echoing process when BV_BENCH_ECHO is set.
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

const sessionGuid_t benchApp = {0x0BE4C400, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr size_t kRecord = 36;  // the size of the game's player-state record
constexpr int kBurst = 1000;
constexpr int kEchoLifeMs = 300000;

int64_t nowMsReal() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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

// ---- the echoing process

int echoEnet(uint16_t port) {
    enet_initialize();
    ENetAddress addr{ENET_HOST_ANY, port};
    ENetHost* host = enet_host_create(&addr, 4, 2, 0, 0);
    if (!host) return 1;
    host->checksum = enet_crc32;
    bool seen = false;
    for (int64_t end = nowMsReal() + kEchoLifeMs; nowMsReal() < end;) {
        ENetEvent ev;
        if (enet_host_service(host, &ev, 5) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_CONNECT) seen = true;
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT && seen) break;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            ENetPacket* back = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags);
            enet_peer_send(ev.peer, ev.channelID, back);
            enet_packet_destroy(ev.packet);
            enet_host_flush(host);
        }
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
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        host->checksum = enet_crc32;
        for (int attempt = 0; attempt < 20 && !peer; ++attempt) {
            ENetAddress to{};
            enet_address_set_host(&to, "127.0.0.1");
            to.port = port;
            ENetPeer* p = enet_host_connect(host, &to, 2, 0);
            ENetEvent ev;
            int64_t end = nowMsReal() + 500;
            while (nowMsReal() < end)
                if (enet_host_service(host, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) {
                    peer = p;
                    break;
                }
            if (!peer) enet_peer_reset(p);
        }
        return peer != nullptr;
    }
    void send(const uint8_t* data, bool reliable) {
        ENetPacket* pk = enet_packet_create(data, kRecord, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        enet_peer_send(peer, reliable ? 0 : 1, pk);
        enet_host_flush(host);
    }
    // Waits for n echoes; false after a second without one.
    bool await(int n) {
        int64_t last = nowMsReal();
        while (n > 0 && nowMsReal() - last < 1000) {
            ENetEvent ev;
            if (enet_host_service(host, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(ev.packet);
                --n;
                last = nowMsReal();
            }
        }
        return n == 0;
    }
    ~enetClient_t() {
        if (peer) {
            enet_peer_disconnect(peer, 0);
            ENetEvent ev;
            for (int i = 0; i < 50 && enet_host_service(host, &ev, 10) >= 0;)
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) break; else ++i;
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
    sessionResult_t connectResult = SESSION_PENDING;
    uint32_t hostId = 0;
    static sessionResult_t handler(void* self, uint32_t id, void* msg) {
        auto* c = static_cast<sessionClient_t*>(self);
        std::lock_guard<std::mutex> lock(c->mu);
        if (id == SESSION_MSG_RECEIVE) ++c->received;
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
    // Waits until n echoes have come since the last reset.
    bool await(int n) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(2), [&] { return received >= n; });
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

template <class client_t>
void roundTrip(benchmark::State& state, bool reliable) {
    client_t c;
    if (!c.open()) {
        state.SkipWithError("no echo process");
        return;
    }
    uint8_t rec[kRecord] = {};
    rec[0] = reliable ? 'G' : 'U';
    double totalUs = 0;
    int64_t lost = 0;
    for (auto _ : state) {
        if constexpr (std::is_same_v<client_t, sessionClient_t>) c.reset();
        auto t0 = std::chrono::steady_clock::now();
        c.send(rec, reliable);
        if (!c.await(1)) ++lost;
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["one_way_us"] = benchmark::Counter(totalUs / 2 / double(state.iterations()));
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
        if (!c.await(kBurst)) state.SkipWithError("echoes missing");
    }
    // Each message crosses twice (there and back).
    state.SetItemsProcessed(int64_t(state.iterations()) * kBurst * 2);
}

void BM_RawEnetOneWayLatencyGuaranteed(benchmark::State& s) { roundTrip<enetClient_t>(s, true); }
void BM_SessionOneWayLatencyGuaranteed(benchmark::State& s) { roundTrip<sessionClient_t>(s, true); }
void BM_RawEnetOneWayLatencyUnguaranteed(benchmark::State& s) { roundTrip<enetClient_t>(s, false); }
void BM_SessionOneWayLatencyUnguaranteed(benchmark::State& s) { roundTrip<sessionClient_t>(s, false); }
void BM_RawEnetMessagesPerSecond(benchmark::State& s) { burst<enetClient_t>(s); }
void BM_SessionMessagesPerSecond(benchmark::State& s) { burst<sessionClient_t>(s); }

BENCHMARK(BM_RawEnetOneWayLatencyGuaranteed)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_SessionOneWayLatencyGuaranteed)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_RawEnetOneWayLatencyUnguaranteed)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_SessionOneWayLatencyUnguaranteed)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_RawEnetMessagesPerSecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_SessionMessagesPerSecond)->Iterations(20)->UseRealTime();

}  // namespace
