// receiver_rules_test.cpp - kick, chat, player state, impact, score and radio receivers on a fake session.
#include "netgame_fixture.h"

namespace {

// Feeds messages to the receivers of a fake session and checks what they change in the engine. The
// tests share one cast: player 1 is the local one, 2 a team mate who is also the host, 3 an enemy.
// A message goes in under its sender's number, and the checks then read chat lines, scores, player
// records and snapshot queues. Several tests pair an accepted message with a near twin that must
// be refused, so a receiver that ignored everything would fail too.
class receiverRules : public fakeSessionGame {
protected:
    receiverRules() {
        addPlayer(2, "hote", 0);
        addPlayer(3, "ennemi", 1);
        e->hostDpnid = 2;
    }
    // A valid state that tests spoil or adjust field by field; the tick is the parameter because
    // it decides whether the queue takes the state.
    netPlayerState_t stateAt(uint32_t tick) {
        netPlayerState_t s;
        s.flags = NET_STATE_ALIVE | NET_STATE_TERRO | NET_STATE_FORWARD;
        s.tick = tick;
        s.position = vec3_t(10, 20, 30);
        s.yaw = 128;
        s.weapon = 5;
        s.outfit = 8;
        s.deaths = 4;
        return s;
    }
    // The lookup adds an empty queue for a player that has none, so merely asking makes
    // remoteQueues non-empty.
    const std::deque<playerSnapshot_t>& snapshotsOf(uint32_t dpnid) { return e->remoteQueues[&player(dpnid)].snapshots; }
};

}  // namespace

TEST_F(receiverRules, kickActsOnlyFromTheHostAndSparesOperatorsAndOutfit23) {
    struct row_t {
        const char* what;
        uint32_t from;
        bool operatorMode;
        int outfit;
        bool leaves, lineShown;
    } rows[] = {
        {"from the host", 2, false, 0, true, true},
        {"from another player", 3, false, 0, false, false},
        {"from the host, operator mode", 2, true, 0, false, true},
        {"from the host, outfit 23", 2, false, 23, false, true},
    };
    // The flags and the chat are reset for each row, because an accepted kick sets them. In the
    // last two rows the line is shown although the player stays.
    for (const row_t& r : rows) {
        e->leaveRequested = false;
        e->menuMode = false;
        e->mainChatBox->clear();
        e->operatorMode = r.operatorMode;
        local().outfit = r.outfit;
        receive(r.from, netKick_t{1});
        EXPECT_EQ(e->leaveRequested, r.leaves) << r.what;
        EXPECT_EQ(e->menuMode, r.leaves) << r.what;
        EXPECT_EQ(texts(e->mainChatBox), r.lineShown ? std::vector<std::string>{"moi s'est fait virer de la partie"}
                                                      : std::vector<std::string>{})
            << r.what;
    }
}

TEST_F(receiverRules, flagSyncIsObeyedOnlyFromTheHost) {
    e->scoreGign = 0;
    receive(3, netFlagSync_t{3, 0, 7, 7});
    EXPECT_EQ(e->scoreGign, 0);
    EXPECT_EQ(e->flags[FLAG_GIGN].carrier, 0);
    // The host sends unequal scores, 7 and 6, so that swapping the two teams would show.
    receive(2, netFlagSync_t{3, 0, 7, 6});
    EXPECT_EQ(e->scoreGign, 7);
    EXPECT_EQ(e->scoreTerro, 6);
    EXPECT_EQ(e->flags[FLAG_GIGN].carrier, 3);
}

TEST_F(receiverRules, chatColoursByTeamAndTeamLinesOnlyForTeamMates) {
    receive(2, netChat_t{"salut"});
    receive(3, netChat_t{"bonjour"});
    receive(2, netChat_t{"(equipe)on y va"});
    receive(3, netChat_t{"(equipe)secret"});
    receive(1, netChat_t{"moi aussi"});  // the local line comes back by loopback
    // Five lines go in and four come out: the enemy's team line is dropped. The team mate's
    // "(equipe)on y va" loses its prefix and turns blue instead of green.
    EXPECT_EQ(texts(e->mainChatBox),
              (std::vector<std::string>{"hote: salut", "ennemi: bonjour", "hote: on y va", "moi: moi aussi"}));
    EXPECT_EQ(colours(e->mainChatBox), (std::vector<int>{CCHAT_GREEN, CCHAT_RED, CCHAT_BLUE, CCHAT_GREEN}));
}

TEST_F(receiverRules, messagesFromOutsideTheSessionOrMalformedAreDropped) {
    const auto bytesOf = [](const auto& record) {
        // Only the first size bytes of the record buffer belong to the message; more would change
        // the length the receiver sees.
        const netRecordBytes_t b = encodeNetMessage(record);
        return std::vector<uint8_t>(b.data.begin(), b.data.begin() + long(b.size));
    };
    const struct {
        const char* what;
        uint32_t sender;
        int contextOf;  // whose context comes with it: -1 none, 0 the sender's own
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"empty", 2, 0, {}},
        {"kind 0", 2, 0, {0}},
        {"chat without its NUL", 2, 0, {NETMSG_CHAT, 'a', 'b'}},
        {"short player state", 2, 0, {NETMSG_PLAYERSTATE, 1, 2, 3}},
        {"short kick", 2, 0, {NETMSG_KICK, 0, 0, 0, 1, 0, 0}},
        {"no such kind", 2, 0, {12, 0, 0, 0, 0, 0, 0, 0}},
        {"not a player of the session", 99, -1, bytesOf(netChat_t{"inconnu"})},
        {"a player's record without its context", 3, -1, bytesOf(netChat_t{"sans contexte"})},
        // The context names the host while the connection is another player's.
        {"context of another player", 3, 2, bytesOf(netChat_t{"je suis l'hote"})},
        {"state under another player's context", 3, 2, bytesOf(stateAt(1000))},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        e->mainChatBox->clear();
        e->remoteQueues.clear();
        playerContext_t* context = r.contextOf < 0 ? nullptr : &contexts[r.contextOf ? uint32_t(r.contextOf) : r.sender];
        receiveWithContext(r.sender, context, r.bytes);
        EXPECT_TRUE(texts(e->mainChatBox).empty());
        EXPECT_TRUE(e->remoteQueues.empty() || (snapshotsOf(2).empty() && snapshotsOf(3).empty()));
        EXPECT_FALSE(e->leaveRequested);
    }
}

// Five states go in and two stay. The bad ones carry ticks 1100 and 1200, newer than the last one
// queued, so age cannot be the reason they are refused.
TEST_F(receiverRules, playerStateQueuesSnapshotsInTickOrderAndRefusesBadValues) {
    receive(2, stateAt(1000));
    receive(2, stateAt(1000));  // an equal tick is queued
    receive(2, stateAt(900));   // older: dropped
    netPlayerState_t badOutfit = stateAt(1100);
    const netRecordBytes_t bytes = encodeNetMessage(badOutfit);
    std::vector<uint8_t> raw(bytes.data.begin(), bytes.data.begin() + long(bytes.size));
    raw[31] = 30;  // outfit past the table
    receive(2, raw);
    netPlayerState_t nanPosition = stateAt(1200);
    nanPosition.position.x = std::numeric_limits<float>::quiet_NaN();
    receive(2, nanPosition);
    ASSERT_EQ(snapshotsOf(2).size(), 2u);
    const playerSnapshot_t& s = snapshotsOf(2).back();
    EXPECT_EQ(s.tick, 1000u);
    EXPECT_FLOAT_EQ(s.position[2], 30);
    // Yaw travels in steps of 360 / 255 degrees, so 128 comes out as about 180.7, not 180.
    EXPECT_NEAR(s.angles[1], 128 / 255.0f * 360, 1e-3);
    EXPECT_EQ(s.dead, 0);
    EXPECT_EQ(s.moveDirection, 1);
    Aplayer& p = player(2);
    // Player 2 was added on team 0; NET_STATE_TERRO in the state moves it to team 1.
    EXPECT_EQ(p.team, 1);
    EXPECT_EQ(p.pendingWeapon, 5);
    EXPECT_EQ(p.pendingOutfit, 8);
    EXPECT_EQ(p.deaths, 4);
    EXPECT_TRUE(p.stateReceived);
    EXPECT_TRUE(snapshotsOf(3).empty());
}

TEST_F(receiverRules, stateOfAPlayerWhoseOutfitModelDidNotLoadStillCounts) {
    e->outfitModels[8] = Model_MDL();  // the outfit the state announces: its model failed to load
    Aplayer& p = player(2);
    p.team = 0;
    p.deaths = 0;
    netPlayerState_t s = stateAt(1000);
    // With no model to check them against, sequences 3 and 5 become 0, while the rest of the state
    // is still taken.
    s.sequenceA = 3;
    s.sequenceB = 5;
    s.flags = NET_STATE_TERRO;  // dead
    receive(2, s);
    ASSERT_EQ(snapshotsOf(2).size(), 1u);
    EXPECT_EQ(snapshotsOf(2).back().sequenceA, 0) << "the model that did not load poses sequence 0";
    EXPECT_EQ(snapshotsOf(2).back().sequenceB, 0);
    EXPECT_EQ(snapshotsOf(2).back().dead, 1);
    EXPECT_EQ(p.team, 1);
    EXPECT_EQ(p.deaths, 4);
    EXPECT_EQ(p.pendingOutfit, 8);
    // A loaded model still bounds the sequences.
    s = stateAt(1100);
    s.outfit = 7;
    s.sequenceA = 250;
    receive(2, s);
    // Tick 1100 is newer than the queued 1000, so a count still at 1 means the sequence was
    // refused, not the age.
    EXPECT_EQ(snapshotsOf(2).size(), 1u);
}

TEST_F(receiverRules, snapshotAndShotQueuesStayBounded) {
    // Three times the limit goes in and the last tick is still there: a full queue gives up its
    // old snapshots rather than refuse new ones.
    for (uint32_t t = 1; t <= 3 * SNAPSHOT_QUEUE_MAX; ++t) receive(2, stateAt(t));
    EXPECT_EQ(snapshotsOf(2).size(), SNAPSHOT_QUEUE_MAX);
    EXPECT_EQ(snapshotsOf(2).back().tick, 3 * SNAPSHOT_QUEUE_MAX);
    netImpact_t shot;
    shot.point = vec3_t(5, 5, 5);
    for (uint32_t t = 1; t <= 3 * SHOT_EVENT_QUEUE_MAX; ++t) {
        shot.tick = t;
        receive(3, shot);
    }
    EXPECT_EQ(e->remoteQueues[&player(3)].shotEvents.size(), SHOT_EVENT_QUEUE_MAX);
    // In the menus every queue is trimmed to its newest snapshot.
    e->menuMode = true;
    // The message comes from player 3 but player 2's queue is checked, since the trimming is not
    // limited to the sender.
    receive(3, stateAt(5));
    EXPECT_EQ(snapshotsOf(2).size(), 1u);
}

TEST_F(receiverRules, impactOfAShotThatHitNothingIsIgnored) {
    netImpact_t shot;
    // Only x differs between the two shots: 0 counts as no hit whatever y and z hold, 1 is queued.
    shot.point = vec3_t(0, 7, 7);
    receive(3, shot);
    EXPECT_TRUE(e->remoteQueues[&player(3)].shotEvents.empty());
    shot.point.x = 1;
    receive(3, shot);
    EXPECT_EQ(e->remoteQueues[&player(3)].shotEvents.size(), 1u);
}

TEST_F(receiverRules, scoreSetsRemoteFragsAndRadioReachesOnlyTeamMates) {
    local().frags = 4;
    // The local player's own score comes back by loopback; 99 must not replace the 4 frags counted
    // here.
    receive(3, netScore_t{9});
    receive(1, netScore_t{99});
    EXPECT_EQ(player(3).frags, 9);
    EXPECT_EQ(local().frags, 4);
    receive(3, netRadio_t{42});  // enemy
    receive(1, netRadio_t{42});  // own loopback copy
    receive(2, netRadio_t{43});
    EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{"hote parle a son equipe"});
}

TEST_F(receiverRules, projectileKindsMapToTheirSystems) {
    // Kinds 1 to 3 map to one less; the others tried, below and above that range, fall back to 3.
    const int kinds[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {4, 3}, {-7, 3}};
    for (const auto& k : kinds) EXPECT_EQ(projectileSystemType(k[0]), k[1]) << k[0];
}
