// timed_jobs_test.cpp - the frame's timed jobs on a fake tick clock: player-state cadence, the host's
// duel check, the chat status, the round countdown, suicide, the grade announcement and the storm.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "core/aplayer.h"
#include "core/engine.h"
#include "graphics/draw2d.h"
#include "core/teams.h"
#include "core/frame_limiter.h"
#include "core/random.h"
#include "frame_trace_recorder.h"
#include "graphics/chat_box.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "platform/clock.h"

namespace {

// Keeps every record sent.
class recordingSender_t : public gameSender_t {
public:
    std::vector<std::vector<uint8_t>> sent;
    void sendTo(sessionPlayerId_t, std::span<const uint8_t> bytes, bool, uint32_t, uint32_t) override {
        sent.emplace_back(bytes.begin(), bytes.end());
    }
};

// A fake clock that can run something at its next reading, as another thread would at that moment.
class hookedClock_t : public fakeClock_t {
public:
    std::function<void()> atNextRead;
    int64_t micros() override {
        if (atNextRead) std::exchange(atNextRead, nullptr)();
        return now;
    }
};

class TimedJobs : public ::testing::Test {
protected:
    void SetUp() override {
        dropPlayers();
        clock.now = 1'000'000'000;  // any start: the jobs read differences only
        setClockSource(&clock);
        e = std::make_unique<Engine>();
        e->screenState.store(SCREEN_HOME);
        e->menuMode = true;
    }
    void TearDown() override {
        dropPlayers();
        e.reset();
        setClockSource(nullptr);
        setGameRandSource({});
    }
    // The local player, alone in the session, alive.
    Aplayer& addLocalPlayer() {
        auto* me = new Aplayer;
        me->isLocal = true;
        me->ready = true;
        me->dead = false;
        me->dpnid = 1;
        e->localDpnid = 1;
        e->localIndex = int(e->players.size());
        e->players.push_back(me);
        interlockedIncrement(e->playerCount);
        return *me;
    }
    void dropPlayers() {
        if (!e) return;
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->playerCount.store(0);
    }
    // One frame's timed jobs after ms of fake time.
    void jobsAfter(double ms) {
        clock.now += int64_t(ms * 1000);
        frameTime = float(ms / 1000);
        e->runGradeNews();
        e->runSuicideCountdown();
        e->runStorm();
        e->runPlayerStateJob();
        e->runDuelCheck();
        e->runChatStatusJob();
        e->runRoundCountdown();
    }
    // The frames (counted from 1) in which step appeared over n frames of ms each.
    std::vector<int> framesWith(const std::string& step, int n, double ms) {
        std::vector<int> hits;
        for (int i = 1; i <= n; ++i) {
            trace.clear();
            jobsAfter(ms);
            if (trace.count(step) > 0) hits.push_back(i);
        }
        return hits;
    }

    hookedClock_t clock;
    std::unique_ptr<Engine> e;
    frameTraceRecorder trace;
};

TEST_F(TimedJobs, PlayerStateGoesOutAfterMoreThanTheIntervalOnlyWhilePlaying) {
    struct row_t {
        int screen;
        bool menus;
        bool localRecord;
        double frameMs;
        std::vector<int> frames;
    } rows[] = {
        {51, false, true, 1000.0 / 60, {1, 8, 15, 22}},  // the first at once (stamp 0), then every seventh
        {64, false, true, 10, {1, 12, 23}},              // 100 ms is not enough: 110 is
        {51, true, true, 1000.0 / 60, {}},               // in the menus of a hosted game
        {SCREEN_HOME, false, true, 1000.0 / 60, {}},     // not in a game
        {51, false, false, 1000.0 / 60, {}},             // no local record yet: nothing to send
    };
    for (const row_t& r : rows) {
        SetUp();
        recordingSender_t sender;
        e->netSender = &sender;
        if (r.localRecord) addLocalPlayer();
        e->screenState.store(r.screen);
        e->menuMode = r.menus;
        std::vector<int> frames;
        for (int i = 1; i <= 28; ++i) {
            sender.sent.clear();
            jobsAfter(r.frameMs);
            if (!sender.sent.empty()) frames.push_back(i);
        }
        EXPECT_EQ(frames, r.frames) << "screen " << r.screen;
        e->netSender = nullptr;
    }
}

TEST_F(TimedJobs, PlayerStateCarriesTheLocalPlayerAndWrapsItsAnglesInPlace) {
    recordingSender_t sender;
    e->netSender = &sender;
    Aplayer& me = addLocalPlayer();  // alone in the session: the state still goes out
    me.position = vec3_t(11, 22, 33);
    me.team = TEAM_TERRO;
    me.outfit = 9;
    me.weapon = 4;
    me.deaths = 3;
    me.running = true;
    me.onGround = false;
    me.angles[1] = -10;
    me.angles[2] = 370;
    me.bodyModel.headPitch = 10;
    me.bodyModel.frameA = 12.7f;
    me.bodyModel.sequenceB = 6;
    e->screenState.store(64);
    e->menuMode = false;
    jobsAfter(16);
    ASSERT_EQ(sender.sent.size(), 1u);
    netPlayerState_t sent;
    ASSERT_EQ(decodeNetMessage(sender.sent[0].data(), sender.sent[0].size(), sent), NET_ACCEPTED);
    EXPECT_EQ(sent.flags, NET_STATE_ALIVE | NET_STATE_AIRBORNE | NET_STATE_RUNNING | NET_STATE_FORWARD | NET_STATE_TERRO);
    EXPECT_EQ(sent.yaw, 248) << "-10 degrees goes out as 350";
    EXPECT_EQ(sent.roll, 7) << "370 degrees goes out as 10";
    EXPECT_EQ(sent.headPitch, encodeHeadPitch(10));
    EXPECT_FLOAT_EQ(sent.position.y, 22);
    EXPECT_EQ(sent.tick, tickCount());
    EXPECT_EQ(sent.frameA, 12);
    EXPECT_EQ(sent.sequenceB, 6);
    EXPECT_EQ(sent.deaths, 3);
    EXPECT_EQ(sent.weapon, 4);
    EXPECT_EQ(sent.outfit, 9);
    EXPECT_FLOAT_EQ(me.angles[1], 350) << "the local angles are wrapped in place";
    EXPECT_FLOAT_EQ(me.angles[2], 10);
    // Dead, the record says so; the next goes out once more than the interval has passed.
    me.dead = true;
    jobsAfter(100);
    EXPECT_EQ(sender.sent.size(), 1u);
    jobsAfter(1);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[1][1] & NET_STATE_ALIVE, 0);
    e->netSender = nullptr;
}

TEST_F(TimedJobs, HostChecksTheDuelEveryFiveSecondsOnlyWhenHostingADuel) {
    struct row_t {
        bool host, duel;
        int screen;
        std::vector<int> frames;
    } rows[] = {
        {true, true, 51, {1, 7, 13}},  // 1-second frames: > 5000 ms after the last check
        {false, true, 51, {}},
        {true, false, 51, {}},
        {true, true, 64, {}},
    };
    for (const row_t& r : rows) {
        SetUp();
        e->isHost = r.host;
        e->modeDuel = r.duel;
        e->screenState.store(r.screen);
        e->menuMode = false;
        EXPECT_EQ(framesWith("countDuelTeams", 14, 1000), r.frames) << r.host << r.duel << r.screen;
    }
}

TEST_F(TimedJobs, DuelRoundIsSettledFromTheLivingPlayersOfEachTeam) {
    using counts = Engine::teamCounts_t;
    struct row_t {
        counts c;
        std::vector<std::string> steps;
    } rows[] = {
        {{3, 3, 0, 0}, {}},                                   // only GIGN, all living: nothing
        {{2, 0, 0, 0}, {}},                                   // only GIGN, all dead: nothing
        {{2, 1, 1, 0}, {"GAMEEVENT_GIGN_WINS", "clear marks and projectiles", "lock", "respawnPlayer", "unlock"}},
        {{2, 0, 2, 1}, {"GAMEEVENT_TERRO_WINS", "clear marks and projectiles", "lock", "respawnPlayer", "unlock"}},
        {{1, 0, 1, 0},  // both wiped out
         {"GAMEEVENT_TERRO_WINS", "GAMEEVENT_GIGN_WINS", "clearEffects", "lock", "respawnPlayer", "unlock"}},
        {{2, 1, 2, 1}, {}},                                   // both still fighting
        {{0, 0, 0, 0}, {}},
    };
    for (const row_t& r : rows) {
        trace.clear();
        e->settleDuelRound(r.c);
        EXPECT_EQ(trace.steps(), r.steps) << r.c.gign << r.c.gignLiving << r.c.terro << r.c.terroLiving;
    }
}

TEST_F(TimedJobs, ChatStatusGoesOutInTheFirstFrameThenEveryFiveSeconds) {
    // The stamp starts 5 s ahead of construction: the unsigned difference is huge at once.
    EXPECT_EQ(framesWith("sendChatStatus", 12, 1000), (std::vector<int>{1, 7}));
}

TEST_F(TimedJobs, RoundCountdownRespawnsThenHoldsThreeSecondsWithTheInfoLineForcedOn) {
    e->modeCtf = true;
    e->playerCount.store(1);
    e->isHost = false;
    e->roundPhase = 0;
    trace.clear();
    jobsAfter(16);
    EXPECT_EQ(e->roundPhase, 1);
    EXPECT_EQ(e->roundElapsed, 0);
    EXPECT_EQ(trace.count("respawnPlayer"), 1);
    EXPECT_EQ(trace.count("GAMEEVENT_SYNC_REQUEST"), 1) << "a client asks the host for the flags";
    struct row_t {
        double ms;
        int phase, elapsed;
    } rows[] = {{1000, 1, 1000}, {1000, 1, 2000}, {1000, 1, 3000}, {1, 2, 3001}, {1000, 2, 3001}};
    for (const row_t& r : rows) {
        e->infoLineShown = false;  // the key cannot switch it off during a round
        jobsAfter(r.ms);
        EXPECT_EQ(e->roundPhase, r.phase) << r.elapsed;
        EXPECT_EQ(e->roundElapsed, r.elapsed);
        EXPECT_TRUE(e->infoLineShown);
    }
    // A round held after a duel death stays as it is.
    e->roundPhase = -2;
    e->infoLineShown = false;
    jobsAfter(1000);
    EXPECT_EQ(e->roundPhase, -2);
    EXPECT_FALSE(e->infoLineShown);
    // No countdown without players or outside capture the flag and duel.
    e->roundPhase = 0;
    e->playerCount.store(0);
    jobsAfter(16);
    EXPECT_EQ(e->roundPhase, 0);
    e->playerCount.store(1);
    e->modeCtf = false;
    jobsAfter(16);
    EXPECT_EQ(e->roundPhase, 0);
}

TEST_F(TimedJobs, HostDoesNotAskForTheFlags) {
    e->modeDuel = true;
    e->playerCount.store(2);
    e->isHost = true;
    trace.clear();
    jobsAfter(16);
    EXPECT_EQ(trace.count("GAMEEVENT_SYNC_REQUEST"), 0);
    EXPECT_EQ(e->roundPhase, 1);
}

TEST_F(TimedJobs, SuicideKillsTheLocalPlayerAfterMoreThanFiveSecondsUnderThePlayersLock) {
    Aplayer& me = addLocalPlayer();
    me.velocity = vec3_t(5, 0, 0);
    bool lockHeldAtDeath = false;
    // The death picks whom the camera follows: a draw, made while the player dies.
    setGameRandSource([&] {
        lockHeldAtDeath = e->playersLock.heldByThisThread();
        return 0;
    });
    e->suicidePending = true;
    for (int i = 1; i <= 10; ++i) jobsAfter(500);
    EXPECT_FALSE(me.dead) << "five seconds are not more than five";
    jobsAfter(500);
    EXPECT_TRUE(me.dead);
    EXPECT_TRUE(lockHeldAtDeath);
    EXPECT_FLOAT_EQ(e->respawnDelay, 5);
    EXPECT_FLOAT_EQ(me.velocity.x, 0);
    EXPECT_FALSE(e->suicidePending);
    EXPECT_EQ(e->suicideTimer, 0);
    me.dead = false;
    jobsAfter(6000);
    EXPECT_FALSE(me.dead) << "once";
}

TEST_F(TimedJobs, DuelDeathDuringTheCountdownHoldsTheRound) {
    // The death arrives on the dispatch thread just as the countdown reads the clock to end.
    Aplayer& me = addLocalPlayer();
    e->modeDuel = true;
    e->roundPhase = 1;
    e->roundStart = tickCount() - 3500;
    clock.atNextRead = [&] {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        e->onLocalPlayerKilled();
    };
    e->runRoundCountdown();
    EXPECT_TRUE(me.dead);
    EXPECT_EQ(e->roundPhase.load(), -2) << "the round stays held after the duel death";
}

TEST_F(TimedJobs, GradeRiseBlinksTheAnnouncementFiveTimesThenEmptiesTheBox) {
    e->centreChatBox = new Cchat(0, 0, 6, nullptr);
    {
        drawRecorder_t noWindow;  // the pictures' sizes only: no GL context here
        setDrawRecorder(&noWindow);
        e->hud = new hud_t;
        setDrawRecorder(nullptr);
    }
    e->account = new account_t;
    e->account->gradeId = 4;
    e->account->gradeChanged = 1;
    e->account->gradeRose = 1;
    e->account->gradeUpdated = 1;
    e->hud->gradePulse = 12;
    // Quarter-second frames: a blink each time the count reaches the timer, one second apart.
    std::vector<int> colours;  // first line's colour after each frame that changed it, -1 empty
    int last = -2;
    for (int i = 0; i < 28; ++i) {
        jobsAfter(250);
        const std::vector<chatLine_t> lines = e->centreChatBox->lines();
        int now = lines.empty() ? -1 : lines[0].colour;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].text, "NOUVEAU GRADE, FELICITATIONS !");
            EXPECT_EQ(lines.size(), 4u);
        }
        if (now != last || (i % 4 == 0 && now != -1)) colours.push_back(now);
        last = now;
    }
    EXPECT_EQ(colours, (std::vector<int>{CCHAT_GREEN, CCHAT_RED, CCHAT_GREEN, CCHAT_RED, CCHAT_GREEN, -1}));
    EXPECT_EQ(e->hud->gradeIcon, 4);
    EXPECT_EQ(e->hud->gradePulse, 0);
    EXPECT_FALSE(e->account->gradeChanged || e->account->gradeRose || e->account->gradeUpdated);
    e->shutdown();
}

TEST_F(TimedJobs, StormStrikesAboutOnceInTenSecondsAndFlashesInItsWindows) {
    e->stormActive = true;
    // At 4 frames a second, n = trunc(120 * r): draws of n from 1 to 3 start a strike.
    struct drawRow_t {
        int rand;
        bool strike;
    } draws[] = {{0, false}, {274, true}, {600, true}, {900, true}, {1100, false}, {32767, false}};
    for (const drawRow_t& d : draws) {
        e->lightningLevel = 0;
        setGameRandSource([&] { return d.rand; });
        trace.clear();
        jobsAfter(250);
        EXPECT_EQ(trace.count("lightning strike"), d.strike ? 1 : 0) << d.rand;
    }
    // One strike, then no more: the level grows 2.5 a frame from 1.
    e->lightningLevel = 0;
    int draw = 274;
    setGameRandSource([&] { return std::exchange(draw, 0); });
    struct flashRow_t {
        float level;
        bool flash;
    } flashes[] = {{3.5f, false}, {6, true}, {8.5f, false}, {11, true}, {13.5f, true}, {16, true}};
    jobsAfter(250);  // the strike: level 1 + 2.5
    for (const flashRow_t& f : flashes) {
        EXPECT_FLOAT_EQ(e->lightningLevel, f.level);
        EXPECT_EQ(e->lightningFlash, f.flash) << f.level;
        jobsAfter(250);
    }
    while (e->lightningLevel > 0 && e->lightningLevel <= 300) jobsAfter(250);
    EXPECT_EQ(e->lightningLevel, 0);
    EXPECT_FALSE(e->lightningFlash) << "a strike ends after 30 s";
}

}  // namespace

namespace {

TEST(DuelCount, LivingPlayersOfEachTeamDecideTheRound) {
    auto e = std::make_unique<Engine>();
    recordingSender_t sender;
    e->netSender = &sender;
    struct member_t {
        int team;
        bool dead;
        int outfit;
    };
    struct row_t {
        std::vector<member_t> players;
        std::vector<std::string> steps;
    } rows[] = {
        // Only GIGN players, all living: nothing.
        {{{TEAM_GIGN, false, 1}, {TEAM_GIGN, false, 2}}, {}},
        // One dead TERRO as the only TERRO: GIGN wins.
        {{{TEAM_GIGN, false, 1}, {TEAM_TERRO, true, 8}},
         {"GAMEEVENT_GIGN_WINS", "clear marks and projectiles", "lock", "respawnPlayer", "unlock"}},
        // Outfit 29 does not count as living.
        {{{TEAM_GIGN, false, 29}, {TEAM_TERRO, false, 8}},
         {"GAMEEVENT_TERRO_WINS", "clear marks and projectiles", "lock", "respawnPlayer", "unlock"}},
    };
    frameTraceRecorder trace;
    for (const row_t& r : rows) {
        for (const member_t& m : r.players) {
            Aplayer* p = new Aplayer;
            p->team = m.team;
            p->dead = m.dead;
            p->outfit = m.outfit;
            e->players.push_back(p);
            interlockedIncrement(e->playerCount);
        }
        trace.clear();
        sender.sent.clear();
        e->settleDuelRound(e->countDuelTeams());
        EXPECT_EQ(trace.steps(), r.steps);
        // The game event goes to everyone: kind 7, the code at offset 4.
        const bool won = !r.steps.empty();
        ASSERT_EQ(sender.sent.size(), won ? 1u : 0u);
        if (won) {
            ASSERT_GE(sender.sent[0].size(), 8u);
            EXPECT_EQ(sender.sent[0][0], 7);
            EXPECT_EQ(sender.sent[0][4], r.steps[0] == "GAMEEVENT_GIGN_WINS" ? GAMEEVENT_GIGN_WINS : GAMEEVENT_TERRO_WINS);
        }
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->playerCount.store(0);
    }
}

}  // namespace
