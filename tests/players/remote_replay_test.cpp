// remote_replay_test.cpp - a remote player replayed from its queued states: the replay clock and its
// catch-up, the pair advance, position, yaw and frame interpolation with unwrapping, the shots replayed
// at their time, and states that would divide by zero or give NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "mdl_fixture.h"
#include "core/teams.h"
#include "network/receivers.h"
#include "players_fixture.h"

namespace {

// A body whose sequence 0 has 11 frames (last index 10) and sequence 1 five (last index 4).
fixtureModel replayBody() {
    fixtureModel fx = simpleFixture();
    fx.sequences.clear();
    for (const auto& [label, frames] : std::vector<std::pair<std::string, int>>{{"run", 11}, {"ref_aim", 5}}) {
        fixtureSequence s;
        s.label = label;
        s.frames = frames;
        s.channels.resize(2);
        fx.sequences.push_back(s);
    }
    return fx;
}

// Ticks are milliseconds. running is set so that a test can see the replay clear it when the
// player stops.
playerSnapshot_t state(uint32_t tick, float x, float yaw = 0) {
    playerSnapshot_t s;
    s.tick = tick;
    s.position[0] = x;
    s.angles[1] = yaw;
    s.running = 1;
    return s;
}

class RemoteReplay : public ::testing::Test {
protected:
    // The body comes with known frame counts because the replay wraps its frames by them.
    void SetUp() override {
        p.isLocal = false;
        attachFixture(p.bodyModel, replayBody());
    }
    // Puts the replay between two states, at the pair's start.
    void between(const playerSnapshot_t& from, const playerSnapshot_t& to) {
        // Does by hand what replayRemote does on taking a pair. takeSnapshots works out the deltas
        // from the two states, so it must follow their assignment and come before interpolate,
        // which uses those deltas.
        p.fromSnapshot = from;
        p.toSnapshot = to;
        p.replayClock = 0;
        // Milliseconds to seconds: ticks 1000 and 1100 give 0.1.
        p.replayInterval = float(to.tick - from.tick) / 1000;
        p.replayStarted = true;
        p.takeSnapshots(q.keepDead);
        p.interpolate(0);
    }
    void update(float dt) { p.replayRemote(dt, q); }

    Aplayer p;
    remotePlayerQueues_t q;
};

}  // namespace

TEST_F(RemoteReplay, ClockRunsFasterTheMoreStatesAreQueued) {
    q.keepDead = false;
    // The clock gains dt * (1 + lag), where lag is the seconds from the pair's start to the newest
    // state. With nothing queued that is 1100 - 1000, or 0.1 s, giving 0.011; nine queued end at
    // 2000, a lag of 1 s and 0.020; nineteen end at 3000, a lag of 2 s and 0.030.
    struct row_t {
        int queued;    // states 100 ms apart after the pair's end
        float clock;   // after one 10 ms frame
    } rows[] = {{0, 0.011f}, {9, 0.020f}, {19, 0.030f}};
    for (const row_t& r : rows) {
        between(state(1000, 0), state(1100, 10));
        q.snapshots.clear();
        for (int i = 0; i < r.queued; ++i) q.snapshots.push_back(state(1200 + 100 * uint32_t(i), 20 + 10 * float(i)));
        update(0.01f);
        EXPECT_NEAR(p.replayClock, r.clock, 1e-6) << r.queued << " queued";
    }
    // One second queued: caught up well before a second has passed, moving forward every frame.
    between(state(1000, 0), state(1100, 10));
    q.snapshots.clear();
    for (int i = 0; i < 10; ++i) q.snapshots.push_back(state(1200 + 100 * uint32_t(i), 20 + 10 * float(i)));
    float last = p.position[0];
    int frames = 0;
    // The limit of 200 frames ends the loop if the replay ever stops taking states.
    while (!q.snapshots.empty() && frames < 200) {
        update(0.01f);
        ++frames;
        EXPECT_GE(p.position[0], last) << "frame " << frames;
        last = p.position[0];
    }
    // The queue is empty once the last pair, 2000 to 2100, is taken. That is 1000 ms of replay, or
    // 100 frames of 10 ms at normal speed.
    EXPECT_LT(frames, 80) << "faster than real time";
}

TEST_F(RemoteReplay, PairsAdvanceAndThePositionIsInterpolatedWithinThePair) {
    q.keepDead = false;
    between(state(1000, 0), state(1100, 10));
    q.snapshots = {state(1200, 30), state(1300, 60)};
    const float lag = 0.3f;  // the newest state is 300 ms past the pair's start
    // 0.05 * 1.3 puts the clock at 0.065 of 0.1 s, so the position is 6.5 and the pair has not
    // ended yet.
    update(0.05f);
    EXPECT_NEAR(p.replayClock, 0.05f * (1 + lag), 1e-6);
    EXPECT_NEAR(p.position[0], 10 * 0.05f * (1 + lag) / 0.1f, 1e-4);
    EXPECT_EQ(q.snapshots.size(), 2u);
    update(0.05f);  // past the pair's end: the next pair is taken
    EXPECT_EQ(p.fromSnapshot.tick, 1100u);
    EXPECT_EQ(p.toSnapshot.tick, 1200u);
    EXPECT_EQ(q.snapshots.size(), 1u);
    // The fraction is read back from the player, so the test does not fix how much time carries
    // over into the new pair, just that it lies within it.
    const float f = p.replayClock / p.replayInterval;
    EXPECT_GT(f, 0);
    EXPECT_LE(f, 1);
    // This pair runs from 10 to 30, hence 20 units times the fraction.
    EXPECT_NEAR(p.position[0], 10 + 20 * f, 1e-4);
    EXPECT_TRUE(p.running);
    // With no new state the player stops on the last one and its steps stop.
    for (int i = 0; i < 50; ++i) update(0.05f);
    EXPECT_FLOAT_EQ(p.position[0], 60);
    EXPECT_FALSE(p.running);
    // The clock is held at the pair's end, which keeps the fraction at 1 and the player on the
    // last state instead of running on past it.
    EXPECT_FLOAT_EQ(p.replayClock, p.replayInterval);
}

TEST_F(RemoteReplay, AnglesTakeTheShortWayRound) {
    // A difference beyond half a turn is shifted by 360: -170 - 170 is -340 and becomes 20, and
    // 350 - 10 is 340 and becomes -20. Exactly 180 or -180 keeps its sign.
    struct row_t {
        float from, to;
        int delta;
    } rows[] = {{170, -170, 20}, {-170, 170, -20}, {10, 350, -20}, {0, 180, 180}, {90, -90, -180}, {30, 40, 10}};
    for (const row_t& r : rows) {
        between(state(1000, 0, r.from), state(1100, 0, r.to));
        EXPECT_EQ(p.yawDelta, r.delta) << r.from << " to " << r.to;
        p.interpolate(0.5f);
        // The result is not folded back into a range: 170 plus half of 20 is 180, and -170 minus
        // 10 is -180.
        EXPECT_FLOAT_EQ(p.angles[1], r.from + 0.5f * float(r.delta));
    }
    // The aim's pitch and the body's turn follow the pair too.
    playerSnapshot_t a = state(1000, 0), b = state(1100, 0);
    // The difference of -32.5 is cut to -32, but the start keeps its half degree, so halfway the
    // pitch is 12.5 - 16 = -3.5.
    a.headPitch = 12.5, b.headPitch = -20;
    a.angles[2] = -30, b.angles[2] = 30;
    between(a, b);
    EXPECT_EQ(p.headPitchDelta, -32) << "whole degrees";
    p.interpolate(0.5f);
    EXPECT_FLOAT_EQ(p.bodyModel.headPitch, 12.5f - 16);
    EXPECT_FLOAT_EQ(p.angles[2], 0);
}

TEST_F(RemoteReplay, FramesAreUnwrappedAlongThePlayDirectionAndByTheDistanceTravelled) {
    // A cycle is as long as the last frame index, 10, not the 11 frames: forward from 8 to 2 is -6
    // + 10 = 4. Each whole 100 units travelled adds one more cycle in the play direction, so 250
    // units make 4 + 20 = 24, and 100 units backward make -4 - 10 = -14.
    struct row_t {
        const char* what;
        int fromFrame, toFrame, direction;
        float distance;
        int deltaA;
    } rows[] = {
        {"forward within the cycle", 2, 6, 1, 0, 4},
        {"forward across the cycle's end", 8, 2, 1, 0, 4},
        {"backward within the cycle", 6, 2, -1, 0, -4},
        {"backward across the start", 2, 8, -1, 0, -4},
        {"250 units add two whole cycles", 2, 6, 1, 250, 24},
        {"backward, 100 units", 6, 2, -1, 100, -14},
    };
    for (const row_t& r : rows) {
        // The distance is given as the second state's x, as the replay takes it from the
        // positions.
        playerSnapshot_t a = state(1000, 0), b = state(1100, r.distance);
        a.frameA = r.fromFrame, b.frameA = r.toFrame;
        a.moveDirection = b.moveDirection = r.direction;
        between(a, b);
        EXPECT_EQ(p.lastFrameA, 10) << r.what;
        EXPECT_EQ(p.frameDeltaA, r.deltaA) << r.what;
        // In between, the unwrapped frame leaves the cycle: 2 + 24 * 0.5 is 14, and 6 - 14 * 0.5
        // is -1. Both have to be folded into 0 to 10 before the body uses them.
        for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            p.interpolate(f);
            EXPECT_GE(p.bodyModel.frameA, 0) << r.what << " at " << f;
            EXPECT_LE(p.bodyModel.frameA, 10) << r.what << " at " << f;
        }
        p.interpolate(0);
        EXPECT_EQ(p.bodyModel.frameA, r.fromFrame) << r.what;
        p.interpolate(1);
        // For the 250 unit row, 2 + 24 = 26 folds back to 6.
        EXPECT_EQ(p.bodyModel.frameA, r.toFrame) << r.what << ": the pair ends on the state's frame";
    }
    // Slot B: a smaller frame has gone once round.
    playerSnapshot_t a = state(1000, 0), b = state(1100, 0);
    a.sequenceB = b.sequenceB = 1;
    // 1 - 3 is -2, and adding the last index 4 gives a delta of 2. At the pair's end 3 + 2 = 5
    // folds to frame 1.
    a.frameB = 3, b.frameB = 1;
    between(a, b);
    EXPECT_EQ(p.lastFrameB, 4);
    EXPECT_EQ(p.frameDeltaB, 2);
    p.interpolate(1);
    EXPECT_EQ(p.bodyModel.frameB, 1);
    // A pair whose sequences differ keeps the previous deltas.
    b.sequenceB = 0;
    // Frames of two sequences cannot be compared; a delta worked out here would be 9 - 3 = 6
    // instead of the 2 kept from before.
    b.frameB = 9;
    between(a, b);
    EXPECT_EQ(p.frameDeltaB, 2);
}

TEST_F(RemoteReplay, HostileTicksFramesAndSequencesStayFiniteAndValid) {
    struct row_t {
        const char* what;
        uint32_t toTick;
        int sequence;
        // 3e38 is near the top of the float range and its square overflows to infinity, yet the
        // position, the frames and the footstep interval must stay within their limits.
        float x;
    } rows[] = {
        {"the same tick twice", 1000, 0, 50},
        {"an older tick", 900, 0, 50},
        {"a tick far ahead", 1000 + 0x7FFFFFF0u, 0, 50},
        {"a sequence past the table", 1100, 400, 50},
        {"a negative sequence", 1100, -3, 50},
        {"a huge distance", 1100, 0, 3e38f},
    };
    for (const row_t& r : rows) {
        Aplayer fresh;
        attachFixture(fresh.bodyModel, replayBody());
        fresh.isLocal = false;
        remotePlayerQueues_t queue;
        queue.keepDead = false;
        playerSnapshot_t a = state(1000, 0), b = state(r.toTick, r.x);
        a.sequenceA = b.sequenceA = r.sequence;
        // A frame number far past the sequence's end must still give a frame that the body has.
        a.frameA = 3, b.frameA = 1000000;
        // Both states go in through the queue, so the start of the replay is tested as well, which
        // between() sets up by hand.
        queue.snapshots = {a, b};
        for (int i = 0; i < 30; ++i) {
            fresh.replayRemote(0.016f, queue);
            ASSERT_TRUE(std::isfinite(fresh.position[0])) << r.what;
            ASSERT_TRUE(std::isfinite(fresh.angles[1])) << r.what;
            ASSERT_TRUE(std::isfinite(fresh.replayClock)) << r.what;
            ASSERT_GE(fresh.replayInterval, 0.001f) << r.what << ": an interval has a floor of 1 ms";
            ASSERT_GE(fresh.bodyModel.sequenceA, 0) << r.what;
            // The body has two sequences, so neither 400 nor -3 may reach it as an index.
            ASSERT_LT(fresh.bodyModel.sequenceA, fresh.bodyModel.sequenceCount()) << r.what;
            ASSERT_GE(fresh.bodyModel.frameA, 0) << r.what;
            ASSERT_LE(fresh.bodyModel.frameA, 10) << r.what;
            ASSERT_GE(fresh.footstepInterval, 100) << r.what;
            ASSERT_LE(fresh.footstepInterval, 3000) << r.what;
        }
    }
    // A state whose position or angle is not a number is dropped: the player stays where it was.
    {
        remotePlayerQueues_t queue;
        queue.keepDead = false;
        // One state has a position that is not a number, the other a finite position of 5 with an
        // infinite yaw.
        playerSnapshot_t bad = state(1200, std::nanf("")), badYaw = state(1250, 5, INFINITY);
        queue.snapshots = {state(1000, 0), state(1100, 10), bad, badYaw};
        Aplayer fresh;
        fresh.isLocal = false;
        for (int i = 0; i < 60; ++i) fresh.replayRemote(0.05f, queue);
        // Dropped states leave the queue too; otherwise they would block those behind them.
        EXPECT_TRUE(queue.snapshots.empty());
        // 10 is the last good state. The 5 sent with the infinite yaw is not used either, so a
        // state is dropped as a whole.
        EXPECT_FLOAT_EQ(fresh.position[0], 10);
        EXPECT_TRUE(std::isfinite(fresh.angles[1]));
    }
    // An empty body (its outfit failed to load): no frame count to divide by.
    Aplayer empty;
    empty.isLocal = false;
    remotePlayerQueues_t queue;
    queue.snapshots = {state(1000, 0), state(1100, 10)};
    for (int i = 0; i < 40; ++i) empty.replayRemote(0.05f, queue);
    EXPECT_TRUE(queue.snapshots.empty());
    // No frames minus one; code that divides by the last index has to rule this value out as well
    // as 0.
    EXPECT_EQ(empty.lastFrameA, -1);
    EXPECT_FLOAT_EQ(empty.bodyModel.frameA, 0);
}

TEST_F(RemoteReplay, FootstepIntervalFollowsThePaceAndStaysWithinItsBounds) {
    // The interval is 3000 / (s * queued), with s in proportion to the distance. 20 units and
    // three queued give 3000 / 15 = 200; 200 units and four queued give 15, raised to 100; 1 unit
    // gives 12000, cut to 3000.
    struct row_t {
        float distance;
        int queued, interval;
    } rows[] = {
        {20, 1, 600},    // 20 units in 100 ms: s = 5, one queued: 3000 / 5
        {20, 3, 200},
        {200, 4, 100},   // floor
        {1, 1, 3000},    // ceiling
        {0, 2, 3000},    // standing: no division by zero
        {20, 0, 3000},   // nothing queued
    };
    for (const row_t& r : rows) {
        q.keepDead = false;
        between(state(1000, 0), state(1100, r.distance));
        q.snapshots.clear();
        for (int i = 0; i < r.queued; ++i) q.snapshots.push_back(state(5000 + uint32_t(i), r.distance));
        // No time passes, so no queued state is taken and the count stays the row's own.
        update(0);
        EXPECT_EQ(p.footstepInterval, r.interval) << r.distance << " " << r.queued;
    }
}

TEST_F(RemoteReplay, ARespawnedPlayerIsShownAtItsSpawnAndADeathHoldsUntilItComesBack) {
    playerSnapshot_t dead = state(1000, 500);
    dead.dead = 1;
    // The same dead state at both ends shows the player lying at 500 before anything else arrives.
    between(dead, dead);
    EXPECT_TRUE(p.dead);
    q.keepDead = true;  // the death receiver marked it
    q.snapshots = {state(1100, 0)};
    update(0.15f);
    EXPECT_FALSE(p.dead) << "a pair from dead to alive brings it back";
    EXPECT_FALSE(q.keepDead);
    // Interpolating from 500 to 0 would show the player gliding across the map.
    EXPECT_FLOAT_EQ(p.position[0], 0) << "at the spawn at once, not slid from the death spot";

    // Killed: alive states that were sent before the death keep it dead.
    q.keepDead = true;
    q.snapshots = {state(1200, 10), state(1300, 20)};
    // The pairs taken now run from alive to alive, and such a pair does not lift the mark; it took
    // the step from dead to alive above to do that.
    update(0.2f);
    EXPECT_TRUE(p.dead);
}

TEST_F(RemoteReplay, ShotsAreReplayedWhenTheirTimeComesInListOrder) {
    std::deque<netImpact_t> events;
    // The ticks are out of order on purpose: 1010 stands behind 1040, and both are due at 1050.
    for (uint32_t tick : {1040u, 1010u, 1090u, 1200u}) {
        netImpact_t shot;
        shot.point = {1, 2, 3};
        shot.origin = {0, 0, 0};
        shot.tick = tick;
        shot.hitFlag = tick == 1010u ? NET_HIT_SKY : NET_HIT_MAP;
        events.push_back(shot);
    }
    p.replayShots(1005, events);
    EXPECT_EQ(events.size(), 4u) << "none due";
    p.replayShots(1050, events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].tick, 1090u) << "the later ones wait, in order";
    EXPECT_EQ(events[1].tick, 1200u);

    // Through the replay: the time is the pair's start plus the replay clock.
    q.keepDead = false;
    between(state(1000, 0), state(1100, 10));
    q.shotEvents = events;
    update(0.05f);  // clock 0.055 s: 1055 ms
    EXPECT_EQ(q.shotEvents.size(), 2u);
    // The clock gains another 0.04 * 1.1 s and reaches 0.099, or 1099 ms, still inside the pair.
    update(0.04f);  // past 1090
    ASSERT_EQ(q.shotEvents.size(), 1u);
    EXPECT_EQ(q.shotEvents[0].tick, 1200u);
    // Across the tick counter's wrap.
    q.shotEvents.clear();
    netImpact_t wrapped;
    wrapped.tick = 5;
    q.shotEvents.push_back(wrapped);
    // 5 comes 21 ms after 0xFFFFFFF0 when the difference is taken across the wrap. A plain
    // comparison would see a smaller number and play the shot far too early.
    p.replayShots(0xFFFFFFF0u, q.shotEvents);
    EXPECT_EQ(q.shotEvents.size(), 1u) << "a tick just after the wrap is later";
    p.replayShots(10, q.shotEvents);
    EXPECT_TRUE(q.shotEvents.empty());
}

TEST(RemoteReplayThroughTheReceiver, StatesQueuedByTheReceiverMoveTheRecordInItsUpdate) {
    engineWithPlayers e;
    static const auto body = readStudioFiles("data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
    for (Model_MDL& m : e->outfitModels) m.attachFiles(body, true);
    Aplayer* other = e.addPlayer(7, TEAM_TERRO);
    other->bodyModel = e->outfitModels[0];
    other->visible = false;
    // updateAndDraw takes no Engine argument, so the global has to point at this one while it
    // runs. It is cleared again before e is destroyed.
    engine = &*e;
    for (uint32_t i = 0; i < 4; ++i) {
        netLocalPlayer_t sent;
        sent.dead = false;
        sent.running = true;
        sent.position = vec3_t(100 + 10 * float(i), 50, 0);
        sent.sequenceA = 1;  // run
        sent.frameA = float(2 * i);
        // The sender's number 7 is the dpnid given to addPlayer above, which ties the message to
        // that record.
        onNetPlayerState(*e, buildNetPlayerState(sent, 5000 + 100 * i), 7);
    }
    // Checked first, because the empty queue expected at the end would prove nothing if no state
    // had ever arrived.
    ASSERT_EQ(e->remoteQueues[other].snapshots.size(), 4u);
    // 60 frames of 16 ms are 0.96 s, well beyond the 300 ms that the four states cover.
    for (int frame = 0; frame < 60; ++frame) other->updateAndDraw(0.016f);
    engine = nullptr;
    EXPECT_TRUE(e->remoteQueues[other].snapshots.empty());
    EXPECT_FLOAT_EQ(other->position.x, 130) << "at the last state once the queue is played";
    EXPECT_FLOAT_EQ(other->position.y, 50);
    EXPECT_FALSE(other->dead);
    EXPECT_STREQ(other->bodyModel.file()->sequences[size_t(other->bodyModel.sequenceA)].label, "run");
}

TEST(RemoteReplayFirstStates, AJoinedRecordShowsItsFirstStateAtOnceWithoutSlidingFromTheOrigin) {
    struct row_t {
        const char* what;
        // Large ticks show that the first state is not timed from 0; 0x90000000 would even be
        // negative as a signed number.
        uint32_t tick;
        bool dead;
    } rows[] = {
        {"alive, a sender up for an hour", 3'600'000, false},
        {"dead when it joined", 3'600'000, true},
        {"ticks past the signed range", 0x90000000u, false},
    };
    for (const row_t& r : rows) {
        Aplayer p;
        p.isLocal = false;
        remotePlayerQueues_t q;  // keepDead until a state says otherwise
        playerSnapshot_t s = state(r.tick, 500);
        s.position[1] = 40;
        s.dead = r.dead;
        q.snapshots = {s};
        // A single frame has to be enough: interpolating from the record's initial position would
        // give something short of 500.
        p.replayRemote(0.016f, q);
        EXPECT_FLOAT_EQ(p.position[0], 500) << r.what;
        EXPECT_FLOAT_EQ(p.position[1], 40) << r.what;
        EXPECT_EQ(p.dead, r.dead) << r.what;
        playerSnapshot_t next = s;
        next.tick += 100;
        next.position[0] = 510;
        q.snapshots = {next};
        // 20 frames of 16 ms are 320 ms, enough to finish the 100 ms pair and stop at 510.
        for (int i = 0; i < 20; ++i) {
            p.replayRemote(0.016f, q);
            EXPECT_GE(p.position[0], 500) << r.what;
        }
        EXPECT_FLOAT_EQ(p.position[0], 510) << r.what;
    }
}
