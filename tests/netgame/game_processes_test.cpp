// game_processes_test.cpp - three game processes on loopback: this program runs again as the host and
// two joiners, which find the game by enumeration, load its map in a hidden GL window and run the
// game's frames, whose player-state messages the others follow; they chat, kill, migrate and leave.
// The processes meet through marker files in a temporary folder.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/player_lookup.h"
#include "core/teams.h"
#include "platform/sdl_libraries.h"
#include "process_meeting.h"

namespace {

using namespace processRoles;

// The outfit the host wears: a TERRO one, which only its state record tells the others.
constexpr int HOST_OUTFIT = 9;

bool hasRecordWith(loopbackGame_t& g, const std::function<bool(Engine&, Aplayer&)>& test) {
    return g.locked([&](Engine& e) {
        for (Aplayer* p : e.players)
            if (test(e, *p)) return true;
        return false;
    });
}

// The map's window with the fonts that the frames draw the names over the other players with.
struct namedMapWindow_t : mapWindow_t {
    namedMapWindow_t() { startBitmapFonts(); }
};

// bv_arena's faces and its spawns: four per team and six for free-for-all.
void expectArenaLoaded() {
    ASSERT_TRUE(world.bsp);
    EXPECT_EQ(world.faces.size(), 285u);
    EXPECT_EQ(world.spawnsGign.size(), 4u);
    EXPECT_EQ(world.spawnsTerro.size(), 4u);
    EXPECT_EQ(world.spawnsFfa.size(), 6u);
}

// The game's own frames, as the message loop runs them, until done or the time is out. Everything
// a process sends of its player's state, it sends from these frames.
bool framesUntil(loopbackGame_t& g, const std::function<bool()>& done, int timeoutMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        g.e->frame();
        if (done()) return true;
    }
    return done();
}
bool framesUntilMark(loopbackGame_t& g, const std::string& name) {
    return framesUntil(g, [&] { return marked(name); });
}

vec3_t localPosition(loopbackGame_t& g) {
    return g.locked([](Engine& e) { return e.localPlayer() ? e.localPlayer()->position : vec3_t(); });
}

// Puts the living local player on its feet at a point (as a respawn does) and runs frames until it
// stands still there; gives where it stands.
vec3_t standAt(loopbackGame_t& g, const vec3_t& at) {
    g.e->moveCamera.position = at + vec3_t(0, 0, 40);
    g.e->moveVelocity = vec3_t();
    vec3_t last = localPosition(g);
    int still = 0;
    framesUntil(g, [&] {
        const vec3_t now = localPosition(g);
        still = vec3Length(now - last) < 1e-3f ? still + 1 : 0;
        last = now;
        return still >= 10;
    });
    return last;
}

void markPosition(const std::string& name, const vec3_t& p) {
    mark(name, std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
}
vec3_t markedPosition(const std::string& name) {
    std::istringstream in(thisMeeting().read(name));
    vec3_t p;
    in >> p.x >> p.y >> p.z;
    return p;
}

// The newest state this process holds of another player: its snapshot and what the record set.
struct heardState_t {
    bool heard = false;
    vec3_t position;
    bool dead = true;
    int team = -1, pendingOutfit = -1;
};
heardState_t heardOf(loopbackGame_t& g, uint32_t id) {
    return g.locked([&](Engine& e) {
        heardState_t h;
        for (Aplayer* p : e.players) {
            if (p->dpnid != id) continue;
            const auto& q = e.remoteQueues[p].snapshots;
            if (q.empty()) return h;
            h.heard = true;
            h.position = vec3_t(q.back().position[0], q.back().position[1], q.back().position[2]);
            h.dead = q.back().dead;
            h.team = p->team;
            h.pendingOutfit = p->pendingOutfit;
        }
        return h;
    });
}

// Frames until this process's copy of the host stands where the host's mark says, alive, in the
// team and outfit the host wears.
bool seesHostAt(loopbackGame_t& g, uint32_t hostId, const std::string& markName) {
    return framesUntil(g, [&] {
        if (!marked(markName)) return false;
        const heardState_t h = heardOf(g, hostId);
        return h.heard && vec3Length(h.position - markedPosition(markName)) < 0.01f && !h.dead &&
               h.team == TEAM_TERRO && h.pendingOutfit == HOST_OUTFIT;
    });
}

void runHost() {
    namedMapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t host;
    host.e->clientWidth = window.gl.width();
    host.e->clientHeight = window.gl.height();
    std::snprintf(host.e->mapName, sizeof host.e->mapName, "bv_arena");
    loadSessionMap(host);
    expectArenaLoaded();
    if (::testing::Test::HasFatalFailure()) return;
    const uint16_t port = hostOnFreePort(host);
    ASSERT_NE(port, 0);
    publishPort(port);
    ASSERT_TRUE(framesUntil(host, [&] { return host.players() == 3; }));
    host.comeAlive();
    host.locked([](Engine& e) { return e.localPlayer()->setOutfit(HOST_OUTFIT, e.outfitModels); });
    // The joiners' copy of the host follows what the host's frames send: here, then there.
    markPosition("host.at1", standAt(host, world.spawnsGign[0]));
    ASSERT_TRUE(framesUntilMark(host, "a.saw1") && framesUntilMark(host, "b.saw1"));
    markPosition("host.at2", standAt(host, world.spawnsGign[2]));
    ASSERT_TRUE(framesUntilMark(host, "a.saw2") && framesUntilMark(host, "b.saw2"));
    // The first joiner's frames send its state: it arrives where that joiner stands.
    uint32_t aId = 0;
    ASSERT_TRUE(framesUntil(host, [&] {
        if (!marked("a.at")) return false;
        return hasRecordWith(host, [&](Engine& e, Aplayer& p) {
            auto& q = e.remoteQueues[&p].snapshots;
            if (q.empty() || q.back().dead) return false;
            const vec3_t at(q.back().position[0], q.back().position[1], q.back().position[2]);
            if (vec3Length(at - markedPosition("a.at")) > 0.01f) return false;
            aId = p.dpnid;
            return true;
        });
    }));
    sendNetChat(host.sender, host.players(), "salut");
    sendNetDamage(host.sender, host.players(), int32_t(aId), vec3_t(), 1000, 0, 0, 0);
    EXPECT_TRUE(framesUntil(host, [&] { return host.locked([](Engine& e) { return e.localFrags.load(); }) == 1; }));
    EXPECT_TRUE(framesUntil(host, [&] { return host.hasLine(host.feed, "toto a tu\xe9 110 (headshot)"); }));
    // Dead, the first joiner's frames say so.
    EXPECT_TRUE(framesUntil(host, [&] {
        return hasRecordWith(host, [&](Engine& e, Aplayer& p) {
            auto& q = e.remoteQueues[&p].snapshots;
            return p.dpnid == aId && !q.empty() && q.back().dead;
        });
    }));
    ASSERT_TRUE(framesUntilMark(host, "a.scored") && framesUntilMark(host, "b.scored"));
    host.peer.Close(0);
}

// Joins, then loads the map that the join reply names: the host's map, and enters the game.
void joinAndLoadMap(loopbackGame_t& g, uint16_t port, const mapWindow_t& window) {
    g.e->clientWidth = window.gl.width();
    g.e->clientHeight = window.gl.height();
    ASSERT_TRUE(findAndJoin(g, port));
    {
        std::lock_guard<criticalSection_t> hold(g.e->sessionLock);
        ASSERT_STREQ(g.e->mapName, "bv_arena");
    }
    loadSessionMap(g);
    expectArenaLoaded();
    g.e->screenState = 64;  // in the game, as the joining screen leaves it once the map is loaded
}

// Both joiners see the host's player follow it, then mark it.
void followTheHost(loopbackGame_t& g, uint32_t hostId, const char* who) {
    ASSERT_TRUE(seesHostAt(g, hostId, "host.at1")) << who;
    mark(std::string(who) + ".saw1");
    ASSERT_TRUE(seesHostAt(g, hostId, "host.at2")) << who;
    mark(std::string(who) + ".saw2");
}

void runFirstJoiner(uint16_t port) {
    namedMapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t a;
    joinAndLoadMap(a, port, window);
    if (::testing::Test::HasFatalFailure()) return;
    mark("a.joined");
    ASSERT_TRUE(framesUntil(a, [&] { return a.players() == 3; }));
    a.comeAlive();
    const uint32_t hostId = a.locked([](Engine& e) { return e.hostDpnid; });
    const uint32_t aId = a.locked([](Engine& e) { return e.localDpnid; });
    markPosition("a.at", standAt(a, world.spawnsTerro[0]));
    followTheHost(a, hostId, "a");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(framesUntil(a, [&] { return a.hasLine(a.chat, "toto: salut"); }));
    EXPECT_TRUE(framesUntil(a, [&] { return a.hasLine(a.feed, "toto a tu\xe9 110 (headshot)"); }));
    EXPECT_TRUE(a.locked([](Engine& e) { return e.localPlayer() && e.localPlayer()->dead; }));
    EXPECT_TRUE(framesUntil(a, [&] { return hasRecordWith(a, [&](Engine&, Aplayer& p) { return p.dpnid == hostId && p.frags == 1; }); }));
    mark("a.scored");
    ASSERT_TRUE(framesUntil(a, [&] { return a.players() == 2 && a.hasLine(a.chat, "Tu es devenu le serveur"); }));
    EXPECT_TRUE(a.locked([&](Engine& e) { return e.isHost && e.hostDpnid == aId; }));
    ASSERT_TRUE(framesUntilMark(a, "b.migrated"));
    std::vector<int32_t> ids = a.locked([](Engine& e) {
        std::vector<int32_t> out;
        for (Aplayer* p : e.players) out.push_back(int32_t(p->dpnid));
        return out;
    });
    const size_t bNumber = ids[0] == int32_t(aId) ? 2 : 1;
    runKickCommand(a.sender, "KILL:" + std::to_string(bNumber), ids, true);
    EXPECT_TRUE(framesUntil(a, [&] { return a.players() == 1; }));
    EXPECT_TRUE(a.hasLine(a.chat, "110 quitte le jeu"));
}

void runSecondJoiner(uint16_t port) {
    namedMapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t b;
    joinAndLoadMap(b, port, window);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(framesUntil(b, [&] { return b.players() == 3; }));
    b.comeAlive();
    const uint32_t hostId = b.locked([](Engine& e) { return e.hostDpnid; });
    standAt(b, world.spawnsGign[1]);
    followTheHost(b, hostId, "b");
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(framesUntil(b, [&] { return b.hasLine(b.chat, "toto: salut"); }));
    EXPECT_TRUE(framesUntil(b, [&] { return b.hasLine(b.feed, "toto a tu\xe9 110 (headshot)"); }));
    EXPECT_TRUE(framesUntil(b, [&] { return hasRecordWith(b, [&](Engine&, Aplayer& p) { return p.dpnid == hostId && p.frags == 1; }); }));
    mark("b.scored");
    // The host left: the other joiner hosts now.
    ASSERT_TRUE(framesUntil(b, [&] {
        return b.locked([&](Engine& e) {
            return e.playerCount.load() == 2 && e.hostDpnid != hostId && indexOfPlayer(e, e.hostDpnid) >= 0;
        });
    }));
    mark("b.migrated");
    EXPECT_TRUE(framesUntil(b, [&] { return b.locked([](Engine& e) { return e.leaveRequested.load(); }); }));
    b.peer.Close(0);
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
    const processMeeting_t meeting{pattern};
    setenv("BV_MEETING_DIR", pattern, 1);
    const std::string filter = "gameProcesses.role";
    const pid_t host = startRole("host", meeting, 0, filter);
    ASSERT_NE(host, 0);
    const uint16_t port = waitPort();
    pid_t a = port ? startRole("a", meeting, port, filter) : 0;
    pid_t b = a && waitMark("a.joined") ? startRole("b", meeting, port, filter) : 0;
    EXPECT_NE(b, 0);
    if (b) {
        EXPECT_EQ(waitRoleProcess(b, 120000), 0) << meeting.read("b.log");
    }
    if (a) {
        EXPECT_EQ(waitRoleProcess(a, 120000), 0) << meeting.read("a.log");
    }
    EXPECT_EQ(waitRoleProcess(host, 120000), 0) << meeting.read("host.log");
    std::filesystem::remove_all(meeting.dir);
}
