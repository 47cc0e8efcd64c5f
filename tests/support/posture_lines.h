// posture_lines.h - where the local player stands, runs, jumps, crouches and climbs, from the program's
// "move <posture> x y z top" lines (one each time the posture changes: stand, run, air, crouch or
// ladder, the place then, and the highest z of the posture before), and the movement keys' outcomes
// checked on them. Builds on game_driver.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game_driver.h"

namespace postureLines {

using namespace gameDriver;

struct place_t {
    std::string posture;  // "spawn" for a spawn line
    double x = 0, y = 0, z = 0, top = 0;
    bool ok = false;
};

inline place_t parseMoveLine(const std::string& log, size_t at) {
    place_t p;
    char name[16] = {};
    p.ok = std::sscanf(log.c_str() + at, "move %15s %lf %lf %lf %lf", name, &p.x, &p.y, &p.z, &p.top) == 5;
    p.posture = name;
    return p;
}

// The first "move" line of `posture` (any posture when empty) that starts at or after offset `from`.
inline place_t postureAfter(const std::string& log, size_t from, const std::string& posture = "") {
    const std::string key = "\nmove " + posture;
    for (size_t at = log.find(key, from ? from - 1 : 0); at != std::string::npos; at = log.find(key, at + 1)) {
        const place_t p = parseMoveLine(log, at + 1);
        if (p.ok && (posture.empty() || p.posture == posture)) return p;
    }
    return {};
}
inline place_t waitPosture(game_t& g, size_t from, const std::string& posture, int timeoutMs = 30000) {
    place_t p;
    g.waitFor([&] { return (p = postureAfter(g.log(), from, posture)).ok; }, timeoutMs);
    return p;
}

// Where the player is now: its last posture line, or its spawn when that came later.
inline place_t currentPlace(const std::string& log) {
    const size_t move = log.rfind("\nmove "), spawn = log.rfind("\nspawn ");
    if (move != std::string::npos && (spawn == std::string::npos || move > spawn)) return parseMoveLine(log, move + 1);
    const spawn_t s = lastSpawn(log);
    place_t p;
    p.posture = "spawn", p.x = s.x, p.y = s.y, p.z = s.z, p.top = s.z, p.ok = s.ok;
    return p;
}

inline double across(const place_t& a, const place_t& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The first line after `from` that shows the player standing again (on the ground, not moving).
inline place_t waitStanding(game_t& g, size_t from) { return waitPosture(g, from, "stand"); }

// Holding `there` for `seconds` carries the player at least `least` units away; holding `back` as long
// walks it back, most of the way (other players standing at the start may stop it short or turn it
// aside). A wall in the way out: the same walks the other way round. Returns the way out (its end less
// its start), for a caller that compares two walks' directions; 0,0 when no walk went out.
struct way_t {
    double dx = 0, dy = 0;
};
struct walk_t {
    place_t start, out, home;
    double away = 0, returned = 0;
    way_t way, again;
};
inline walk_t walkThereAndBack(game_t& g, int there, int back, double seconds) {
    walk_t w;
    w.start = currentPlace(g.log());
    size_t from = g.log().size();
    hold(g, there, seconds);
    w.out = waitStanding(g, from);
    from = g.log().size();
    hold(g, back, seconds);
    w.home = waitStanding(g, from);
    w.way = {w.out.x - w.start.x, w.out.y - w.start.y};
    w.again = {w.home.x - w.out.x, w.home.y - w.out.y};
    w.away = std::hypot(w.way.dx, w.way.dy), w.returned = std::hypot(w.again.dx, w.again.dy);
    return w;
}
inline way_t expectWalkThereAndBack(game_t& g, int there, int back, double seconds, double least) {
    walk_t w = walkThereAndBack(g, there, back, seconds);
    if (w.away < least) std::swap(there, back), w = walkThereAndBack(g, there, back, seconds);
    if (!w.start.ok || !w.out.ok || !w.home.ok) {
        ADD_FAILURE() << g.name << ": no standing line after a walk\n" << g.log();
        return {};
    }
    const std::string where = " from " + std::to_string(w.start.x) + "," + std::to_string(w.start.y) + " to " +
                              std::to_string(w.out.x) + "," + std::to_string(w.out.y) + " and back to " +
                              std::to_string(w.home.x) + "," + std::to_string(w.home.y);
    EXPECT_GE(w.away, least) << g.name << " keys " << there << " and " << back << where;
    // The others may stand where it started: it comes back to them at least.
    EXPECT_GE(w.returned, std::min(w.away * 0.5, w.away - 40)) << g.name << " key " << back << where;
    // Its heading is not checked: the others standing near may turn a walk aside, and on a slow frame
    // (the sanitizer builds) they stand nearer.
    return w.way;
}

// The jump key, pressed until the player leaves the ground: it rises by `least` units at least (a
// jump tops out 44 above its start) and lands where it took off, as high as it stood.
inline void expectJumpInPlace(game_t& g, double least = 25) {
    const place_t start = currentPlace(g.log());
    place_t air, landed;
    // A frame longer than the whole jump lands it at once: such a jump is tried again.
    for (int attempt = 0; attempt < 3 && !(landed.ok && landed.top >= start.z + least); ++attempt) {
        const size_t from = g.log().size();
        EXPECT_TRUE(g.waitFor([&] {
            tap(g, KEY_JUMP);
            return g.waitFor([&] { return (air = postureAfter(g.log(), from, "air")).ok; }, 3000);
        })) << g.name << ": the jump key did not lift the player\n" << g.log().substr(from);
        landed = waitStanding(g, from);
    }
    ASSERT_TRUE(air.ok && landed.ok) << g.log();
    EXPECT_GE(landed.top, start.z + least) << g.name << ": rose from " << start.z << " to " << landed.top;
    EXPECT_LT(across(air, landed), 5) << g.name << ": took off at " << air.x << "," << air.y << ", landed at "
                                      << landed.x << "," << landed.y;
    EXPECT_NEAR(landed.z, start.z, 2) << g.name;
}

// The crouch key held lowers the player by `least` units at least; released, it stands as high as before.
inline void expectCrouchLowers(game_t& g, double least = 8) {
    const place_t start = currentPlace(g.log());
    const size_t from = g.log().size();
    const std::string key = xdotoolKey(KEY_CROUCH);
    runCommand("xdotool windowfocus --sync " + g.window);
    runCommand("xdotool keydown " + key);
    const place_t crouched = waitPosture(g, from, "crouch");
    runCommand("xdotool keyup " + key);
    const place_t stood = waitStanding(g, from);
    ASSERT_TRUE(crouched.ok && stood.ok) << g.name << ": no crouch and stand lines\n" << g.log().substr(from);
    EXPECT_LE(crouched.z, start.z - least) << g.name << ": stood at " << start.z;
    EXPECT_NEAR(stood.z, start.z, 2) << g.name;
}

}  // namespace postureLines
