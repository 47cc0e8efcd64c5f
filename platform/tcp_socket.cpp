// tcp_socket.cpp - the TCP helpers on getaddrinfo, fcntl, poll, send and recv.
#include "platform/tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Turns a host text into a connected TCP socket and moves bytes over it, holding no state beyond
// the caller's descriptor. A text goes through splitHostPort and resolveHost to an address, whose
// family openTcpSocket needs to make the descriptor. From there connectWithin blocks for the
// outcome, or startConnect is followed by repeated pollConnect calls. sendSome and receiveSome
// turn errno into return codes that keep a condition worth retrying apart from a lost connection.
bool hostNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool v6Byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// The five-digit limit comes before the arithmetic, so value stays at 99999 or below and cannot
// overflow. "00080" gives 80, while "0" and "65536" fail and leave port untouched.
bool readPort(const std::string& digits, int& port) {
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

// F_SETFL replaces the status flags as a whole, so they are read first and only O_NONBLOCK is
// changed.
void setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}
}  // namespace

bool splitHostPort(const std::string& text, int defaultPort, std::string& host, int& port) {
    std::string name, portText;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close == 1) return false;
        name = text.substr(1, close - 1);
        for (char c : name)
            if (!v6Byte(c)) return false;
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            portText = rest.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        // With no colon, find gives npos and substr takes the whole text as the name. An IPv6
        // address without brackets fails: "fe80::1" splits into "fe80" and ":1", which readPort
        // refuses.
        const size_t colon = text.find(':');
        name = text.substr(0, colon);
        if (colon != std::string::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty()) return false;
        }
        for (char c : name)
            if (!hostNameByte(c)) return false;
    }
    if (name.empty()) return false;
    int value = defaultPort;
    if (!portText.empty() && !readPort(portText, value)) return false;
    // Covers defaultPort too, which readPort has not checked. The outputs are written only after
    // this last test, so a failure leaves both as they were.
    if (value < 1 || value > 65535) return false;
    host = name;
    port = value;
    return true;
}

bool resolveHost(const std::string& host, int port, socketAddress_t& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    bool ok = false;
    // The result list is freed below, so the address is copied out first, and only when it fits
    // the storage.
    if (found->ai_addrlen <= sizeof out.addr) {
        std::memcpy(&out.addr, found->ai_addr, found->ai_addrlen);
        out.length = found->ai_addrlen;
        ok = true;
    }
    ::freeaddrinfo(found);
    return ok;
}

int openTcpSocket(const socketAddress_t& address) {
    const int fd = ::socket(address.addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd < 0 ? SOCKET_NONE : fd;
}

int startConnect(int fd, const socketAddress_t& address) {
    setBlocking(fd, false);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0) return 1;
    return errno == EINPROGRESS ? 0 : -1;
}

int pollConnect(int fd) {
    pollfd p{fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    // Being writable only shows that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ? -1 : 1;
}

bool connectWithin(int fd, const socketAddress_t& address, int timeoutMs) {
    int state = startConnect(fd, address);
    if (state == 0) {
        pollfd p{fd, POLLOUT, 0};
        int n;
        do n = ::poll(&p, 1, timeoutMs);
        while (n < 0 && errno == EINTR);
        // A poll result of 0 means the time ran out and counts as a failure. The descriptor stays
        // open, so closing it is left to the caller.
        state = n > 0 ? pollConnect(fd) : -1;
    }
    setBlocking(fd, true);
    return state == 1;
}

long sendSome(int fd, const char* data, size_t length) {
    if (fd < 0) return -1;
    const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return long(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

bool sendAll(int fd, const char* data, size_t length) {
    if (fd < 0) return false;
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Reached when the socket is non-blocking. Whatever this wait of up to 100 ms
                // returns, send is tried again and decides.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        // send may take only a part: if 600 of 1000 bytes went out, the next pass starts at byte
        // 600 with 400 left.
        data += n;
        length -= size_t(n);
    }
    return true;
}

// capacity must be above zero, because an empty read also returns 0, the value that means the peer
// closed.
long receiveSome(int fd, char* buffer, size_t capacity) {
    if (fd < 0) return -1;
    const ssize_t n = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
    if (n >= 0) return long(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? -2 : -1;
}

void shutdownSocket(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void closeSocket(int& fd) {
    if (fd < 0) {
        fd = SOCKET_NONE;
        return;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Clearing the caller's slot keeps a second call from closing a descriptor number the system
    // has since given out again.
    fd = SOCKET_NONE;
}
