// private_display.cpp - Xvfb on a display number of its own; once it answers, that display becomes DISPLAY.
#include "private_display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace {
// Whether an X server answers on the display (libX11 loaded at run time, as for the pixel reads).
bool displayAnswers(const std::string& display) {
    static void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using open_t = void* (*)(const char*);
    using close_t = int (*)(void*);
    static auto openDisplay = reinterpret_cast<open_t>(::dlsym(x11, "XOpenDisplay"));
    static auto closeDisplay = reinterpret_cast<close_t>(::dlsym(x11, "XCloseDisplay"));
    if (!openDisplay || !closeDisplay) return false;
    void* d = openDisplay(display.c_str());
    if (!d) return false;
    closeDisplay(d);
    return true;
}

int64_t monotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

privateDisplay::privateDisplay() {
    if (const char* d = std::getenv("DISPLAY")) {
        previous = d;
        hadPrevious = true;
    }
    // A display number taken at random far above the ones xvfb-run and -displayfd hand out; one that
    // another server holds makes ours fail, so try another.
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) start();
}

void privateDisplay::start() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
        server = -1;
    }
    std::random_device rd;
    const std::string number = ":" + std::to_string(1000 + rd() % 19000);
    if (displayAnswers(number)) return;  // someone else's
    server = ::fork();
    if (server == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execlp("Xvfb", "Xvfb", number.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", (char*)nullptr);
        ::_exit(127);
    }
    if (server < 0) return;
    // Ready when it answers; a server that could not take the display ends instead.
    for (const int64_t end = monotonicMs() + 30000; monotonicMs() < end;) {
        if (::waitpid(server, nullptr, WNOHANG) == server) {
            server = -1;
            return;
        }
        if (displayAnswers(number)) {
            display = number;
            ::setenv("DISPLAY", display.c_str(), 1);
            return;
        }
        ::usleep(20000);
    }
}

privateDisplay::~privateDisplay() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    if (hadPrevious) ::setenv("DISPLAY", previous.c_str(), 1);
    else ::unsetenv("DISPLAY");
}
