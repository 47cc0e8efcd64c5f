// score_board_latency_test.cpp - the scoreboard's round-trip column asks the session: a host and a joiner
// on loopback, the board drawn against the draw recorder.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/aplayer.h"
#include "core/teams.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/font_files.h"
#include "graphics/score_board.h"
#include "session_test_peer.h"

namespace {

// Joins two real sessions, then draws a board bound to the host's peer and reads the latency texts
// back from the recorder. The two player records are built by hand; their dpnid ties each to its
// session peer, which is how the board can ask for the right round trip.
TEST(scoreBoardLatency, eachRowShowsThePlayersRoundTripAndTheLocalPlayerZero) {
    const uint16_t port = freeUdpPort();
    testPeer_t host("hote"), joiner("joueur");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(joiner.start(), SESSION_OK);
    ASSERT_EQ(host.host(port), SESSION_OK);
    ASSERT_EQ(joiner.join(port), SESSION_OK);
    ASSERT_TRUE(host.waitPlayers(2));

    drawRecorder_t rec;
    setDrawRecorder(&rec);
    font_t font(fontFile("arialbd.ttf").c_str());
    scoreBoard_t board(&host.peer, &font);
    Aplayer me, them;
    me.dpnid = host.localId;
    std::snprintf(me.name, sizeof me.name, "hote");
    them.dpnid = joiner.localId;
    them.team = TEAM_TERRO;
    std::snprintf(them.name, sizeof them.name, "joueur");
    const std::vector<Aplayer*> players = {&me, &them};

    // The round trip moves as the session measures it: compare with readings on both sides of a draw.
    bool matched = false;
    for (int attempt = 0; attempt < 50 && !matched; ++attempt) {
        sessionConnectionInfo_t before, after;
        // The structure's size is filled in before the call that receives it.
        before.size = after.size = sizeof before;
        ASSERT_EQ(host.peer.GetConnectionInfo(joiner.localId, &before, 0), SESSION_OK);
        // Drops the texts of the previous attempt, which would otherwise be counted again below.
        rec.calls.clear();
        board.draw(800, 600, players, 0, 0, false, false, false, 2, 0, 0, false, false, false, false);
        ASSERT_EQ(host.peer.GetConnectionInfo(joiner.localId, &after, 0), SESSION_OK);
        // If the two readings differ, the board may have shown either value, so this attempt
        // proves nothing and another is made.
        if (before.roundTripLatencyMs != after.roundTripLatencyMs) continue;
        std::vector<std::string> local, remote;
        for (const drawCall_t& c : rec.texts()) {
            // On a board 800 wide the two latency columns start at 322 and 722, half the width
            // apart. Comparing whole vectors also requires exactly one text at each place.
            if (c.x[0] == 322) local.push_back(c.str);
            if (c.x[0] == 722) remote.push_back(c.str);
        }
        EXPECT_EQ(local, std::vector<std::string>{"0"});
        EXPECT_EQ(remote, std::vector<std::string>{std::to_string(before.roundTripLatencyMs)});
        matched = true;
    }
    // Fails the test when all 50 attempts were skipped and nothing was compared.
    EXPECT_TRUE(matched);
    setDrawRecorder(nullptr);
}

}  // namespace
