// player_join_test.cpp - records made and removed as players enter and leave, on a fake session.
#include "netgame_fixture.h"
#include "network/player_join.h"

namespace {

// Starts with no record: the players enter through onCreatePlayer as the handler calls it.
class playerJoin : public fakeSessionGame {
protected:
    // The base fixture has already added a local record for id 1. That record goes, but localDpnid
    // stays 1, so a test brings in the local player by entering id 1, and any other id is remote.
    playerJoin() {
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->playerCount.store(0);
        e->lanMode = true;
    }
    // onCreatePlayer adds the record but leaves playerCount alone, so the count is raised here
    // under the same lock. A failed ASSERT ends only this helper, not the test that called it.
    void enter(const char* name, uint32_t id) {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        ASSERT_TRUE(onCreatePlayer(*e, name, id));
        interlockedIncrement(e->playerCount);
    }
    bool leave(const char* name, uint32_t id) {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        const bool removed = onDestroyPlayer(*e, name, id);
        if (removed) interlockedDecrement(e->playerCount);
        return removed;
    }
};

}  // namespace

TEST_F(playerJoin, remoteJoinerShowsTheFirstOutfitAndPoseUntilItsState) {
    enter("loin", 7);
    const Aplayer& p = *e->players[0];
    EXPECT_FALSE(p.isLocal);
    EXPECT_TRUE(p.ready);
    EXPECT_EQ(p.outfit, 0);
    EXPECT_EQ(p.weapon, 0);
    EXPECT_EQ(p.team, 0);
    EXPECT_FLOAT_EQ(p.angles[1], -43.0f);
    EXPECT_FLOAT_EQ(p.bodyModel.headPitch, 49.2f);
    EXPECT_EQ(p.referencePose[0], 15);
    EXPECT_EQ(p.referencePose[3], 18);
    EXPECT_STREQ(p.name, "loin");
    EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{"loin entre dans le jeu"});
}

TEST_F(playerJoin, localJoinerWearsTheOperatorOutfitAndDiesOnJoiningADuel) {
    e->operatorMode = true;
    e->modeDuel = true;
    e->isHost = true;
    // Another player goes first so that the local record lands at index 1, which the fixture's
    // starting localIndex of 0 could not match by chance.
    enter("avant", 5);
    enter("moi", 1);
    const Aplayer& me = *e->players[1];
    EXPECT_TRUE(me.isLocal);
    EXPECT_EQ(e->localIndex, 1);
    EXPECT_EQ(me.outfit, 15);
    EXPECT_EQ(e->screenState.load(), 51);  // the host's own record, no web request in LAN mode
    EXPECT_TRUE(me.dead);
    EXPECT_FLOAT_EQ(e->respawnDelay, 5.0f);
    EXPECT_EQ(e->roundPhase, -2);
}

TEST_F(playerJoin, leavingBeforeTheLocalPlayerKeepsTheLocalIndexOnItsRecord) {
    enter("a", 5);
    enter("moi", 1);
    enter("b", 6);
    // The colour of the leaving line follows the team: a stays in team 0 and gives green, b in
    // team 1 gives red.
    e->players[2]->team = 1;
    e->mainChatBox->clear();
    EXPECT_TRUE(leave("a", 5));
    // The records were a, moi, b with localIndex 1; with a gone, moi moves down to 0 and the index
    // must follow. b sits after it, so its leaving moves nothing.
    EXPECT_EQ(e->localIndex, 0);
    EXPECT_TRUE(e->localPlayer()->isLocal);
    EXPECT_TRUE(leave("b", 6));
    EXPECT_FALSE(leave("inconnu", 77));  // nobody had that id: the count stays
    EXPECT_EQ(e->playerCount.load(), 1);
    EXPECT_EQ(texts(e->mainChatBox), (std::vector<std::string>{"a quitte le jeu", "b quitte le jeu"}));
    EXPECT_EQ(colours(e->mainChatBox), (std::vector<int>{CCHAT_GREEN, CCHAT_RED}));
}

TEST_F(playerJoin, playerArrayHoldsExactlyItsPlayersAfterEveryChange) {
    for (uint32_t id = 1; id <= 5; ++id) {
        enter("p", id);
        EXPECT_EQ(e->players.capacity(), e->players.size()) << "after " << id << " entered";
    }
    // The order takes a middle, first, last and again first record: 1 2 3 4 5, then 1 2 4 5, 2 4
    // 5, 2 4, and 4 alone.
    for (uint32_t id : {3u, 1u, 5u, 2u}) {
        EXPECT_TRUE(leave("p", id));
        EXPECT_EQ(e->players.capacity(), e->players.size()) << "after " << id << " left";
    }
    EXPECT_TRUE(leave("p", 4));
    EXPECT_EQ(e->players.capacity(), 0u) << "the last one leaving frees the array";
}

TEST_F(playerJoin, leavingPlayerTakesItsQueuesWithIt) {
    enter("moi", 1);
    enter("loin", 7);
    e->remoteQueues[e->players[1]].snapshots.push_back(playerSnapshot_t{});
    EXPECT_TRUE(leave("loin", 7));
    EXPECT_EQ(e->remoteQueues.count(nullptr), 0u);
    // Queues are keyed by record pointer, so a key other than the remaining player's would belong
    // to a deleted record.
    for (const auto& [record, queues] : e->remoteQueues) EXPECT_EQ(record, e->players[0]);
}
