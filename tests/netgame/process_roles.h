// process_roles.h - game processes for tests: this test program runs again as each role of a game,
// with its own log; the roles meet through marker files in a temporary folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "loopback_game.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "process_meeting.h"

namespace processRoles {

namespace fs = std::filesystem;

inline const char* roleVar() { return std::getenv("BV_NETGAME_ROLE"); }
inline fs::path meetingDir() { return fs::path(std::getenv("BV_NETGAME_DIR")); }
inline void mark(const std::string& name, const std::string& text = "") { std::ofstream(meetingDir() / name) << text; }
inline bool marked(const std::string& name) { return fs::exists(meetingDir() / name); }
inline bool waitMark(const std::string& name) { return waitUntil([&] { return marked(name); }, 60000); }

// A hidden window whose GL context holds the textures of the loaded map; the map goes before the context.
struct mapWindow_t {
    glTestContext gl;
    mapWindow_t() {
        if (gl.ok()) applyFixedGlState();
    }
    ~mapWindow_t() { world.unloadMap(); }
};

// Loads the session's map into the World by the name the host set or the join reply gave.
inline void loadSessionMap(loopbackGame_t& g) {
    std::string name;
    {
        std::lock_guard<criticalSection_t> hold(g.e->sessionLock);
        name = g.e->mapName;
    }
    loadWorldMap(world, name.c_str(), g.e->config.gamma);
}

// Starts this program again as a role, running only the test named by filter.
inline pid_t startRole(const std::string& role, const std::string& dir, uint16_t port, const std::string& filter) {
    return startTestProcess(filter,
                            {"BV_NETGAME_ROLE=" + role, "BV_NETGAME_DIR=" + dir, "BV_NETGAME_PORT=" + std::to_string(port)},
                            dir + "/" + role + ".log");
}

// What a child wrote to its log.
inline std::string childLog(const std::string& dir, const char* role) {
    std::ifstream in(fs::path(dir) / (std::string(role) + ".log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int waitChild(pid_t pid, int timeoutMs) { return waitRoleProcess(pid, timeoutMs); }

// The host's port once its role wrote it (written under another name, then renamed), 0 when it never came.
inline uint16_t waitPort() {
    if (!waitMark("port")) return 0;
    std::ifstream in(meetingDir() / "port");
    int number = 0;
    in >> number;
    return uint16_t(number);
}
inline void publishPort(uint16_t port) {
    mark("port.tmp", std::to_string(port));
    fs::rename(meetingDir() / "port.tmp", meetingDir() / "port");
}

}  // namespace processRoles
