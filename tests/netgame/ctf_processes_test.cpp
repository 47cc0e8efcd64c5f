// ctf_processes_test.cpp - three game processes on loopback playing capture the flag on bv_ctf, and a
// duel round: a TERRO joiner takes the GIGN flag, carries it home and scores, every process shows the
// same score, the carrier killed sends the flag home everywhere, and a duel round that the host settles
// ends for everybody once one team is dead.
#include <atomic>
#include <sstream>
#include <thread>

#include "core/flag.h"
#include "core/player_lookup.h"
#include "core/teams.h"
#include "process_meeting.h"

namespace {

using namespace processRoles;

// The player-state message every 100 ms from the local record, as the frame sends it.
class stateLoop_t {
public:
    explicit stateLoop_t(loopbackGame_t& g) : game(g), worker([this] { run(); }) {}
    ~stateLoop_t() {
        stop = true;
        worker.join();
    }

private:
    void run() {
        uint32_t tick = 1000;
        while (!stop) {
            netLocalPlayer_t state;
            const bool have = game.locked([&](Engine& e) {
                const Aplayer* me = e.localPlayer();
                if (!me) return false;
                state.dead = me->dead;
                state.team = me->team;
                state.position = me->position;
                state.deaths = me->deaths;
                return true;
            });
            if (have) sendNetPlayerState(game.sender, game.players(), state, tick += 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    loopbackGame_t& game;
    std::atomic<bool> stop{false};
    std::thread worker;
};

const char* const roles[] = {"host", "a", "b"};

// Every role's mark of that step.
bool waitEveryone(const std::string& step) {
    for (const char* r : roles)
        if (!waitMark(std::string(r) + "." + step)) return false;
    return true;
}

struct role_t {
    std::string name;
    bool duel = false;
    mapWindow_t window;
    loopbackGame_t g;
    uint32_t aId = 0, bId = 0;

    role_t(std::string n, bool duelMode) : name(std::move(n)), duel(duelMode) { engine = g.e.get(); }
    ~role_t() {
        g.peer.Close(0);  // no handler runs once it returns: then the global may go
        engine = nullptr;
    }

    void done(const std::string& step) { mark(name + "." + step); }
    int32_t localId() { return int32_t(g.locked([](Engine& e) { return e.localDpnid; })); }
    template <class F>
    bool until(F test, int timeoutMs = 60000) {
        return waitUntil([&] { return g.locked(test); }, timeoutMs);
    }
    int team(uint32_t id) {
        return g.locked([&](Engine& e) {
            const int i = indexOfPlayer(e, id);
            return i >= 0 ? e.players[size_t(i)]->team : -1;
        });
    }
    int linesWith(const std::string& text) {
        int n = 0;
        for (const auto& l : g.chat.lines()) n += l.text == text;
        return n;
    }

    // Host or join bv_ctf, come alive on the team, and wait until every process knows both joiners are TERRO.
    void start(uint16_t port) {
        if (name == "host") {
            std::snprintf(g.e->mapName, sizeof g.e->mapName, "bv_ctf");
            g.e->modeCtf = !duel;
            g.e->modeDuel = duel;
            loadSessionMap(g);
            const uint16_t hosted = hostOnFreePort(g);
            ASSERT_NE(hosted, 0);
            publishPort(hosted);
        } else {
            ASSERT_TRUE(findAndJoin(g, port));
            loadSessionMap(g);
            ASSERT_EQ(g.e->modeCtf, !duel);
            ASSERT_EQ(g.e->modeDuel, duel);
            if (name == "a") done("joined");
        }
        ASSERT_TRUE(world.bsp);
        g.e->setupFlags();
        g.e->sendFlagsHome();
        ASSERT_TRUE(waitUntil([&] { return g.players() == 3; }, 60000));
        g.comeAlive();
        g.locked([&](Engine& e) { return e.localPlayer()->team = name == "host" ? TEAM_GIGN : TEAM_TERRO; });
        if (name != "host") mark(name + ".id", std::to_string(localId()));
        ASSERT_TRUE(waitMark("a.id") && waitMark("b.id"));
        std::istringstream(thisMeeting().read("a.id")) >> aId;
        std::istringstream(thisMeeting().read("b.id")) >> bId;
    }
    void waitTeams() {
        ASSERT_TRUE(waitUntil([&] { return team(aId) == TEAM_TERRO && team(bId) == TEAM_TERRO; }));
        done("ready");
        ASSERT_TRUE(waitEveryone("ready"));
    }

    AFlag& gignFlag() { return g.e->flags[FLAG_GIGN]; }
    // The joiner "a" walks onto a place and the frame's flag step runs while the round does.
    void walkTo(const vec3_t& at) {
        g.locked([&](Engine& e) {
            e.localPlayer()->position = at;
            e.roundPhase = 2;
            return 0;
        });
        g.e->takeAndCaptureFlags();
    }

    void playCaptureTheFlag() {
        waitTeams();
        if (HasFatalFailure()) return;
        if (name == "a") walkTo(world.flagHomeGign);
        ASSERT_TRUE(until([&](Engine&) { return gignFlag().carrier == int32_t(aId); })) << "the take";
        done("taken");
        if (name == "a") {
            ASSERT_TRUE(waitEveryone("taken"));
            walkTo(world.flagCaptureTerro);
        }
        ASSERT_TRUE(until([](Engine& e) { return e.scoreTerro == 1; })) << "the capture";
        g.locked([&](Engine& e) {
            EXPECT_EQ(e.scoreGign, 0);
            EXPECT_EQ(gignFlag().carrier, 0);
            EXPECT_EQ(int(e.roundPhase), 0);
            const int i = indexOfPlayer(e, aId);
            EXPECT_TRUE(i >= 0 && e.players[size_t(i)]->captures == 1);
            return 0;
        });
        EXPECT_EQ(linesWith("MARQUE pour les TERRO"), 1);
        EXPECT_EQ(linesWith("NOUVELLE PARTIE"), 1);
        done("scored");

        // Taken again, then the carrier is killed by the host.
        ASSERT_TRUE(waitEveryone("scored"));
        if (name == "a") walkTo(world.flagHomeGign);
        ASSERT_TRUE(until([&](Engine&) { return gignFlag().carrier == int32_t(aId); })) << "the second take";
        done("taken2");
        if (name == "host") {
            ASSERT_TRUE(waitEveryone("taken2"));
            sendNetDamage(g.sender, g.players(), int32_t(aId), vec3_t(), 1000, 0, 0, 0);
        }
        ASSERT_TRUE(waitUntil([&] { return linesWith("-->Le Flag des COUNTER est replace") >= 1; }))
            << "the carrier's death";
        g.locked([&](Engine&) {
            EXPECT_EQ(gignFlag().carrier, 0);
            EXPECT_FLOAT_EQ(gignFlag().position.x, world.flagHomeGign.x);
            return 0;
        });
        done("home");
        ASSERT_TRUE(waitEveryone("home"));
        EXPECT_EQ(linesWith("-->Le Flag des COUNTER est replace"), 1) << "sent home once";
        if (name == "a") EXPECT_TRUE(g.locked([](Engine& e) { return e.localPlayer()->dead; }));
    }

    void playDuelRound() {
        waitTeams();
        if (HasFatalFailure()) return;
        if (name == "host") {
            // Both joiners alive as their states say (the records' interpolation does this in a full game).
            g.locked([&](Engine& e) {
                for (uint32_t id : {aId, bId}) e.players[size_t(indexOfPlayer(e, id))]->dead = false;
                const Engine::teamCounts_t living = e.countDuelTeams();
                EXPECT_EQ(living.terroLiving, 2);
                return 0;
            });
            for (uint32_t id : {aId, bId}) sendNetDamage(g.sender, g.players(), int32_t(id), vec3_t(), 1000, 0, 0, 0);
            ASSERT_TRUE(until([&](Engine& e) { return e.countDuelTeams().terroLiving == 0; })) << "both TERRO dead";
            // The host's duel check.
            Engine::teamCounts_t counts = g.locked([](Engine& e) { return e.countDuelTeams(); });
            g.e->settleDuelRound(counts);
        }
        ASSERT_TRUE(waitUntil([&] { return linesWith("GIGN gagne la partie") == 1; })) << "the round's end";
        g.locked([](Engine& e) {
            EXPECT_EQ(e.scoreGign, 1);
            EXPECT_EQ(e.scoreTerro, 0);
            EXPECT_EQ(int(e.roundPhase), 0);
            return 0;
        });
        done("won");
        ASSERT_TRUE(waitEveryone("won"));
    }
    static bool HasFatalFailure() { return ::testing::Test::HasFatalFailure(); }
};

void runRole(const std::string& name, bool duel, uint16_t port) {
    role_t r(name, duel);
    ASSERT_TRUE(r.window.gl.ok()) << r.window.gl.error();
    r.start(port);
    if (::testing::Test::HasFatalFailure()) return;
    stateLoop_t states(r.g);
    if (duel)
        r.playDuelRound();
    else
        r.playCaptureTheFlag();
}

// Starts the three roles and waits for each to end well.
void playThreeProcesses(bool duel) {
    {
        glTestContext gl;  // each process draws into a window of its own: without a display there is none
        REQUIRE_GL(gl);
    }
    char pattern[] = "/tmp/bv_ctfgame_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const processMeeting_t meeting{pattern};
    setenv("BV_MEETING_DIR", pattern, 1);
    const std::string filter = "ctfProcesses.role";
    const std::string mode = duel ? "duel-" : "ctf-";
    const pid_t host = startRole(mode + "host", meeting, 0, filter);
    ASSERT_NE(host, 0);
    const uint16_t port = waitPort();
    const pid_t a = port ? startRole(mode + "a", meeting, port, filter) : 0;
    const pid_t b = a && waitMark("a.joined") ? startRole(mode + "b", meeting, port, filter) : 0;
    EXPECT_NE(b, 0);
    if (b) EXPECT_EQ(waitRoleProcess(b, 120000), 0) << meeting.read(mode + "b.log");
    if (a) EXPECT_EQ(waitRoleProcess(a, 120000), 0) << meeting.read(mode + "a.log");
    EXPECT_EQ(waitRoleProcess(host, 120000), 0) << meeting.read(mode + "host.log");
    std::filesystem::remove_all(meeting.dir);
}

}  // namespace

// The roles this program plays when it runs again as one of the game processes.
TEST(ctfProcesses, role) {
    const char* role = roleVar();
    if (!role) GTEST_SKIP() << "only as a child of the three-process tests";
    const std::string r = role;
    const bool duel = r.rfind("duel-", 0) == 0;
    const uint16_t port = uint16_t(std::atoi(std::getenv("BV_NETGAME_PORT")));
    runRole(r.substr(r.find('-') + 1), duel, port);
}

TEST(ctfProcesses, aJoinerTakesTheFlagScoresAndIsKilledCarryingItOnThreeProcesses) {
    if (roleVar()) GTEST_SKIP();
    playThreeProcesses(false);
}

TEST(ctfProcesses, aDuelRoundEndsForEveryProcessWhenOneTeamIsDead) {
    if (roleVar()) GTEST_SKIP();
    playThreeProcesses(true);
}
