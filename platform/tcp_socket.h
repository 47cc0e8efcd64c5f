// tcp_socket.h - TCP connections on POSIX sockets: "host[:port]" texts, name resolution,
// blocking and non-blocking connects, sends that never raise SIGPIPE, and the close that wakes
// a reader blocked on the socket.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The value of a socket slot that holds no socket (0 is a valid descriptor).
constexpr int SOCKET_NONE = -1;

// A resolved address with its length.
struct socketAddress_t {
    sockaddr_storage addr{};
    socklen_t length = 0;
};

// Splits "name", "name:port" or "[v6]:port" into the name and the port (defaultPort when none is
// given). False for an empty name, a port that is not 1 to 65535, or a byte that no host name
// holds (a blank, a control byte, '/', '@'...).
bool splitHostPort(const std::string& text, int defaultPort, std::string& host, int& port);

// The first address of the name (TCP); blocks while the resolver works. False when the name does
// not resolve.
bool resolveHost(const std::string& host, int port, socketAddress_t& out);

// A TCP socket of the address's family, or SOCKET_NONE.
int openTcpSocket(const socketAddress_t& address);

// Connects and waits at most timeoutMs; the socket is left blocking. False when the connection
// was refused, failed or did not complete in time.
bool connectWithin(int fd, const socketAddress_t& address, int timeoutMs);

// Starts a connect on a socket made non-blocking: 1 connected, 0 under way, -1 failed.
int startConnect(int fd, const socketAddress_t& address);
// The state of a connect under way, without waiting: 1 connected, 0 still under way, -1 failed.
int pollConnect(int fd);

// Sends without blocking (MSG_DONTWAIT) and without SIGPIPE: the count sent, 0 when the send
// buffer is full, -1 when the connection is gone.
long sendSome(int fd, const char* data, size_t length);
// Sends all bytes, waiting as the socket needs, without SIGPIPE: false when the connection is gone.
bool sendAll(int fd, const char* data, size_t length);

// Receives without waiting: the count, 0 when the peer closed, -1 on an error, -2 when nothing
// is waiting.
long receiveSome(int fd, char* buffer, size_t capacity);

// shutdown() first, which wakes a thread blocked reading the socket, then close(); the slot
// becomes SOCKET_NONE. Nothing happens for SOCKET_NONE.
void closeSocket(int& fd);
// shutdown() of both directions only: a reader blocked on the socket returns.
void shutdownSocket(int fd);
