// process_meeting.h - a test program run again as the processes of one game: each child plays a role
// named in its environment, the children meet through marker files in a temporary folder (named in
// BV_MEETING_DIR), and each child's report goes to a log of its own. The game roles of the netgame
// tests also share a hidden window for the map and the host's port.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "loopback_game.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"

extern char** environ;

struct processMeeting_t {
    std::filesystem::path dir;

    // Written under another name, then renamed: a mark that is there is whole.
    void mark(const std::string& name, const std::string& text = "") const {
        const auto tmp = dir / (name + ".tmp");
        std::ofstream(tmp) << text;
        std::filesystem::rename(tmp, dir / name);
    }
    bool marked(const std::string& name) const { return std::filesystem::exists(dir / name); }
    bool waitMark(const std::string& name, int timeoutMs = 60000) const {
        return waitUntil([&] { return marked(name); }, timeoutMs);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The meeting this process belongs to, as its parent named it.
inline processMeeting_t thisMeeting() { return {std::filesystem::path(std::getenv("BV_MEETING_DIR"))}; }

// Runs this program again with only the given test and the given variables ("NAME=value") set in its
// environment, in place of any it inherits; its report goes to the log file.
inline pid_t startTestProcess(const std::string& testFilter, const std::vector<std::string>& variables,
                              const std::string& log) {
    const auto nameOf = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) {
        const std::string inherited = *v;
        if (std::none_of(variables.begin(), variables.end(),
                         [&](const std::string& set) { return nameOf(set) == nameOf(inherited); }))
            env.push_back(inherited);
    }
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testFilter;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    return r == 0 ? pid : 0;
}

// One role of a meeting: the role in roleVar, the folder in BV_MEETING_DIR, the report in <role>.log.
inline pid_t startRoleProcess(const std::string& testFilter, const std::string& roleVar, const std::string& role,
                              const processMeeting_t& meeting, std::vector<std::string> variables = {}) {
    variables.push_back(roleVar + "=" + role);
    variables.push_back("BV_MEETING_DIR=" + meeting.dir.string());
    return startTestProcess(testFilter, variables, (meeting.dir / (role + ".log")).string());
}

// The exit status of a child, or -1 when it had to be stopped after the time ran out.
inline int waitRoleProcess(pid_t pid, int timeoutMs) {
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game roles: the role in BV_NETGAME_ROLE, the host's port in BV_NETGAME_PORT (0 for the host).
namespace processRoles {

inline const char* roleVar() { return std::getenv("BV_NETGAME_ROLE"); }
inline void mark(const std::string& name, const std::string& text = "") { thisMeeting().mark(name, text); }
inline bool marked(const std::string& name) { return thisMeeting().marked(name); }
inline bool waitMark(const std::string& name) { return thisMeeting().waitMark(name); }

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
inline pid_t startRole(const std::string& role, const processMeeting_t& meeting, uint16_t port,
                       const std::string& filter) {
    return startRoleProcess(filter, "BV_NETGAME_ROLE", role, meeting, {"BV_NETGAME_PORT=" + std::to_string(port)});
}

// The host's port once its role published it, 0 when it never came.
inline uint16_t waitPort() {
    if (!waitMark("port")) return 0;
    int number = 0;
    std::istringstream(thisMeeting().read("port")) >> number;
    return uint16_t(number);
}
inline void publishPort(uint16_t port) { mark("port", std::to_string(port)); }

}  // namespace processRoles
