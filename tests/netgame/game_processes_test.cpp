// game_processes_test.cpp - three game processes on loopback: this program runs again as the host and
// two joiners, which find the game by enumeration, load its map in a hidden GL window, chat, send their
// state, kill, migrate and leave. The processes meet through marker files in a temporary folder.
#include "core/player_lookup.h"
#include "process_roles.h"

namespace {

using namespace processRoles;

bool hasRecordWith(loopbackGame_t& g, const std::function<bool(Engine&, Aplayer&)>& test) {
    return g.locked([&](Engine& e) {
        for (Aplayer* p : e.players)
            if (test(e, *p)) return true;
        return false;
    });
}

// bv_arena's faces and its spawns: four per team and six for free-for-all.
void expectArenaLoaded() {
    ASSERT_TRUE(world.bsp);
    EXPECT_EQ(world.faces.size(), 285u);
    EXPECT_EQ(world.spawnsGign.size(), 4u);
    EXPECT_EQ(world.spawnsTerro.size(), 4u);
    EXPECT_EQ(world.spawnsFfa.size(), 6u);
}

void runHost() {
    mapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t host;
    std::snprintf(host.e->mapName, sizeof host.e->mapName, "bv_arena");
    loadSessionMap(host);
    expectArenaLoaded();
    if (::testing::Test::HasFatalFailure()) return;
    const uint16_t port = hostOnFreePort(host);
    ASSERT_NE(port, 0);
    publishPort(port);
    ASSERT_TRUE(waitUntil([&] { return host.players() == 3; }, 60000));
    host.comeAlive();
    // The first joiner's state arrives as a snapshot with its values.
    uint32_t aId = 0;
    ASSERT_TRUE(waitUntil([&] {
        return hasRecordWith(host, [&](Engine& e, Aplayer& p) {
            auto& q = e.remoteQueues[&p].snapshots;
            if (q.empty() || q.back().position[1] != 22.0f) return false;
            aId = p.dpnid;
            return true;
        });
    }));
    sendNetChat(host.sender, host.players(), "salut");
    sendNetDamage(host.sender, host.players(), int32_t(aId), vec3_t(), 1000, 0, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return host.locked([](Engine& e) { return e.localFrags; }) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return host.hasLine(host.feed, "toto a tu\xe9 110 (headshot)"); }));
    ASSERT_TRUE(waitMark("a.scored") && waitMark("b.scored"));
    host.peer.Close(0);
}

// Joins, then loads the map that the join reply names: the host's map.
void joinAndLoadMap(loopbackGame_t& g, uint16_t port) {
    ASSERT_TRUE(findAndJoin(g, port));
    {
        std::lock_guard<criticalSection_t> hold(g.e->sessionLock);
        ASSERT_STREQ(g.e->mapName, "bv_arena");
    }
    loadSessionMap(g);
    expectArenaLoaded();
}

void runFirstJoiner(uint16_t port) {
    mapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t a;
    joinAndLoadMap(a, port);
    if (::testing::Test::HasFatalFailure()) return;
    mark("a.joined");
    ASSERT_TRUE(waitUntil([&] { return a.players() == 3; }, 60000));
    a.comeAlive();
    const uint32_t hostId = a.locked([](Engine& e) { return e.hostDpnid; });
    const uint32_t aId = a.locked([](Engine& e) { return e.localDpnid; });
    netLocalPlayer_t state;
    state.dead = false;
    state.position = vec3_t(11, 22, 33);
    uint32_t tick = 1000;
    // The state goes out every 100 ms, as the frame sends it, until the host's chat line arrives.
    ASSERT_TRUE(waitUntil([&] {
        sendNetPlayerState(a.sender, a.players(), state, tick += 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        return a.hasLine(a.chat, "toto: salut");
    }));
    EXPECT_TRUE(waitUntil([&] { return a.hasLine(a.feed, "toto a tu\xe9 110 (headshot)"); }));
    EXPECT_TRUE(a.locked([](Engine& e) { return e.localPlayer() && e.localPlayer()->dead; }));
    EXPECT_TRUE(waitUntil([&] { return hasRecordWith(a, [&](Engine&, Aplayer& p) { return p.dpnid == hostId && p.frags == 1; }); }));
    mark("a.scored");
    ASSERT_TRUE(waitUntil([&] { return a.players() == 2 && a.hasLine(a.chat, "Tu es devenu le serveur"); }, 60000));
    EXPECT_TRUE(a.locked([&](Engine& e) { return e.isHost && e.hostDpnid == aId; }));
    ASSERT_TRUE(waitMark("b.migrated"));
    std::vector<int32_t> ids = a.locked([](Engine& e) {
        std::vector<int32_t> out;
        for (Aplayer* p : e.players) out.push_back(int32_t(p->dpnid));
        return out;
    });
    const size_t bNumber = ids[0] == int32_t(aId) ? 2 : 1;
    runKickCommand(a.sender, "KILL:" + std::to_string(bNumber), ids, true);
    EXPECT_TRUE(waitUntil([&] { return a.players() == 1; }, 60000));
    EXPECT_TRUE(a.hasLine(a.chat, "110 quitte le jeu"));
}

void runSecondJoiner(uint16_t port) {
    mapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t b;
    joinAndLoadMap(b, port);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return b.players() == 3; }, 60000));
    b.comeAlive();
    const uint32_t hostId = b.locked([](Engine& e) { return e.hostDpnid; });
    EXPECT_TRUE(waitUntil([&] { return b.hasLine(b.chat, "toto: salut"); }));
    EXPECT_TRUE(waitUntil([&] { return b.hasLine(b.feed, "toto a tu\xe9 110 (headshot)"); }));
    EXPECT_TRUE(waitUntil([&] { return hasRecordWith(b, [&](Engine&, Aplayer& p) { return p.dpnid == hostId && p.frags == 1; }); }));
    mark("b.scored");
    // The host left: the other joiner hosts now.
    ASSERT_TRUE(waitUntil([&] {
        return b.locked([&](Engine& e) {
            return e.playerCount.load() == 2 && e.hostDpnid != hostId && indexOfPlayer(e, e.hostDpnid) >= 0;
        });
    }, 60000));
    mark("b.migrated");
    EXPECT_TRUE(waitUntil([&] { return b.locked([](Engine& e) { return e.leaveRequested.load(); }); }));
    b.peer.Close(0);
}

pid_t startRole(const std::string& role, const std::string& dir, uint16_t port) {
    return processRoles::startRole(role, dir, port, "gameProcesses.role");
}

}  // namespace

// The roles this program plays when it runs again as one of the game processes.
TEST(gameProcesses, role) {
    const char* role = roleVar();
    if (!role) GTEST_SKIP() << "only as a child of the three-process test";
    const uint16_t port = uint16_t(std::atoi(std::getenv("BV_NETGAME_PORT")));
    if (std::string(role) == "host") runHost();
    if (std::string(role) == "a") runFirstJoiner(port);
    if (std::string(role) == "b") runSecondJoiner(port);
}

TEST(gameProcesses, hostAndTwoJoinersPlayKillMigrateAndLeave) {
    if (roleVar()) GTEST_SKIP();
    {
        // Each process loads the map in a window of its own: without a display there is none.
        glTestContext gl;
        REQUIRE_GL(gl);
    }
    char pattern[] = "/tmp/bv_netgame_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    setenv("BV_NETGAME_DIR", dir.c_str(), 1);
    const pid_t host = startRole("host", dir, 0);
    ASSERT_NE(host, 0);
    const uint16_t port = waitPort();
    pid_t a = port ? startRole("a", dir, port) : 0;
    pid_t b = a && waitMark("a.joined") ? startRole("b", dir, port) : 0;
    EXPECT_NE(b, 0);
    if (b) {
        EXPECT_EQ(waitChild(b, 120000), 0) << childLog(dir, "b");
    }
    if (a) {
        EXPECT_EQ(waitChild(a, 120000), 0) << childLog(dir, "a");
    }
    EXPECT_EQ(waitChild(host, 120000), 0) << childLog(dir, "host");
    fs::remove_all(dir);
}
