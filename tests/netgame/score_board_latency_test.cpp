// score_board_latency_test.cpp - the scoreboard's round-trip column asks the session: a hosted game and a
// joiner on loopback, the board drawn against the draw recorder.
#include <cstdio>
#include <string>

#include "core/player_lookup.h"
#include "core/teams.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/font_files.h"
#include "graphics/score_board.h"
#include "loopback_game.h"

TEST(scoreBoardLatency, eachRowShowsThePlayersRoundTripAndTheLocalPlayerZero) {
    loopbackGame_t host, joiner;
    const uint16_t port = hostOnFreePort(host);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(findAndJoin(joiner, port));
    ASSERT_TRUE(waitUntil([&] { return host.players() == 2; }));
    const uint32_t joinerId = joiner.locked([](Engine& e) { return e.localDpnid; });

    drawRecorder_t rec;
    setDrawRecorder(&rec);
    font_t font(fontFile("arialbd.ttf").c_str());
    scoreBoard_t board(&host.peer, &font);
    // The round trip moves as the session measures it: compare with readings on both sides of a draw.
    bool matched = false;
    for (int attempt = 0; attempt < 50 && !matched; ++attempt) {
        sessionConnectionInfo_t before, after;
        before.size = after.size = sizeof before;
        ASSERT_EQ(host.peer.GetConnectionInfo(joinerId, &before, 0), SESSION_OK);
        rec.calls.clear();
        host.locked([&](Engine& e) {
            for (Aplayer* p : e.players) p->team = p->dpnid == joinerId ? TEAM_TERRO : TEAM_GIGN;
            board.draw(800, 600, e.players, 0, 0, false, false, false, 2, 0, 0, false, false, false, false);
            return 0;
        });
        ASSERT_EQ(host.peer.GetConnectionInfo(joinerId, &after, 0), SESSION_OK);
        if (before.roundTripLatencyMs != after.roundTripLatencyMs) continue;
        std::vector<std::string> local, remote;
        for (const drawCall_t& c : rec.texts()) {
            if (c.x[0] == 322) local.push_back(c.str);
            if (c.x[0] == 722) remote.push_back(c.str);
        }
        EXPECT_EQ(local, std::vector<std::string>{"0"});
        EXPECT_EQ(remote, std::vector<std::string>{std::to_string(before.roundTripLatencyMs)});
        matched = true;
    }
    EXPECT_TRUE(matched);
    setDrawRecorder(nullptr);
}
