// loopback_game_test.cpp - three games in one process on 127.0.0.1: hosting, finding the game by
// enumeration, joining with its rules and the join reply, chat, player state, a kill, host migration,
// a kick from the new host, and players leaving.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/hit_scan.h"
#include "netgame_fixture.h"
#include "platform/session/session_peer.h"

namespace {

uint16_t freeUdpPort() {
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

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

const sessionGuid_t loopbackApplication{0x5A1E0F11, 0x2233, 0x4455, {1, 2, 3, 4, 5, 6, 7, 8}};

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
uint16_t hostOnFreePort(loopbackGame_t& g) {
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
bool findAndJoin(loopbackGame_t& g, uint16_t port) {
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

}  // namespace

TEST(loopbackGame, threeGamesJoinPlayKillMigrateAndLeave) {
    loopbackGame_t host, a, b;
    std::snprintf(host.e->mapName, sizeof host.e->mapName, "bv_arena");
    host.e->modeCtf = false;
    host.e->headshotOnly = true;
    const uint16_t port = hostOnFreePort(host);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(waitUntil([&] { return host.players() == 1; }));
    EXPECT_EQ(host.e->screenState.load(), 51);

    ASSERT_TRUE(findAndJoin(a, port));
    ASSERT_TRUE(waitUntil([&] { return host.players() == 2 && a.players() == 2; }));
    ASSERT_TRUE(findAndJoin(b, port));
    ASSERT_TRUE(waitUntil([&] { return host.players() == 3 && a.players() == 3 && b.players() == 3; }));
    {
        std::lock_guard<criticalSection_t> hold(a.e->sessionLock);
        EXPECT_STREQ(a.e->mapName, "bv_arena");
        EXPECT_TRUE(a.e->headshotOnly);  // from the session's rules
    }
    const uint32_t hostId = host.locked([](Engine& g) { return g.localDpnid; });
    const uint32_t aId = a.locked([](Engine& g) { return g.localDpnid; });
    EXPECT_EQ(a.locked([](Engine& g) { return g.hostDpnid; }), hostId);
    for (loopbackGame_t* g : {&host, &a, &b}) g->comeAlive();

    // A chat line reaches everyone, the sender included.
    sendNetChat(host.sender, host.players(), "salut");
    for (loopbackGame_t* g : {&host, &a, &b})
        EXPECT_TRUE(waitUntil([&] { return g->hasLine(g->chat, "toto: salut"); }));

    // A's state is queued on the host as a snapshot with its values.
    netLocalPlayer_t state;
    state.dead = false;
    state.position = vec3_t(11, 22, 33);
    state.weapon = 3;
    state.outfit = 9;
    sendNetPlayerState(a.sender, a.players(), state, 5000);
    ASSERT_TRUE(waitUntil([&] {
        return host.locked([&](Engine& g) {
            for (Aplayer* p : g.players)
                if (p->dpnid == aId && !g.remoteQueues[p].snapshots.empty())
                    return g.remoteQueues[p].snapshots.back().position[1] == 22.0f && p->pendingOutfit == 9;
            return false;
        });
    }));

    // The host kills A with a headshot: death on every machine, the frag on the host's, the score elsewhere.
    sendNetDamage(host.sender, host.players(), int32_t(aId), vec3_t(), 1000, 0, 0, 0);
    for (loopbackGame_t* g : {&host, &a, &b})
        EXPECT_TRUE(waitUntil([&] { return g->hasLine(g->feed, "toto a tu\xe9 110 (headshot)"); }));
    EXPECT_TRUE(waitUntil([&] { return host.locked([](Engine& g) { return g.localFrags; }) == 1; }));
    EXPECT_TRUE(a.locked([](Engine& g) { return g.localPlayer() && g.localPlayer()->dead; }));
    for (loopbackGame_t* g : {&a, &b})
        EXPECT_TRUE(waitUntil([&] {
            return g->locked([&](Engine& x) {
                for (Aplayer* p : x.players)
                    if (p->dpnid == hostId) return p->frags == 1;
                return false;
            });
        }));

    // The host leaves: A, the oldest, hosts now, and its kick is obeyed.
    host.peer.Close(0);
    ASSERT_TRUE(waitUntil([&] { return a.players() == 2 && b.players() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return a.hasLine(a.chat, "Tu es devenu le serveur"); }));
    EXPECT_TRUE(a.locked([](Engine& g) { return g.isHost && g.hostDpnid == g.localDpnid; }));
    EXPECT_TRUE(waitUntil([&] { return b.locked([&](Engine& g) { return g.hostDpnid; }) == aId; }));
    std::vector<int32_t> ids = a.locked([](Engine& g) {
        std::vector<int32_t> out;
        for (Aplayer* p : g.players) out.push_back(int32_t(p->dpnid));
        return out;
    });
    const size_t bNumber = ids[0] == int32_t(aId) ? 2 : 1;
    runKickCommand(a.sender, "KILL:" + std::to_string(bNumber), ids, true);
    EXPECT_TRUE(waitUntil([&] { return b.locked([](Engine& g) { return g.leaveRequested; }); }));

    // B leaves; A removes it and stays alone in its game.
    b.peer.Close(0);
    EXPECT_TRUE(waitUntil([&] { return a.players() == 1; }));
    EXPECT_TRUE(a.hasLine(a.chat, "110 quitte le jeu"));
}
