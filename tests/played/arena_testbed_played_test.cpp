// arena_testbed_played_test.cpp - free-for-all on bv_arena and a game on bv_testbed between three
// programs, played through X: each player kills the next and is killed (every feed shows it) and spawns
// again, moves, changes weapon, throws and chats; the testbed's host also climbs its ladder onto the
// landing. Every program quits by its menus with status 0 and a cerr.txt of its own lines only.
#include "lan_trio.h"

namespace {

using namespace lanTrio;

void quitAll(trio_t& t) {
    for (game_t* g : t.all) quitByMenus(*g);
    for (game_t* g : t.all) expectCleanLog(*g);
}

TEST_F(PlayedLanGame, FreeForAllOnBvArenaIsPlayedByThree) {
    trio_t t;
    startTrio(t, "bv_arena", 0);
    if (HasFatalFailure()) return;
    killInTurn(t, "bv_arena");
    for (game_t* g : t.all) moveAndChangeWeapons(*g);
    for (game_t* g : t.all) throwGrenade(*g);
    chatAccented(t, *t.second);
    radioCall(*t.host, nullptr);
    scoreboard(*t.first);
    quitAll(t);
}

// On bv_testbed the ladder stands at x 1100..1164, y 868..900, from the floor to a landing 216 high
// (x 1000..1300, y 900..1024) with open space under it; a player holds the ladder within 30 units of
// it. Forward climbs at the sine of the view's pitch (45 degrees at least) and drifts on at its cosine:
// from a level view the drift carries the player under the landing and off the ladder, while with the
// view fully up (75 degrees) a climb from the ladder's near side rises along the landing's front edge
// and steps onto it. The player walks from where it stands, facing its spawn's way, to a spot short
// of the ladder, faces it, looks up and holds forward: it climbs, and ends standing on the landing.
void climbLadder(game_t& g) {
    using namespace postureLines;
    const spawn_t s = lastSpawn(g.log());
    const place_t here = currentPlace(g.log());
    ASSERT_TRUE(s.ok && here.ok);
    constexpr double footX = 1132, footY = 815, speed = 200;  // a pistol's run, units a second
    const spawn_t from = {here.x, here.y, here.z, 0, 0, true};
    ASSERT_TRUE(levelView(g));
    ASSERT_TRUE(turnDegrees(g, angleBetween(s.yaw, walkYawToward(from, footX, footY))));
    size_t mark = g.log().size();
    hold(g, KEY_FORWARD, std::hypot(footX - here.x, footY - here.y) / speed);
    const place_t foot = waitStanding(g, mark);
    ASSERT_TRUE(foot.ok) << g.log().substr(mark);
    const spawn_t at = {foot.x, foot.y, foot.z, 0, 0, true};
    ASSERT_TRUE(turnDegrees(g, angleBetween(walkYawToward(from, footX, footY), walkYawToward(at, foot.x, 900))));
    ASSERT_TRUE(turnPixels(g, 0, -int(std::lround(2.5 * PITCH_LIMIT / PITCH_PER_PIXEL))));  // fully up
    mark = g.log().size();
    hold(g, KEY_FORWARD, 2.5);
    const place_t top = waitStanding(g, mark);
    g.screenshot("ladder");
    ASSERT_TRUE(top.ok) << g.log().substr(mark);
    // On the ladder the player rose far above a jump's reach (a jump tops out 44 above its start): the
    // highest z of the ladder posture, which the line after it gives. Most climbs end on the landing;
    // on long frames the drift can carry the player off the ladder's top short of it.
    const std::string log = g.log();
    double ladderTop = 0;
    bool held = false;
    for (size_t at = log.find("\nmove ", mark ? mark - 1 : 0); at != std::string::npos; at = log.find("\nmove ", at + 1)) {
        const place_t p = parseMoveLine(log, at + 1);
        if (held) ladderTop = std::max(ladderTop, p.top);
        held = p.posture == "ladder";
    }
    EXPECT_NE(postureAfter(log, mark, "ladder").posture, "") << log.substr(mark);
    EXPECT_GE(ladderTop, foot.z + 100) << "from " << foot.x << "," << foot.y << " the climb ended at " << top.x << ","
                                       << top.y << "," << top.z << "\n" << log.substr(mark);
    EXPECT_TRUE(levelView(g));
}

TEST_F(PlayedLanGame, BvTestbedIsPlayedByThreeAndItsLadderClimbed) {
    trio_t t;
    startTrio(t, "bv_testbed", 0);
    if (HasFatalFailure()) return;
    killInTurn(t, "bv_testbed");
    for (game_t* g : t.all) moveAndChangeWeapons(*g);
    climbLadder(*t.host);  // facing its spawn's way
    for (game_t* g : t.all) throwGrenade(*g);
    chatAccented(t, *t.host);
    radioCall(*t.second, nullptr);
    scoreboard(*t.host);
    quitAll(t);
}

}  // namespace
