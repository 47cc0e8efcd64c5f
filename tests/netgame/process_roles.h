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

extern char** environ;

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
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) env.emplace_back(*v);
    env.push_back("BV_NETGAME_ROLE=" + role);
    env.push_back("BV_NETGAME_DIR=" + dir);
    env.push_back("BV_NETGAME_PORT=" + std::to_string(port));
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {exe.data(), filterArg.data(), nullptr};
    // The child's report goes to its own log, shown when it fails.
    const std::string log = dir + "/" + role + ".log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    return r == 0 ? pid : 0;
}

// What a child wrote to its log.
inline std::string childLog(const std::string& dir, const char* role) {
    std::ifstream in(fs::path(dir) / (std::string(role) + ".log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit status of the child, or -1 when it had to be stopped after the time ran out.
inline int waitChild(pid_t pid, int timeoutMs) {
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
