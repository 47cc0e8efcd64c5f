// remote_player_processes_test.cpp - two game processes on loopback with bv_arena: the host moves its
// player along a scripted path (running, crouching, jumping, shooting and reloading, dying, respawning)
// and sends its state every 100 ms; the joiner replays that player frame by frame and checks that it
// follows the path within two state intervals and a frame, smoothly, with the right sequences. At the
// end each process draws the other's player alone and probes the pixels where its record stands.
#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "core/look_at.h"
#include "core/player_lookup.h"
#include "core/teams.h"
#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "platform/clock.h"
#include "process_meeting.h"
#include "weapon_files.h"

namespace {

// Runs a host and a joiner as child processes and compares what the joiner replayed with what the
// host logged. The parent starts the mover, waits for its port mark, then starts the watcher,
// which joins and marks itself ready before the script begins. The mover writes its log as
// path.txt when the script ends; the watcher samples a little longer, judges the samples, draws,
// and marks watcher.done. The mover then draws in its turn and closes the session. Times from the
// two processes are compared directly, so nowMs must count from the same origin in both.
constexpr const char* ROLE_VAR = "BV_REMOTE_PLAYER_ROLE";
// The run lasts until FIRE_AT, so the path is 100 * 3.6 = 360 units long.
constexpr float RUN_SPEED = 100;  // units per second along the path
// The host's script, in milliseconds from its start.
constexpr int64_t CROUCH_AT = 2000, JUMP_AT = 3000, FIRE_AT = 3600, DIE_AT = 4800, RESPAWN_AT = 6000, END_AT = 7000;
// Slept after the work of a frame, so real frames last longer than this; the checks measure them
// instead of assuming 16 ms.
constexpr float FRAME_MS = 16;

using processRoles::mapWindow_t;

// An empty label stands for a missing model or a sequence out of range, so a later comparison by
// name fails instead of reading past the table.
const char* sequenceLabel(const Model_MDL& m, int sequence) {
    if (!m.loaded() || sequence < 0 || sequence >= m.sequenceCount()) return "";
    return m.file()->sequences[size_t(sequence)].label;
}

// The first record that is not the local one (under playersLock).
Aplayer* otherPlayer(Engine& e) {
    // Slots can be empty, so null entries are skipped. With two players in the session, the first
    // match is the other process's player.
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i)
        if (i != e.localIndex && e.players[size_t(i)]) return e.players[size_t(i)];
    return nullptr;
}

// The local record as the state message carries it.
netLocalPlayer_t stateOf(const Aplayer& me) {
    netLocalPlayer_t s;
    s.dead = me.dead;
    s.crouching = me.bodyModel.crouching;
    s.onGround = me.onGround;
    s.running = me.running;
    s.moveDirection = me.moveDirection;
    s.team = me.team;
    s.headPitch = me.bodyModel.headPitch;
    for (int i = 0; i < 3; ++i) s.angles[i] = me.angles[i];
    s.position = me.position;
    s.frameA = me.bodyModel.frameA;
    s.frameB = me.bodyModel.frameB;
    s.sequenceA = me.bodyModel.sequenceA;
    s.sequenceB = me.bodyModel.sequenceB;
    s.deaths = me.deaths;
    s.weapon = me.weapon;
    s.outfit = me.outfit;
    return s;
}

// The local record wears the agtx outfit, holds the USP with its real models and is respawned.
void dressAndSpawn(loopbackGame_t& g) {
    // The files go in before selectWeapon, which is handed weaponModels to take the weapon from.
    giveWeaponDataFiles(g.e->weaponModels, 0, "USP");
    g.locked([](Engine& e) {
        Aplayer* me = e.localPlayer();
        if (!me) return 0;
        me->setOutfit(0, e.outfitModels);
        me->selectWeapon(0, e.weaponModels);
        me->visible = false;
        e.respawnPlayer(e.localIndex);
        return 0;
    });
}

// One record drawn alone from 150 units away: lit pixels where its position projects, none far from it.
bool drawnWhereItStands(Aplayer& p, int w, int h, std::string& why) {
    world.setProjection(w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Aims 10 units above the record's position, so that the probe looks at the body rather than
    // at the origin of the record.
    const vec3_t target = p.position + vec3_t(0, 0, 10);
    const mat4_t view = lookAtMatrix(target + vec3_t(150, 0, 20), target, vec3_t(0, 0, 1));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
    // These fields are forced so that the result depends on position and model, not on what the
    // game last decided about showing this player.
    p.visible = true;
    p.inVehicle = false;
    p.drawType = 2;
    p.placeAndDraw();
    GLdouble model[16], projection[16], x = 0, y = 0, z = 0;
    GLint viewport[4];
    // Read after the draw, so the projection is right only if placeAndDraw leaves the camera's
    // matrix in place.
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(target.x, target.y, target.z, model, projection, viewport, &x, &y, &z);
    // Reads the back buffer because nothing has been swapped yet. gluProject and glReadPixels both
    // count y from the bottom, so no flip is needed. The background is black, and a colour sum
    // above 30 counts as lit.
    auto lit = [](int px, int py) {
        unsigned char c[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
        return c[0] + c[1] + c[2] > 30;
    };
    // Offsets -8 to 8 in steps of 2 give 9 * 9 = 81 probes around the target. More than 10 must be
    // lit, since the body need not fill the square; the four corners must stay black, which rules
    // out a picture that is lit all over.
    int near = 0, far = 0;
    for (int dy = -8; dy <= 8; dy += 2)
        for (int dx = -8; dx <= 8; dx += 2) near += lit(int(x) + dx, int(y) + dy);
    for (int px : {4, w - 5})
        for (int py : {4, h - 5}) far += lit(px, py);
    std::ostringstream out;
    out << "projected at (" << x << ", " << y << "): " << near << " lit of 81 around it, " << far << " lit corners";
    why = out.str();
    return near > 10 && far == 0;
}

void runMover() {
    const processMeeting_t m = thisMeeting();
    // The window comes first because loading the map needs its GL context, and being declared
    // before the game it is also destroyed after it.
    mapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t g;
    std::snprintf(g.e->mapName, sizeof g.e->mapName, "bv_arena");
    loadWorldMap(world, "bv_arena", 0);
    const uint16_t port = hostOnFreePort(g);
    ASSERT_NE(port, 0);
    // Published only once hosting has succeeded: the parent starts the watcher as soon as this
    // mark appears.
    m.mark("port", std::to_string(port));
    ASSERT_TRUE(waitUntil([&] { return g.players() == 2; }, 60000));
    // Set before dressAndSpawn, whose respawn already has to use the team's list.
    g.e->modeTeam = true;  // a team game: each team spawns on its own list
    dressAndSpawn(g);
    // The script's clock starts after this, so the watcher is in the session and dressed before
    // the first step.
    ASSERT_TRUE(m.waitMark("watcher.ready"));

    std::ostringstream log;
    const int64_t start = nowMs();
    vec3_t spawn = g.locked([](Engine& e) { return e.localPlayer()->position; });
    const vec3_t direction(1, 0, 0);
    log << "start " << start << " spawn " << spawn.x << " " << spawn.y << " " << spawn.z << "\n";
    int64_t lastSend = 0, last = start;
    bool respawned = false;
    for (int64_t now = start; now - start < END_AT; now = nowMs()) {
        const int64_t t = now - start;
        const float dt = float(now - last) / 1000;
        last = now;
        g.locked([&](Engine& e) {
            Aplayer* me = e.localPlayer();
            if (!me) return 0;
            // Distance follows the clock, not the frame count: 150 units at 1500 ms, and 360 from
            // FIRE_AT on, where the player stops to shoot. A slow frame makes a longer step but
            // does not shift the path.
            const float along = RUN_SPEED * float(std::min<int64_t>(t, FIRE_AT)) / 1000;
            me->firing = t >= FIRE_AT && t < DIE_AT;
            me->running = t < FIRE_AT;
            // The jump is a flag and a legs animation only; the height stays that of the spawn.
            me->onGround = !(t >= JUMP_AT && t < FIRE_AT);
            me->bodyModel.crouching = t >= CROUCH_AT && t < JUMP_AT;
            const char* legs = t < CROUCH_AT ? "run" : t < JUMP_AT ? "crouchrun" : t < FIRE_AT ? "jump" : "idle1";
            // Left alone while dead, so that the script does not overwrite the death animation.
            if (!me->dead) std::snprintf(me->legsAnim, sizeof me->legsAnim, "%s", legs);
            // Stops at RESPAWN_AT; writing the path any longer would pull the player off its new
            // spawn point.
            if (t < RESPAWN_AT) me->position = spawn + direction * along;
            if (t >= DIE_AT && t < RESPAWN_AT) me->dead = true;
            // The flag makes this happen once; without it the player would respawn on every frame
            // up to END_AT.
            if (t >= RESPAWN_AT && !respawned) {
                respawned = true;
                e.respawnPlayer(e.localIndex);
                log << "respawn " << me->position.x << " " << me->position.y << " " << me->position.z << "\n";
            }
            me->weaponModel.ammoInClip = std::min(me->weaponModel.ammoInClip, 2);  // two shots, then the reload
            me->animStep = dt;
            me->advanceAnimationState(dt);
            log << "at " << now << " " << me->position.x << " " << me->position.y << " " << me->position.z << "\n";
            // The host replays the joiner as well, so that player is up to date when it is drawn
            // at the end.
            if (Aplayer* other = otherPlayer(e)) other->advanceAnimationState(dt, e.remoteQueues[other]);
            return 0;
        });
        // lastSend starts at 0, so the first frame sends at once. After that a send waits for the
        // first frame at or past 100 ms, which makes the real interval up to one frame longer.
        if (now - lastSend >= 100) {
            lastSend = now;
            // The state is copied under the lock and sent after it is released.
            netLocalPlayer_t state = g.locked([](Engine& e) { return stateOf(*e.localPlayer()); });
            sendNetPlayerState(g.sender, g.players(), state, tickCount());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(int(FRAME_MS)));
    }
    // Doubles as the signal that the script is over, so it is written only after the last frame
    // has been logged.
    m.mark("path.txt", log.str());
    // Keep sending the standing state while the joiner finishes, and draw its player.
    ASSERT_TRUE(waitUntil([&] {
        // The condition does the work of a loop: each poll sends, replays 0.1 s to match the 100
        // ms sleep, then looks for the mark.
        netLocalPlayer_t state = g.locked([](Engine& e) { return stateOf(*e.localPlayer()); });
        sendNetPlayerState(g.sender, g.players(), state, tickCount());
        g.locked([](Engine& e) {
            if (Aplayer* other = otherPlayer(e)) other->advanceAnimationState(0.1f, e.remoteQueues[other]);
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return m.marked("watcher.done");
    }, 60000));
    std::string why;
    const bool shown = g.locked([&](Engine& e) {
        Aplayer* other = otherPlayer(e);
        return other && drawnWhereItStands(*other, window.gl.width(), window.gl.height(), why);
    });
    EXPECT_TRUE(shown) << "the joiner's player on the host's picture: " << why;
    // Closing lowers the player count, which is what the watcher's last wait looks for.
    g.peer.Close(0);
}

struct sample_t {
    int64_t at;
    vec3_t position;
    std::string legs, body;
    bool dead;
};

// The host's path: its start, spawn, its positions by time and its respawn point.
struct moverPath_t {
    int64_t start = 0;
    vec3_t spawn, respawn;
    std::vector<std::pair<int64_t, vec3_t>> positions;
    // Distance along the path at a time (the positions are logged each frame).
    float along(int64_t t) const {
        // Gives the last logged x at or before t, without interpolation. With 0 logged at 0 ms,
        // 1.6 at 16 and 3.2 at 32, a query at 20 ms gives 1.6. Entries from RESPAWN_AT on are
        // ignored, so the respawn point does not count as distance. Only x is used because the
        // path runs along it.
        float s = 0;
        for (const auto& [at, p] : positions)
            if (at <= t && at - start < RESPAWN_AT) s = p.x - spawn.x;
        return s;
    }
};

moverPath_t readMoverLog(const std::string& text) {
    moverPath_t path;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // The second read into word swallows the "spawn" label, and leaves a value that matches
        // neither of the tests below.
        if (word == "start") in >> path.start >> word >> path.spawn.x >> path.spawn.y >> path.spawn.z;
        if (word == "respawn") in >> path.respawn.x >> path.respawn.y >> path.respawn.z;
        if (word == "at") {
            int64_t t;
            vec3_t p;
            in >> t >> p.x >> p.y >> p.z;
            path.positions.emplace_back(t, p);
        }
    }
    return path;
}

void runWatcher(uint16_t port) {
    const processMeeting_t m = thisMeeting();
    mapWindow_t window;
    ASSERT_TRUE(window.gl.ok()) << window.gl.error();
    loopbackGame_t g;
    ASSERT_TRUE(findAndJoin(g, port));
    loadWorldMap(world, "bv_arena", 0);
    ASSERT_TRUE(waitUntil([&] { return g.players() == 2; }, 60000));
    dressAndSpawn(g);
    m.mark("watcher.ready");

    std::vector<sample_t> samples;
    int64_t lastSend = 0, last = nowMs(), doneAt = 0;
    // Sampling goes on for 500 ms after path.txt appears, while the host still sends its standing
    // state, so that the replay can get past the respawn. The limit of 20000 samples ends the loop
    // if the mark never comes.
    for (;;) {
        const int64_t now = nowMs();
        const float dt = float(now - last) / 1000;
        last = now;
        g.locked([&](Engine& e) {
            Aplayer* p = otherPlayer(e);
            if (!p) return 0;
            p->advanceAnimationState(dt, e.remoteQueues[p]);
            samples.push_back({now, p->position, sequenceLabel(p->bodyModel, p->bodyModel.sequenceA),
                               sequenceLabel(p->bodyModel, p->bodyModel.sequenceB), p->dead});
            return 0;
        });
        // The watcher sends its own state too, or the host would have no current player to draw.
        if (now - lastSend >= 100) {
            lastSend = now;
            netLocalPlayer_t state = g.locked([](Engine& e) { return stateOf(*e.localPlayer()); });
            sendNetPlayerState(g.sender, g.players(), state, tickCount());
        }
        if (!doneAt && m.marked("path.txt")) doneAt = now;
        if (doneAt && now - doneAt > 500) break;
        if (samples.size() > 20000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(int(FRAME_MS)));
    }
    const moverPath_t path = readMoverLog(m.read("path.txt"));
    ASSERT_GT(path.positions.size(), 100u);

    // Position: during the run, between where the host was two intervals and two frames ago and now;
    // from frame to frame, no jump and no step back.
    // Two state intervals plus a frame of each side (the host sends at its first frame past 100 ms; a
    // loaded machine stretches frames, so the longest frame of each counts) and the loopback delivery.
    auto longestFrame = [](const std::vector<int64_t>& times) {
        // Stays 0 with fewer than two times.
        int64_t most = 0;
        for (size_t i = 1; i < times.size(); ++i) most = std::max(most, times[i] - times[i - 1]);
        return most;
    };
    std::vector<int64_t> hostTimes, ownTimes;
    for (const auto& [at, p] : path.positions) hostTimes.push_back(at);
    for (const sample_t& s : samples) ownTimes.push_back(s.at);
    // If the longest frame is 17 ms on both sides, this allows 2 * 117 + 17 + 20 = 271 ms, about
    // 27 units at RUN_SPEED.
    const int64_t lagAllowed = 2 * (100 + longestFrame(hostTimes)) + longestFrame(ownTimes) + 20;
    int checked = 0, behind = 0, ahead = 0, jumps = 0;
    const sample_t* previous = nullptr;
    for (const sample_t& s : samples) {
        const int64_t t = s.at - path.start;
        // Leaves out the first 500 ms, while the replay gets going, and the end of the run near
        // the stop. Clearing previous keeps a step from being measured across the gap.
        if (t < 500 || t > FIRE_AT - 100) {
            previous = nullptr;
            continue;
        }
        const float here = s.position.x - path.spawn.x;
        // One unit of slack each way: the replay may trail by the allowed lag but may not pass the
        // host's own position.
        if (here < path.along(s.at - lagAllowed) - 1) ++behind;
        if (here > path.along(s.at) + 1) ++ahead;
        EXPECT_NEAR(s.position.y, path.spawn.y, 0.5f);
        if (previous) {
            const float step = s.position.x - previous->position.x;
            // Allows three times the running speed plus one unit: for a 16 ms frame 1.6 * 3 + 1 =
            // 5.8 units. This accepts catching up after a late state but not a leap.
            const float most = RUN_SPEED * float(s.at - previous->at) / 1000 * 3 + 1;
            if (step < -0.5f || step > most) ++jumps;
        }
        previous = &s;
        ++checked;
    }
    // The window from 500 to 3500 ms holds at most about 187 frames of 16 ms; too few would make
    // the zero counts below meaningless.
    EXPECT_GT(checked, 100) << "frames compared during the run";
    EXPECT_EQ(behind, 0) << "frames more than " << lagAllowed << " ms behind the host";
    EXPECT_EQ(ahead, 0) << "frames ahead of the host";
    EXPECT_EQ(jumps, 0) << "frames that jumped or went back";

    // Legs and body, death and respawn.
    auto saw = [&](const char* legs, const char* body) {
        // A null name matches anything, so legs and body can be looked for separately.
        for (const sample_t& s : samples)
            if ((!legs || s.legs == legs) && (!body || s.body == body)) return true;
        return false;
    };
    EXPECT_TRUE(saw("run", nullptr));
    EXPECT_TRUE(saw("crouchrun", nullptr));
    EXPECT_TRUE(saw("jump", nullptr));
    EXPECT_TRUE(saw(nullptr, "ref_shoot_onehanded"));
    EXPECT_TRUE(saw(nullptr, "ref_reload_onehanded"));
    bool diedWithADeathSequence = false;
    // The legs must show one of these sequences in a sample that is also dead; which one does not
    // matter.
    for (const sample_t& s : samples) {
        if (!s.dead) continue;
        for (const char* name : {"death1", "death2", "death3", "head", "gutshot", "left", "back", "right", "forward"})
            diedWithADeathSequence = diedWithADeathSequence || s.legs == name;
    }
    EXPECT_TRUE(diedWithADeathSequence);
    // back() on an empty vector is undefined, so this has to stop the function first.
    ASSERT_FALSE(samples.empty());
    const sample_t& end = samples.back();
    EXPECT_FALSE(end.dead) << "respawned";
    EXPECT_LT(vec3Length(end.position - path.respawn), 0.5f) << "where the host respawned";
    bool onATeamSpawn = false;
    // The respawn point went through text with six significant digits, so 1234.567 arrives as
    // 1234.57; the 0.01 tolerance covers that rounding.
    for (const vec3_t& spawn : world.spawnsGign) onATeamSpawn = onATeamSpawn || vec3Length(spawn - path.respawn) < 0.01f;
    EXPECT_TRUE(onATeamSpawn) << "a GIGN spawn of bv_arena";

    std::string why;
    const bool shown = g.locked([&](Engine& e) {
        Aplayer* other = otherPlayer(e);
        return other && drawnWhereItStands(*other, window.gl.width(), window.gl.height(), why);
    });
    EXPECT_TRUE(shown) << "the host's player on the joiner's picture: " << why;
    // Marked only after drawing, because the host closes the session soon after it sees this.
    m.mark("watcher.done");
    // Stay in the session until the host has drawn this player.
    waitUntil([&] { return g.players() < 2; }, 30000);
}

}  // namespace

TEST(remotePlayerProcesses, role) {
    const char* role = std::getenv(ROLE_VAR);
    if (!role) GTEST_SKIP() << "only as a child of the two-process test";
    // A failed ASSERT only returns from the role function; the parent learns of it through the
    // child's exit status.
    if (std::string(role) == "mover") runMover();
    if (std::string(role) == "watcher") runWatcher(uint16_t(std::atoi(thisMeeting().read("port").c_str())));
}

TEST(remotePlayerProcesses, joinerSeesTheHostsPlayerFollowItsPathWithItsSequencesAndRespawn) {
    if (std::getenv(ROLE_VAR)) GTEST_SKIP();
    {
        // The probe context lives in its own block, so it is gone before the children open theirs.
        glTestContext gl;
        REQUIRE_GL(gl);
    }
    // mkdtemp fills in the X characters in place, so this must be a writable array, and m is built
    // only afterwards.
    char pattern[] = "/tmp/bv_remote_player_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const processMeeting_t m{pattern};
    const pid_t mover = startRoleProcess("remotePlayerProcesses.role", ROLE_VAR, "mover", m);
    ASSERT_NE(mover, 0);
    // Without a port there is nothing to join, so no watcher is started; the mover is still waited
    // for below, which reaps it and shows its log.
    const pid_t watcher = m.waitMark("port") ? startRoleProcess("remotePlayerProcesses.role", ROLE_VAR, "watcher", m) : 0;
    EXPECT_NE(watcher, 0);
    if (watcher) EXPECT_EQ(waitRoleProcess(watcher, 120000), 0) << m.read("watcher.log");
    EXPECT_EQ(waitRoleProcess(mover, 120000), 0) << m.read("mover.log");
    // Removed only after the waits, when the children started here have ended and both logs have
    // been read for any failure message.
    std::filesystem::remove_all(m.dir);
}
