// loopback_port.h - listening sockets and free ports on 127.0.0.1 for the stand-in servers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket listening on 127.0.0.1 at a port the system picks (written to port); -1 on failure.
inline int listenOnLoopback(int& port, bool listening = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (listening && ::listen(fd, 8) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A port of 127.0.0.1 where nothing listens (bound, read, then let go).
inline int unusedLoopbackPort() {
    int port = 0;
    const int fd = listenOnLoopback(port, false);
    if (fd >= 0) ::close(fd);
    return port;
}
