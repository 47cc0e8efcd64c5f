// lan_trio.h - three programs on 127.0.0.1 in one LAN game, made through the real menus: "bob" hosts
// (the map and the mode chosen on the create screen), "bid" and then "bil" type the address, find the
// session and join; all three start playing. Then the in-game steps every map's test shares, each
// checked by what it does: the program's lines, or its window's pixels.
#pragma once

#include <dirent.h>
#include <sys/wait.h>

#include <cmath>
#include <memory>
#include <string>

#include "game_driver.h"
#include "loopback_port.h"
#include "netgame/loopback_game.h"
#include "posture_lines.h"
#include "private_display.h"
#include "view_outcomes.h"

namespace lanTrio {

using namespace menuDriver;
using namespace gameDriver;

// Each test: an X server of its own, and a session port of its own so that no other test's game answers.
class PlayedLanGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        ::setenv("BV_SESSION_PORT", std::to_string(freeUdpPort()).c_str(), 1);
    }
    privateDisplay x;
};

// The explosives' preferred level is the grenade's (the second): the seventh category key takes it.
const std::string GRENADE_FIRST = "[armes]\n3,3,3,3,3,3,1\n";

constexpr int MAP_ROW_X = 25 + 60, MAP_ROW_Y = 370 - 10;  // the map list's first row; the next 30 below

struct trio_t {
    std::unique_ptr<game_t> host, first, second;
    game_t* all[3] = {};
    // Each program's cerr.txt is kept beside the screenshots.
    ~trio_t() {
        for (game_t* g : {host.get(), first.get(), second.get()})
            if (g) writeBytes(artefactDir() + "/" + g->name + "-cerr.txt", g->log());
    }
};

// The row of a map in the create screen's list: the map folder's .wad files in the file system's order,
// which the list keeps.
inline int mapRowOf(game_t& g, const std::string& map) {
    int row = 0;
    DIR* d = ::opendir(g.dir.file("data/map").c_str());
    if (!d) return -1;
    int found = -1;
    while (dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name.size() <= 4 || name.substr(name.size() - 4) != ".wad") continue;
        if (name == map + ".wad") found = row;
        ++row;
    }
    ::closedir(d);
    return found;
}

// From the LAN screen: the create screen, the map row, the mode picture clicked `modeClicks` times
// (free-for-all first, then team, then capture the flag), the launch, the map loaded.
constexpr int FRIENDLY_X = 520, FRIENDLY_Y = 450;  // optFriendly's box, checked: team hits do nothing

inline void hostGame(game_t& host, const std::string& map, int modeClicks, bool teamHits) {
    const int mapRow = mapRowOf(host, map);
    ASSERT_GE(mapRow, 0) << map;
    enterLan(host, {KEY_B, KEY_O, KEY_B});
    host.clickButton(LAN_CREATE_X, LAN_CREATE_Y);
    ASSERT_TRUE(host.waitLine("screen 151")) << host.log();
    host.click(MAP_ROW_X, MAP_ROW_Y + 30 * mapRow);
    for (int i = 0; i < modeClicks; ++i) host.clickButton(MODE_X, MODE_Y, 176);
    if (teamHits) host.clickButton(FRIENDLY_X, FRIENDLY_Y, 32, 32);
    host.screenshot("create");
    host.clickButton(START_X, START_Y);
    ASSERT_TRUE(host.waitLine("screen 51")) << host.log();
    EXPECT_TRUE(host.logHas("map " + map + " loaded")) << host.log();
    ASSERT_TRUE(host.waitLine("status MAP : " + map + "*attente joueurs ...*joueurs : 1")) << host.log();
}

inline void join(game_t& joiner, std::initializer_list<int> pseudo, const std::string& map) {
    enterLan(joiner, pseudo);
    if (::testing::Test::HasFatalFailure()) return;
    searchAndClick(joiner);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(joiner.waitLine("screen 64")) << joiner.log();
    EXPECT_TRUE(joiner.logHas("map " + map + " loaded")) << joiner.log();
}

// The three in one game, playing (menus off, each spawned once).
inline void startTrio(trio_t& t, const std::string& map, int modeClicks, bool teamHits = false) {
    t.host = std::make_unique<game_t>("bob-" + map, 0, 0, "", GRENADE_FIRST);
    ASSERT_TRUE(t.host->ok) << "no host window";
    hostGame(*t.host, map, modeClicks, teamHits);
    if (::testing::Test::HasFatalFailure()) return;
    t.first = std::make_unique<game_t>("bid-" + map, WIDTH, 0, "", GRENADE_FIRST);
    ASSERT_TRUE(t.first->ok) << "no window";
    join(*t.first, {KEY_B, KEY_I, KEY_D}, map);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.host->waitLine("status MAP : " + map + "*attente joueurs ...*joueurs : 2")) << t.host->log();
    t.second = std::make_unique<game_t>("bil-" + map, WIDTH / 2, HEIGHT + 40, "", GRENADE_FIRST);
    ASSERT_TRUE(t.second->ok) << "no window";
    join(*t.second, {KEY_B, KEY_I, KEY_L}, map);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.host->waitLine("status MAP : " + map + "*attente joueurs ...*joueurs : 3")) << t.host->log();
    t.all[0] = t.host.get(), t.all[1] = t.first.get(), t.all[2] = t.second.get();
    // Each start button clicked until its game starts (a click in the screen's first frames is missed).
    for (game_t* g : t.all) {
        ASSERT_TRUE(g->waitFor([&] {
            if (g->logHas("menus off")) return true;
            g->clickButton(START_X, START_Y);
            return g->waitFor([&] { return g->logHas("menus off"); }, 3000);
        })) << g->log();
        ASSERT_TRUE(waitSpawn(*g, 0).ok) << g->log();
    }
}

inline std::string nameOf(const game_t& g) { return g.name.substr(0, g.name.find('-')); }

// A player in the way steps off it: the key held a second (a strafe, or a walk), and its place then, from
// the line the program writes when it stands still again (none when a wall kept it where it was).
// Where a player stands now, with the view of its last spawn: a player that only stepped aside since has
// not turned.
inline spawn_t standingAt(game_t& g) {
    const std::string log = g.log();
    spawn_t s = lastSpawn(log);
    const postureLines::place_t p = postureLines::currentPlace(log);
    if (s.ok && p.ok) s.x = p.x, s.y = p.y, s.z = p.z;
    return s;
}

inline spawn_t stepAside(game_t& g, const spawn_t& was, int key) {
    const size_t mark = g.log().size();
    hold(g, key, 1.0);
    const postureLines::place_t p = postureLines::waitPosture(g, mark, "stand", 5000);
    if (!p.ok) return was;
    spawn_t s = was;
    s.x = p.x, s.y = p.y, s.z = p.z;
    return s;
}

// `shooter` kills `target`: the shooter stands where it spawned last and has not turned since, the
// target stands where it spawned last. A third player in the way steps aside first (on a line of spawn
// points two programs that draw as many spawns draw the same ones); until the shot is clear the target
// (or, in turn with it, the third player and the shooter) spawns again. The kill shows in every feed, and
// the target spawns again.
inline void killAndRespawn(trio_t& t, const std::string& map, game_t& shooter, game_t& target) {
    spawn_t from = standingAt(shooter);
    spawn_t at = standingAt(target);
    ASSERT_TRUE(from.ok && at.ok);
    std::string blocker;
    game_t* third = nullptr;
    for (game_t* g : t.all)
        if (g && g != &shooter && g != &target) third = g;
    spawn_t thirdAt = third ? standingAt(*third) : spawn_t{};
    static const int asideKeys[] = {KEY_LEFT, KEY_FORWARD, KEY_RIGHT, KEY_BACK};
    int steps = 0;
    for (int i = 0;; ++i) {
        std::vector<spawn_t> others;
        if (third) others.push_back(thirdAt);
        blocker = shotBlocker(map, from, at, others);
        if (blocker.empty() || i == 20) break;
        if (blocker == "another player in the way" && steps < 4) {
            thirdAt = stepAside(*third, thirdAt, asideKeys[steps++]);
            ASSERT_TRUE(thirdAt.ok) << third->log();
            continue;
        }
        // The third player, the target and the shooter take turns while the third is in the way: on a
        // line of spawn points the third may keep landing between the two, and two programs that draw
        // as many spawns draw the same ones. The shooter's new spawn line gives its view again.
        if (blocker == "another player in the way" && i % 3 == 0) {
            thirdAt = spawnAgain(*third);
            ASSERT_TRUE(thirdAt.ok) << third->log();
        } else if (blocker == "another player in the way" && i % 3 == 2) {
            from = spawnAgain(shooter);
            ASSERT_TRUE(from.ok) << shooter.log();
        } else {
            at = spawnAgain(target);
            ASSERT_TRUE(at.ok) << target.log();
        }
    }
    ASSERT_EQ(blocker, "") << "from " << from.x << "," << from.y << " at " << at.x << "," << at.y;
    const size_t before = target.log().size();
    const std::string kill = "feed " + nameOf(shooter) + " a tu\xe9 " + nameOf(target);
    const bool killed = shootUntil(shooter, from, at, [&] { return target.log().find(kill, before) != std::string::npos; });
    shooter.screenshot("shooting");
    ASSERT_TRUE(killed) << "from " << from.x << "," << from.y << " yaw " << from.yaw << " at " << at.x << "," << at.y
                        << "\n" << target.log().substr(before);
    for (game_t* g : t.all)
        if (g) {
            EXPECT_TRUE(g->waitFor([&] { return g->log().find(kill, 0) != std::string::npos; })) << g->log();
        }
    EXPECT_TRUE(respawnByFire(target, before).ok) << target.log().substr(before);
}

// Each of the three kills the next and is killed by the one before: bob kills bid, who comes back and
// kills bil, who comes back and kills bob. Each shooter has just spawned, so its view is the one its
// spawn line gives; each target has not moved since it spawned.
inline void killInTurn(trio_t& t, const std::string& map) {
    for (int i = 0; i < 3 && !::testing::Test::HasFatalFailure(); ++i) killAndRespawn(t, map, *t.all[i], *t.all[(i + 1) % 3]);
}

// A category key pressed until a new "feed <weapon>" line shows the weapon it took (the keys are not
// read while a shot, a throw or a reload runs).
inline bool takeCategory(game_t& g, int key, const std::string& weapon = "") {
    const size_t from = g.log().size() > 0 ? g.log().size() - 1 : 0;  // the line's own newline is before
    const auto shown = [&] {
        const std::string log = g.log();
        return weapon.empty() ? log.find("\nfeed ", from) != std::string::npos
                              : log.find("\nfeed " + weapon + "\n", from) != std::string::npos;
    };
    return g.waitFor([&] {
        tap(g, key);
        return g.waitFor(shown, 3000);
    });
}

// The turn (degrees from its spawn's yaw) a player walks off by before its round of the controls and
// its throw: the first ahead, the second back, the third to a side, away from the other two.
inline double offHeading(const game_t& g) {
    const std::string name = nameOf(g);
    return name == "bid" ? 180 : name == "bil" ? 90 : 0;
}

// The three share a spawn: a player walks off its own way, and turns back to its spawn's yaw.
inline void walkOff(game_t& g) {
    const double off = offHeading(g);
    EXPECT_TRUE(turnDegrees(g, off)) << g.name;
    hold(g, KEY_FORWARD, 0.6);
    EXPECT_TRUE(turnDegrees(g, -off)) << g.name;
}

// A player's round of the controls, each checked by its outcome, away from the others (who would stop a
// walk back): walks forward and back and strafes left and right (each walk ends that far away, across
// the forward one for the strafe, and the walk back heads home), jumps in place, crouches, runs and
// jumps, walks crouched, changes weapon by the category keys (the feed names each).
inline void moveAndChangeWeapons(game_t& g) {
    walkOff(g);
    postureLines::expectWalkThereAndBack(g, KEY_FORWARD, KEY_BACK, 0.5, 35);
    postureLines::expectWalkThereAndBack(g, KEY_LEFT, KEY_RIGHT, 0.4, 25);
    postureLines::expectJumpInPlace(g);
    postureLines::expectCrouchLowers(g);
    holdTwo(g, KEY_FORWARD, KEY_JUMP, 0.3);
    holdTwo(g, KEY_CROUCH, KEY_FORWARD, 0.6);
    const size_t before = g.log().size();
    EXPECT_TRUE(takeCategory(g, KEY_2)) << g.log().substr(before);
    EXPECT_TRUE(takeCategory(g, KEY_1)) << g.log().substr(before);
}

// The player takes the grenade and throws it its own way (its count on the head-up display drops),
// after walking off further: no grenade should pass near another player (which sets it off at once, by
// its thrower) or burst among them. The blast may still hurt or kill: the throws come after the other
// steps that need the players alive.
inline void throwGrenade(game_t& g) {
    const size_t before = g.log().size();
    const double off = offHeading(g);
    EXPECT_TRUE(turnDegrees(g, off)) << g.name;
    hold(g, KEY_FORWARD, 1.0);
    EXPECT_TRUE(takeCategory(g, KEY_EXPLOSIVES, "grenade")) << g.log().substr(before);
    turnDegrees(g, 0, -3);
    viewOutcomes::expectThrowTakesOneFromTheCount(g);
    EXPECT_TRUE(turnDegrees(g, -off)) << g.name;
    EXPECT_TRUE(takeCategory(g, KEY_1)) << g.log().substr(before);
}

// `from` says a line with accents in the game's chat; the others show it.
inline void chatAccented(trio_t& t, game_t& from) {
    chat(from, {KEY_E_ACUTE, KEY_T, KEY_E_ACUTE, KEY_A_GRAVE});
    const std::string line = "chat " + nameOf(from) + ": \xe9t\xe9\xe0";
    for (game_t* g : t.all)
        if (g && g != &from) {
            EXPECT_TRUE(g->waitLine(line)) << g->log();
        }
}

// The radio menu opens in the centre box, and its first call reaches `teamMate`.
inline void radioCall(game_t& g, game_t* teamMate) {
    const size_t before = teamMate ? teamMate->log().size() : 0;
    tap(g, KEY_0);
    EXPECT_TRUE(g.waitLine("centre 1: Suivez moi | 2: Bougez")) << g.log();
    g.screenshot("radio");
    tap(g, KEY_1);
    if (teamMate) {
        EXPECT_TRUE(teamMate->waitFor([&] {
            return teamMate->log().find("chat " + nameOf(g) + " parle a son equipe", before) != std::string::npos;
        })) << teamMate->log();
    }
}

// The scoreboard shown by its key (a picture of it).
inline void scoreboard(game_t& g) { viewOutcomes::expectScoreboardShown(g); }

// From the LAN screen by its back button to the home screen, whose quit button ends the program with
// status 0.
inline void quitFromLanScreen(game_t& g) {
    g.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(g.waitFor([&] { return g.log().rfind("screen 1100") > g.log().rfind("screen 990"); })) << g.log();
    g.clickButton(BACK_X, BACK_Y);
    ASSERT_TRUE(g.program->waitForExit(60000)) << g.log();
    ASSERT_TRUE(WIFEXITED(g.program->status)) << g.program->status;
    EXPECT_EQ(WEXITSTATUS(g.program->status), 0) << g.log();
}

// Out of the game by Escape and the screens' back buttons to the home screen, whose quit button ends
// the program with status 0.
inline void quitByMenus(game_t& g) {
    // Escape, then the game's back button, until the LAN screen shows: on a slow frame a short press
    // and its release can both come before the frame that would see it (then the click is a shot).
    const auto onLan = [&] { return g.log().rfind("screen 990") > g.log().rfind("menus off"); };
    ASSERT_TRUE(g.waitFor([&] {
        escape(g);
        g.clickButton(BACK_X, BACK_Y);
        return g.waitFor(onLan, 5000);
    })) << g.log();
    quitFromLanScreen(g);
}

inline void expectCleanLog(game_t& g) {
    const std::vector<std::string> odd = unexpectedLines(g.log());
    EXPECT_TRUE(odd.empty()) << g.name << ":\n" << joinLines(odd);
}

}  // namespace lanTrio
