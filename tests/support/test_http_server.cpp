// test_http_server.cpp - the stand-in download host: one thread accepts, one thread per connection.
#include "test_http_server.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "loopback_port.h"

namespace {
// Answers HTTP requests on a loopback port from a table of paths, where the chosen style decides
// how the reply is shaped, cut or held back. The accept thread gives each connection a thread of
// its own, which reads one request, records it, copies its route and replies, after which the
// socket is closed. Routes, the request record and the gate share one mutex and one condition
// variable. The gate opens once and stays open, so a gated route requested later does not wait.
bool sendBytes(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

std::string okHeader(size_t length, const char* lengthName = "Content-Length") {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + std::string(lengthName) + ": " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

// The path of "GET <target> HTTP/1.1": an absolute URL's host is left out.
std::string targetPath(const std::string& requestLine) {
    const size_t start = requestLine.find(' ');
    // Without a first space start + 1 wraps to 0, so this call is still valid and the next line
    // returns an empty path.
    const size_t end = requestLine.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string target = requestLine.substr(start + 1, end - start - 1);
    if (target.compare(0, 7, "http://") == 0) {
        const size_t slash = target.find('/', 7);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    return target.empty() ? target : target.substr(1);
}

// Pauses between the pieces of a split header, so that they go out as packets of their own.
void pauseBetweenPieces() { std::this_thread::sleep_for(std::chrono::milliseconds(15)); }
}  // namespace

testHttpServer_t::testHttpServer_t() {
    listenFd = listenOnLoopback(listenPort);
    if (listenFd >= 0) acceptor = std::thread([this] { acceptLoop(); });
}

testHttpServer_t::~testHttpServer_t() {
    stopping = true;
    // stopping is set before the gate opens, so a gated thread that wakes sees it and sends no
    // more. Threads waiting on the gate could not be joined otherwise.
    openGate();
    if (acceptor.joinable()) acceptor.join();
    // The accept thread adds to this vector without a lock, so it is read only after that thread
    // has ended.
    for (std::thread& t : connections) t.join();
    if (listenFd >= 0) ::close(listenFd);
}

void testHttpServer_t::serve(const std::string& path, const std::string& body, style_t style) {
    std::lock_guard<std::mutex> hold(m);
    routes[path] = route_t{body, style};
}

void testHttpServer_t::openGate() {
    std::lock_guard<std::mutex> hold(m);
    gateOpen = true;
    changed.notify_all();
}

std::vector<testHttpServer_t::request_t> testHttpServer_t::requests() const {
    std::lock_guard<std::mutex> hold(m);
    return recorded;
}

bool testHttpServer_t::waitForRequests(size_t n, int deadlineMs) const {
    std::unique_lock<std::mutex> hold(m);
    return changed.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] { return recorded.size() >= n; });
}

bool testHttpServer_t::waitForGateReached(int deadlineMs) const {
    std::unique_lock<std::mutex> hold(m);
    return changed.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] { return gateReached; });
}

bool testHttpServer_t::waitForGate() {
    std::unique_lock<std::mutex> hold(m);
    gateReached = true;
    changed.notify_all();
    changed.wait(hold, [&] { return gateOpen; });
    // False when the destructor opened the gate: the rest of the body is then not sent.
    return !stopping;
}

void testHttpServer_t::acceptLoop() {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connections.emplace_back([this, fd] {
            answer(fd);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        });
    }
}

void testHttpServer_t::answer(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, size_t(n));
    }
    request_t request{head.substr(0, head.find("\r\n\r\n") + 4), targetPath(head.substr(0, head.find("\r\n")))};
    // A path not in the table keeps this and gets the 404.
    route_t route{"", SERVE_NOT_FOUND};
    {
        std::lock_guard<std::mutex> hold(m);
        recorded.push_back(request);
        auto it = routes.find(request.path);
        // Copied under the lock, so sending, which may block for long, needs no lock and a later
        // serve() cannot change this reply.
        if (it != routes.end()) route = it->second;
        changed.notify_all();
    }
    const std::string& body = route.body;
    switch (route.style) {
    case SERVE_WHOLE: sendBytes(fd, okHeader(body.size()) + body); return;
    case SERVE_NOT_FOUND: {
        const std::string page = "<html><body>Not Found</body></html>";
        sendBytes(fd, "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                          std::to_string(page.size()) + "\r\n\r\n" + page);
        return;
    }
    case SERVE_NO_LENGTH:
        sendBytes(fd, "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n" + body);
        return;
    case SERVE_HUGE_HEADER: {
        std::string header = "HTTP/1.1 200 OK\r\n";
        // Each field takes 54 to 56 bytes, so the fillers come to 11090 bytes before the length
        // field.
        for (int i = 0; i < 200; ++i) header += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'x') + "\r\n";
        sendBytes(fd, header + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return;
    }
    case SERVE_SPLIT_HEADER: {
        const std::string header = okHeader(body.size(), "content-length");
        for (size_t i = 0; i < header.size(); i += 7) {
            if (!sendBytes(fd, header.substr(i, 7))) return;
            pauseBetweenPieces();
        }
        sendBytes(fd, body);
        return;
    }
    // For a body of 5 bytes the header says 5 and 2 are sent.
    case SERVE_CLOSE_EARLY: sendBytes(fd, okHeader(body.size()) + body.substr(0, body.size() / 2)); return;
    case SERVE_GATED: {
        // A body shorter than gateBytes goes out whole before the gate, and the second send then
        // has nothing to do.
        const size_t first = std::min(gateBytes, body.size());
        if (!sendBytes(fd, okHeader(body.size()) + body.substr(0, first)) || !waitForGate()) return;
        sendBytes(fd, body.substr(first));
        return;
    }
    case SERVE_SILENT: {
        // The connection stays open until the gate opens, so the client meets silence and not a
        // close.
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [&] { return gateOpen; });
        return;
    }
    }
}
