// game_driver.h - a player's hands in a running game: the movement keys held, the view turned by pointer
// moves, shots and throws, chat typed on the AZERTY keys, and the lines the program writes about itself
// (each spawn's place and view, the kill feed) read back to aim and to know what happened.
// Builds on menu_driver.h: one game_t per program.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The yaw (degrees) that points a shot from `from` at `to`: the shot leaves along the view's aim point,
// which sits 285 units ahead and 30 to the left of the player, turned by the yaw the other way round
// from the map's angles.
inline double yawToward(const spawn_t& from, double tx, double ty) {
    const double heading = std::atan2(ty - from.y, tx - from.x);
    const double offset = std::atan2(30.0, 285.0);
    return -(heading + offset) * 180.0 / M_PI;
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

// The shooter, standing where it spawned and not turned since, aims at a player standing where
// that one spawned and fires sweeps across it until `killed` holds. The first sweep is level, at eye
// height, where the head is; the next ones a little lower and higher in turn, in case a pointer step went
// astray. False when no sweep killed.
inline bool shootUntil(game_t& shooter, const spawn_t& me, const spawn_t& target, const std::function<bool()>& killed,
                       int sweeps = 5) {
    const double yaw = yawToward(me, target.x, target.y);
    const double distance = std::hypot(target.x - me.x, target.y - me.y);
    // Half the sweep: the width of a body seen from here and then some.
    const double half = std::max(3.0, std::atan2(40.0, distance) * 180.0 / M_PI);
    if (!turnDegrees(shooter, angleBetween(me.yaw, yaw) - half)) return false;
    static const double pitches[] = {0, -1, 1, -2, 2};  // view pitch units, three degrees each
    int shotsLeft = 7;  // the smallest magazine of the pistols
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        if (!levelView(shooter) || !turnPixels(shooter, 0, int(std::lround(pitches[sweep % 5] / PITCH_PER_PIXEL))))
            return false;
        const int shots = 8;
        const double step = 2 * half / shots * (sweep % 2 == 0 ? 1 : -1);
        for (int i = 0; i <= shots; ++i) {
            if (shotsLeft == 0) {
                tap(shooter, KEY_RELOAD);
                shotsLeft = 7;
                runCommand("sleep 3");  // the reload's own length
            }
            // A press during the last shot's animation is not a shot: one press per animation.
            runCommand("sleep 0.6");
            fire(shooter);
            --shotsLeft;
            if (killed()) return true;
            if (i < shots && !turnDegrees(shooter, step)) return false;
        }
    }
    return shooter.waitFor(killed, 10000);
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
