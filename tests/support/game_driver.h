// game_driver.h - a player's hands in a running game: the movement keys held, the view turned by pointer
// moves, shots and throws, chat typed on the AZERTY keys, and the lines the program writes about itself
// (each spawn's place and view, the kill feed) read back to aim and to know what happened.
// Builds on menu_driver.h: one game_t per program.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "map_boxes.h"
#include "menu_driver.h"

namespace gameDriver {

using menuDriver::game_t;

// X keycodes of Xvfb's US keymap for the default bindings, which the program reads as AZERTY keys.
enum : int {
    KEY_1 = 10, KEY_2 = 11, KEY_7 = 16, KEY_0 = 19,
    KEY_FORWARD = 25,   // Z (US W)
    KEY_RELOAD = 27,    // R
    KEY_TEAM_CHAT = 28, // T
    KEY_CHAT = 36,      // Enter
    KEY_CROUCH = 37,    // left Ctrl
    KEY_LEFT = 38,      // Q (US A)
    KEY_BACK = 39,      // S
    KEY_RIGHT = 40,     // D
    KEY_SUICIDE = 45,   // K
    KEY_L = 46,
    KEY_JUMP = 65,      // Space
    KEY_SCOREBOARD = 68,  // F2
    KEY_NEXT_WEAPON = 112,  // Page Up
    KEY_PREVIOUS_WEAPON = 117,  // Page Down
};
// The top row's digit keys type these without Shift on AZERTY.
constexpr int KEY_E_ACUTE = KEY_2;  // é
constexpr int KEY_A_GRAVE = KEY_0;  // à
// The weapon categories are the top row's 1 to 7; explosives are the seventh.
constexpr int KEY_EXPLOSIVES = KEY_7;

// Degrees of yaw per pointer pixel at the default sensitivity [mouse] 120; pitch turns at 1/1.6 of it,
// in the view's own pitch units (three degrees each), clamped to +-25 of them.
constexpr double YAW_PER_PIXEL = 0.12, PITCH_PER_PIXEL = 0.12 / 1.6, PITCH_LIMIT = 25;

// A key held for a while: an input of its own length, not a wait.
inline void hold(game_t& g, int keycode, double seconds) { g.hold(keycode, seconds); }
// Two keys held together (crouched walk, a run and a jump).
inline void holdTwo(game_t& g, int first, int second, double seconds) { g.hold(second, seconds, first); }
inline void tap(game_t& g, int keycode) { g.keys({keycode}); }
inline void escape(game_t& g) { g.keys({menuDriver::KEY_ESCAPE}); }

// The window's top-left corner on the screen.
inline bool windowOrigin(game_t& g, int& x, int& y) {
    const std::string out = runCommand("xdotool getwindowgeometry --shell " + g.window);
    const size_t ax = out.find("X="), ay = out.find("Y=");
    if (ax == std::string::npos || ay == std::string::npos) return false;
    x = std::atoi(out.c_str() + ax + 2);
    y = std::atoi(out.c_str() + ay + 2);
    return true;
}
inline bool pointerAt(int& x, int& y) {
    const std::string out = runCommand("xdotool getmouselocation --shell");
    const size_t ax = out.find("X="), ay = out.find("Y=");
    if (ax == std::string::npos || ay == std::string::npos) return false;
    x = std::atoi(out.c_str() + ax + 2);
    y = std::atoi(out.c_str() + ay + 2);
    return true;
}

// Turns the view by a pointer move of (dx, dy) pixels from the window's centre, in steps the window
// holds. The game puts the pointer back at the centre each frame once it has read the move: each step
// waits for that. False when the game never took a step back.
inline bool turnPixels(game_t& g, int dx, int dy) {
    int ox = 0, oy = 0;
    if (!windowOrigin(g, ox, oy)) return false;
    const int cx = ox + menuDriver::WIDTH / 2, cy = oy + menuDriver::HEIGHT / 2;
    const auto atCentre = [&] {
        int x = 0, y = 0;
        return pointerAt(x, y) && x == cx && y == cy;
    };
    // The pointer enters the window first: the game warps it back only while it holds the pointer, which
    // a pointer moved in may not give it. A pixel right and a pixel left (no turn in all), each put back,
    // show that it does; else the pointer leaves the windows and comes in again.
    const auto nudged = [&](int dx) {
        runCommand("xdotool mousemove " + std::to_string(cx + dx) + " " + std::to_string(cy));
        return g.waitFor(atCentre, 2000);
    };
    if (!g.waitFor([&] {
            if (nudged(1) && nudged(-1)) return true;
            runCommand("xdotool mousemove 1270 1014");  // below the windows' right end
            return false;
        }, 30000))
        return false;
    constexpr int STEP = 200;
    while (dx != 0 || dy != 0) {
        const int sx = std::max(-STEP, std::min(STEP, dx)), sy = std::max(-STEP, std::min(STEP, dy));
        dx -= sx, dy -= sy;
        runCommand("xdotool mousemove " + std::to_string(cx + sx) + " " + std::to_string(cy + sy));
        if (!g.waitFor(atCentre, 30000)) return false;
    }
    return true;
}
inline bool turnDegrees(game_t& g, double yaw, double pitch = 0) {
    return turnPixels(g, int(std::lround(yaw / YAW_PER_PIXEL)), int(std::lround(pitch / PITCH_PER_PIXEL)));
}
// The view level again: the pitch pushed to its limit, then brought back from it by the limit.
inline bool levelView(game_t& g) {
    const int toLimit = int(std::lround(2.5 * PITCH_LIMIT / PITCH_PER_PIXEL));
    const int back = int(std::lround(PITCH_LIMIT / PITCH_PER_PIXEL));
    return turnPixels(g, 0, toLimit) && turnPixels(g, 0, -back);
}

// One press of the left mouse button over the window's centre (a shot, a throw).
inline void fire(game_t& g) {
    int ox = 0, oy = 0, x = 0, y = 0;
    const int cx = menuDriver::WIDTH / 2, cy = menuDriver::HEIGHT / 2;
    if (windowOrigin(g, ox, oy) && !(pointerAt(x, y) && x == ox + cx && y == oy + cy))
        runCommand("xdotool mousemove " + std::to_string(ox + cx) + " " + std::to_string(oy + cy) + " sleep 0.1");
    runCommand("xdotool mousedown 1 sleep 0.12 mouseup 1 sleep 0.2");
}

// The line of the game's chat typed and sent: Enter, the keys, Enter.
inline void chat(game_t& g, std::initializer_list<int> keycodes) {
    g.keys({KEY_CHAT});
    g.keys(keycodes);
    g.keys({KEY_CHAT});
}

// The place and view of a spawn, from the program's "spawn x y z yaw pitch" line.
struct spawn_t {
    double x = 0, y = 0, z = 0, yaw = 0, pitch = 0;
    bool ok = false;
};
inline spawn_t lastSpawn(const std::string& log, size_t from = 0) {
    spawn_t s;
    const size_t at = log.rfind("\nspawn ");
    if (at == std::string::npos || at + 1 < from) return s;  // the line itself starts at or after from
    s.ok = std::sscanf(log.c_str() + at + 7, "%lf %lf %lf %lf %lf", &s.x, &s.y, &s.z, &s.yaw, &s.pitch) == 5;
    return s;
}
inline int spawnCount(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("\nspawn "); at != std::string::npos; at = log.find("\nspawn ", at + 1)) ++n;
    return n;
}
// Waits for a spawn line after offset `from` of the log.
inline spawn_t waitSpawn(game_t& g, size_t from, int timeoutMs = 60000) {
    spawn_t s;
    g.waitFor([&] { return (s = lastSpawn(g.log(), from)).ok; }, timeoutMs);
    return s;
}

// A dead player comes back by the fire button once its respawn delay is over: the button pressed
// until the spawn line after `from` shows.
inline spawn_t respawnByFire(game_t& g, size_t from, int timeoutMs = 90000) {
    spawn_t s;
    g.waitFor([&] {
        if ((s = lastSpawn(g.log(), from)).ok) return true;
        fire(g);
        return (s = lastSpawn(g.log(), from)).ok;
    }, timeoutMs);
    return s;
}

// The yaw (degrees) that points a shot from a player standing at `from` at the point (tx, ty). The shot
// leaves the eye, which sits 6 units behind the player along the view when the view is level, toward
// the view's aim point 285 ahead and 30 to the left of the player; the yaw turns the other way round
// from the map's angles. Solved by a few rounds of fixed-point iteration (the eye moves with the yaw).
inline double yawToward(const spawn_t& from, double tx, double ty) {
    constexpr double EYE_BEHIND = 6, AIM_AHEAD = 285, AIM_LEFT = 30;
    const double offset = std::atan2(AIM_LEFT, AIM_AHEAD + EYE_BEHIND);
    double p = -(std::atan2(ty - from.y, tx - from.x) + offset);  // radians, the eye taken at the player
    for (int i = 0; i < 4; ++i) {
        const double ex = from.x - EYE_BEHIND * std::cos(p), ey = from.y + EYE_BEHIND * std::sin(p);
        p = -(std::atan2(ty - ey, tx - ex) + offset);
    }
    return p * 180.0 / M_PI;
}
// The yaw (degrees) that walks along `heading` (degrees from the map's x axis toward its y axis): the
// movement heads along the view's yaw less 80 radians, counted from the y axis the other way round.
inline double walkYaw(double heading) { return std::remainder(90 + 80 * 180 / M_PI - heading, 360.0); }
// The yaw (degrees) that walks from `from` toward (x, y).
inline double walkYawToward(const spawn_t& from, double x, double y) {
    return walkYaw(std::atan2(y - from.y, x - from.x) * 180 / M_PI);
}
inline double angleBetween(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Every shot kicks the view by the weapon's spread and recoil, up by a degree or so and sideways at
// random, and the kick stays. So each shot is fired from a level view (the pitch pushed to its limit
// and brought back), and the yaw sweeps a little either side of the aim in case the kicks took it away.
// The shooter stands where it spawned and has not turned since; the target stands where it spawned.
// False when no shot killed.
inline bool shootUntil(game_t& shooter, const spawn_t& me, const spawn_t& target, const std::function<bool()>& killed,
                       int shots = 21) {
    const double yaw = yawToward(me, target.x, target.y);
    if (!turnDegrees(shooter, angleBetween(me.yaw, yaw))) return false;
    // Yaw offsets in turn from the aim, in degrees, as the kicks allow: the aim itself first.
    static const double sweep[] = {0, 0, 1.5, -1.5, 0, 3, -3, 0, 1.5, -1.5, 4.5, -4.5};
    constexpr int SWEEP = sizeof sweep / sizeof sweep[0];
    double at = 0;
    int shotsLeft = 7;  // the smallest magazine of the pistols
    for (int i = 0; i < shots; ++i) {
        if (shotsLeft == 0) {
            tap(shooter, KEY_RELOAD);
            shotsLeft = 7;
            runCommand("sleep 3");  // the reload's own length
        }
        if (!turnDegrees(shooter, sweep[i % SWEEP] - at) || !levelView(shooter)) return false;
        at = sweep[i % SWEEP];
        // A press during the last shot's animation is not a shot: one press per animation.
        runCommand("sleep 0.6");
        fire(shooter);
        --shotsLeft;
        // The kill comes back from the target's machine; the next shot waits for it, or it would go
        // on through the fallen body.
        if (shooter.waitFor(killed, 3000)) return true;
    }
    return shooter.waitFor(killed, 10000);
}

// The map's walls, crates and pillars, read once from its source.
inline const std::vector<mapBoxes::box_t>& solidBoxes(const std::string& map) {
    static std::map<std::string, std::vector<mapBoxes::box_t>> read;
    if (!read.count(map)) read[map] = mapBoxes::readBoxes(std::string(BV_SOURCE_DIR) + "/data/map/" + map + ".map");
    return read[map];
}

// Height of the eye above a player's spawn point, which is where the shot leaves and where the head is.
constexpr double EYE_HEIGHT = 32;

// What keeps a shot from `from` at `to` off the target: nothing (""), the map in between, the two too
// close together, or a third player at the shooter's side, on the line or at the target's side.
inline std::string shotBlocker(const std::string& map, const spawn_t& from, const spawn_t& to,
                               const std::vector<spawn_t>& others) {
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    if (length < 100) return "too close";
    const double a[3] = {from.x, from.y, from.z + EYE_HEIGHT}, b[3] = {to.x, to.y, to.z + EYE_HEIGHT};
    if (!mapBoxes::clearLine(solidBoxes(map), a, b)) return "out of sight";
    for (const spawn_t& o : others) {
        // The other's place along the line from the shooter (0 to length) and its distance from it.
        const double along = ((o.x - from.x) * dx + (o.y - from.y) * dy) / length;
        const double aside = std::fabs((o.x - from.x) * dy - (o.y - from.y) * dx) / length;
        // Beside the shooter, on the way or beside the target. Further behind the target is clear: the
        // shooter waits for each shot's outcome, so no shot goes through a body that has fallen.
        if (along > -60 && along < length + 60 && aside < 60) return "another player in the way";
    }
    return "";
}

// A player goes elsewhere: a suicide, then a respawn by fire; its new place and view.
inline spawn_t spawnAgain(game_t& g) {
    const size_t from = g.log().size();
    tap(g, KEY_SUICIDE);
    return respawnByFire(g, from);
}

// Every line of a program's cerr.txt starts with one of the words the program writes on purpose:
// the screen, status and session traces, the map loads, the text boxes' lines, the spawns, the local
// player's postures, the frame
// count at the end, the sequence-group count of each studio model loaded. Returns the lines that do not (empty when the log is clean).
inline std::vector<std::string> unexpectedLines(const std::string& log) {
    static const std::set<std::string> words = {"screen", "status", "session", "map",    "menus",
                                                "chat",   "centre", "feed",    "spawn",  "weapon",
                                                "outfit", "move",   "frames:", "m_pstudiohdr->numseqgroups"};
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::string word = line.substr(0, line.find(' '));
        if (!words.count(word)) out.push_back(line);
    }
    return out;
}
inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace gameDriver
