// private_display.cpp - Xvfb started with -displayfd; the display it reports becomes DISPLAY.
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

privateDisplay::privateDisplay() {
    if (const char* d = std::getenv("DISPLAY")) {
        previous = d;
        hadPrevious = true;
    }
    // Two servers starting at once may pick the same display; the loser exits, so try again.
    for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) start();
}

void privateDisplay::start() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
        server = -1;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    server = ::fork();
    if (server == 0) {
        ::close(fds[0]);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 (char*)nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    if (server < 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 15000) == 1) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return;
    // A server that lost the display to another one has ended by now.
    usleep(20000);
    if (::waitpid(server, nullptr, WNOHANG) == server) {
        server = -1;
        return;
    }
    display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
}

privateDisplay::~privateDisplay() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    if (hadPrevious) ::setenv("DISPLAY", previous.c_str(), 1);
    else ::unsetenv("DISPLAY");
}
