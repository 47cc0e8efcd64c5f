// arena_testbed_played_test.cpp - free-for-all on bv_arena and a game on bv_testbed between three
// programs, played through X: each player moves, changes weapon, throws, chats; on bv_arena each also
// kills the next and is killed (every feed shows it) and spawns again; the testbed's host climbs its ladder.
// Every program quits by its menus with status 0 and a cerr.txt of its own lines only.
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
    chatAccented(t, *t.second);
    radioCall(*t.host, nullptr);
    scoreboard(*t.first);
    quitAll(t);
}

// The yaw (degrees) that walks from `from` toward (x, y): the movement heads 6.3 degrees off the yaw,
// the other way round from the map's angles.
double walkYawToward(const spawn_t& from, double x, double y) {
    return -(std::atan2(y - from.y, x - from.x) + 0.1104) * 180.0 / M_PI;
}

// On bv_testbed the ladder stands at x 1100..1164, y 868..900, from the floor to a landing 216 high.
// A player fresh from its spawn walks to the foot of the ladder, then into it, and up (forward held
// with the view level climbs).
void climbLadder(game_t& g) {
    const spawn_t s = lastSpawn(g.log());
    ASSERT_TRUE(s.ok);
    constexpr double footX = 1132, footY = 850, speed = 200;  // a pistol's run, units a second
    ASSERT_TRUE(levelView(g));
    ASSERT_TRUE(turnDegrees(g, angleBetween(s.yaw, walkYawToward(s, footX, footY))));
    hold(g, KEY_FORWARD, std::hypot(footX - s.x, footY - s.y) / speed);
    ASSERT_TRUE(turnDegrees(g, angleBetween(walkYawToward(s, footX, footY), walkYawToward({footX, footY}, footX, 900))));
    hold(g, KEY_FORWARD, 2.5);
    g.screenshot("ladder");
    hold(g, KEY_BACK, 1.0);
}

TEST_F(PlayedLanGame, BvTestbedIsPlayedByThreeAndItsLadderClimbed) {
    trio_t t;
    startTrio(t, "bv_testbed", 0);
    if (HasFatalFailure()) return;
    climbLadder(*t.host);  // where it spawned, not turned since
    for (game_t* g : t.all) moveAndChangeWeapons(*g);
    chatAccented(t, *t.host);
    radioCall(*t.second, nullptr);
    scoreboard(*t.host);
    quitAll(t);
}

}  // namespace
