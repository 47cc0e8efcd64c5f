// flag_run.h - capture the flag on bv_ctf walked through X: a player goes from its spawn to the other
// team's flag, takes it, carries it home and scores. The program tells where a player is only in its
// spawn line, so the walk steers by the map's walls: each leg holds a heading into a corner, or along
// walls that lead to one, a good while longer than the way takes, and the next leg starts from that
// corner's known point.
#pragma once

#include <cmath>
#include <string>

#include "lan_trio.h"

namespace flagRun {

using namespace lanTrio;

// bv_ctf, walked by a GIGN player (the west team). Walls: the west base x -1280..-384, y -384..384, its
// door to the middle at y 236..364; the middle's zigzag: a corridor along y 236..364, a passage x -64..64
// down to a corridor along y -364..-236, the east door at y -364..-236; the east base x 384..1280, its
// flag on a crate x 904..1096, y -96..96, 32 high, beside a pool walled 24 high, x 684..1016,
// y -316..-84. A standing player is a box 34 wide centred 30.1 above the floor; crouched, 19.1.
constexpr double HALF = 17.1;  // from a wall to the centre of a player against it
struct point_t {
    double x, y;
};
constexpr point_t OWN_NORTH_WALL{-480, 400};          // aimed at: the north wall short of its door
constexpr point_t FAR_SE{1280 - HALF, -384 + HALF};   // the enemy base's far corner
constexpr point_t BY_CRATE{1016 + HALF, -96 - HALF};  // between the pool's wall and the flag's crate
constexpr point_t AIM_BY_CRATE{1020, -90};            // aimed at: just past that corner
constexpr point_t FLAG{1000, 0};                      // the TERRO flag, on the crate
constexpr point_t OWN_NW{-1280 + HALF, 384 - HALF};   // the home base's far corner
constexpr point_t CAPTURE{-1000, 250};                // the GIGN capture point

// A run with a pistol, units a second; a crouched one at three quarters of it.
constexpr double RUN = 200;

inline double headingFrom(point_t a, point_t b) { return std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI; }
inline double distance(point_t a, point_t b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A GIGN player fresh from its spawn, walked by headings.
class walker_t {
public:
    walker_t(game_t& g, const spawn_t& s) : g(g), yaw(s.yaw), spawn{s.x, s.y} {}

    // Along `heading` (degrees from the map's x axis) for `seconds`, inside a hold of `first` (crouch,
    // jump) when given: forward, or backward with the view turned the other way, whichever turns it
    // less (fewer pointer steps, less time).
    bool walk(double heading, double seconds, int first = 0) {
        const double ahead = angleBetween(yaw, walkYaw(heading)), behind = angleBetween(yaw, walkYaw(heading + 180));
        const bool back = std::fabs(behind) < std::fabs(ahead);
        const int pixels = int(std::lround((back ? behind : ahead) / YAW_PER_PIXEL));
        if (pixels != 0 && !turnPixels(g, pixels, 0)) return false;
        yaw += pixels * YAW_PER_PIXEL;
        g.hold(back ? KEY_BACK : KEY_FORWARD, seconds, first);
        return true;
    }

    // From the spawn to the enemy flag, which a crouched player passes over: standing on its crate the
    // player is 30.1 units from it, one tenth too far to take it. The times are a pistol's run's and
    // some: the walls stop a walk held on.
    bool toTheFlag() {
        // Against the north wall, then along it into the corner beside the door.
        return walk(headingFrom(spawn, OWN_NORTH_WALL), distance(spawn, OWN_NORTH_WALL) / RUN * 1.25 + 1.5) &&
               // South-east from there, along the walls: out of the door, through the zigzag, into the
               // enemy base and along its south wall to its far corner (14.2 s).
               walk(-35, 17.5) &&
               // Into the corner of the pool's wall and the crate (1.8 s).
               walk(headingFrom(FAR_SE, AIM_BY_CRATE), 3.0) &&
               // A jump onto the crate with forward pressed at its height, then crouched over the flag.
               walk(headingFrom(BY_CRATE, FLAG), 0.45, KEY_JUMP) && walk(headingFrom(BY_CRATE, FLAG), 1.2, KEY_CROUCH);
    }
    // From wherever the flag was taken back to the GIGN capture point, crouched over it: standing there
    // the player is 30.1 units from it.
    bool toTheBase() {
        // Off the crate to the far corner (4.4 s), along the south wall to the corner beside the door
        // (4.4 s), the zigzag the other way round into the home base and along its north wall to the far
        // corner (14.2 s).
        return walk(-60, 6.2) && walk(185, 6.0) && walk(145, 17.5) &&
               walk(headingFrom(OWN_NW, CAPTURE), distance(OWN_NW, CAPTURE) / (0.75 * RUN) + 0.9, KEY_CROUCH);
    }

    game_t& g;

private:
    double yaw;
    point_t spawn;
};

// What every program's main chat box shows when the GIGN player `runner` takes the TERRO flag, and
// when it scores.
inline std::string takenLines(const game_t& runner) {
    return "chat GIGN " + nameOf(runner) + "\nchat a capture le flag des TERRO\n";
}
inline std::string scoredLines(const game_t& runner) {
    return "chat GIGN " + nameOf(runner) + "\nchat MARQUE pour les GIGN\n";
}

// How a run went: the try that scored (0 when none did), what each try came to, and where the scoring
// try started in each program's log.
struct runResult_t {
    int scoredAt = 0;
    std::string tries;
    size_t from[3] = {};
};

// The GIGN player `runner` takes the TERRO flag and scores with it: the first try from its last spawn
// when `unmoved` (it has neither moved nor turned since), the others from a fresh spawn (its suicide
// key, then fire until it spawns). Its own log shows the take and the score, as the sender's own game
// events come back to it.
inline runResult_t takeAndScore(trio_t& t, game_t& runner, bool unmoved, int tries = 3) {
    runResult_t r;
    for (int i = 1; i <= tries; ++i) {
        for (int k = 0; k < 3; ++k) r.from[k] = t.all[k] ? t.all[k]->log().size() : 0;
        const size_t before = runner.log().size();
        spawn_t s = lastSpawn(runner.log());
        if (i > 1 || !unmoved) {
            tap(runner, KEY_SUICIDE);
            s = respawnByFire(runner, before);
        }
        r.tries += "try " + std::to_string(i) + ": ";
        if (!s.ok || s.x >= 0) {
            r.tries += s.ok ? "a TERRO spawn\n" : "no spawn\n";
            break;
        }
        walker_t w(runner, s);
        const auto shown = [&](const std::string& lines) {
            return runner.waitFor([&] { return runner.log().find(lines, before) != std::string::npos; }, 5000);
        };
        // A walk stops only when the view does not turn (the game never took the pointer back).
        if (!w.toTheFlag()) {
            r.tries += "the view did not turn\n";
            break;
        }
        // Lines that do not show end the try, with a picture of where the runner stands.
        const auto missed = [&](const std::string& lines, const std::string& what, const std::string& picture) {
            if (shown(lines)) return false;
            r.tries += what + "\n";
            runner.screenshot(picture + "-" + std::to_string(i));
            return true;
        };
        if (missed(takenLines(runner), "not taken", "flag-missed")) continue;
        if (!w.toTheBase()) {
            r.tries += "taken; the view did not turn\n";
            break;
        }
        if (missed(scoredLines(runner), "taken, not scored", "base-missed")) continue;
        r.tries += "scored\n";
        r.scoredAt = i;
        break;
    }
    return r;
}

}  // namespace flagRun
