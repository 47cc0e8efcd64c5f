// loopback_game_test.cpp - three games in one process on 127.0.0.1: hosting, finding the game by
// enumeration, joining with its rules and the join reply, chat, player state, a kill, host migration,
// a kick from the new host, and players leaving.
#include "core/hit_scan.h"
#include "loopback_game.h"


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
    EXPECT_TRUE(waitUntil([&] { return host.locked([](Engine& g) { return g.localFrags.load(); }) == 1; }));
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
    EXPECT_TRUE(waitUntil([&] { return b.locked([](Engine& g) { return g.leaveRequested.load(); }); }));

    // B leaves; A removes it and stays alone in its game.
    b.peer.Close(0);
    EXPECT_TRUE(waitUntil([&] { return a.players() == 1; }));
    EXPECT_TRUE(a.hasLine(a.chat, "110 quitte le jeu"));
}
