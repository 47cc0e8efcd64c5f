// loopback_game.h - one game on 127.0.0.1 for tests: an Engine, its session peer and sender, with
// waits, locked reads, hosting on a free port and joining by enumeration.
#pragma once

#include "wait_until.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "netgame_fixture.h"
#include "platform/session/session_peer.h"


inline uint16_t freeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}


inline const sessionGuid_t loopbackApplication{0x5A1E0F11, 0x2233, 0x4455, {1, 2, 3, 4, 5, 6, 7, 8}};

// One game: its Engine, its session peer and the sender over it. The peer goes first on destruction.
struct loopbackGame_t {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    Cchat chat{0, 0, 1000, nullptr};
    Cchat feed{0, 0, 1000, nullptr};
    sessionAddress_t device, host;
    sessionPeer_t peer;
    sessionGameSender_t sender{peer};

    loopbackGame_t() {
        sessionTuning_t t;
        t.broadcastAddress = "127.255.255.255";
        t.defaultPort = 0;
        t.joinTimeoutMs = 20000;
        peer.setTuning(t);
        static const auto body = readStudioFiles("data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
        for (Model_MDL& m : e->outfitModels) m.attachFiles(body, true);
        e->dplayPeer = &peer;
        e->netSender = &sender;
        e->mainChatBox = &chat;
        e->feedChatBox = &feed;
        e->deviceAddress = &device;
        e->hostAddress = &host;
        e->applicationGuid = loopbackApplication;
        e->serviceProviderGuid = sessionSpUdp;
        e->lanMode = true;
        std::snprintf(e->weaponAvailability, sizeof e->weaponAvailability, "%s", std::string(29, '*').c_str());
        EXPECT_EQ(peer.Initialize(e.get(), handleDplayMessage, 0), SESSION_OK);
        EXPECT_EQ(setupServiceProvider(*e), SESSION_OK);
    }
    ~loopbackGame_t() {
        peer.Close(0);
        // The frames, the session's threads and the test itself kept the locking rule.
        EXPECT_EQ(e->unlockedLocalReads.load(), 0u) << "the local player was read without playersLock";
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
    }
    template <class F>
    auto locked(F f) {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        return f(*e);
    }
    int players() { return locked([](Engine& g) { return g.playerCount.load(); }); }
    bool hasLine(Cchat& box, const std::string& text) {
        for (const auto& l : box.lines())
            if (l.text == text) return true;
        return false;
    }
    // Brings the local record to life, as respawn does.
    void comeAlive() {
        locked([](Engine& g) {
            Aplayer* me = g.localPlayer();
            if (me) {
                me->dead = false;
                me->health = 100;
            }
            return 0;
        });
    }
};

// Hosts on a free port, trying another when the port was taken meanwhile.
inline uint16_t hostOnFreePort(loopbackGame_t& g) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint16_t port = freeUdpPort();
        g.device = sessionAddress_t();
        g.device.SetSP(sessionSpUdp);
        g.device.AddComponent(SESSION_KEY_PORT, port);
        if (hostSession(*g.e) == SESSION_OK) return port;
    }
    return 0;
}

// Finds the host's game by enumeration at its address and joins it with its rules and reply.
inline bool findAndJoin(loopbackGame_t& g, uint16_t port) {
    g.host.AddComponent(SESSION_KEY_HOSTNAME, "127.0.0.1");
    g.host.AddComponent(SESSION_KEY_PORT, port);
    if (SessionsDlgEnumHosts(*g.e) != SESSION_OK) return false;
    if (!waitUntil([&] { return firstValidSession(*g.e) != nullptr; })) return false;
    bool joined = false;
    {
        std::lock_guard<criticalSection_t> hold(g.e->sessionLock);
        sessionEntry_t* entry = firstValidSession(*g.e);
        joined = entry && joinListedSession(*g.e, *entry);
    }
    g.peer.CancelAsyncOperation(0, SESSION_CANCEL_ENUM);
    return joined && waitUntil([&] { return g.e->screenState.load() == 63; });
}

