// process_meeting.h - a test program run again as the processes of one game: each child plays a role
// named in its environment, the children meet through marker files in a temporary folder, and each
// child's report goes to a log of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loopback_game.h"

extern char** environ;

struct processMeeting_t {
    std::filesystem::path dir;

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

// Runs this program again with only the given test and the given variables added to its environment;
// its report goes to the log file.
inline pid_t startTestProcess(const std::string& testFilter, const std::vector<std::string>& variables,
                              const std::string& log) {
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) env.emplace_back(*v);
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
                              const processMeeting_t& meeting) {
    return startTestProcess(testFilter, {roleVar + "=" + role, "BV_MEETING_DIR=" + meeting.dir.string()},
                            (meeting.dir / (role + ".log")).string());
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
