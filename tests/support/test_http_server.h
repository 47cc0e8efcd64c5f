// test_http_server.h - a stand-in for the download host on 127.0.0.1, on a port of its own
// choosing: it answers HTTP/1.1 GETs ("GET http://host/path HTTP/1.1" or "GET /path HTTP/1.1")
// from a table of paths, each served in a chosen way, and records every request it reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class testHttpServer_t {
public:
    enum style_t {
        SERVE_WHOLE,         // status 200, Content-Length, the body, all in one send
        SERVE_NOT_FOUND,     // status 404 with a small HTML page
        SERVE_NO_LENGTH,     // status 200 and the body, no Content-Length, then the connection closes
        SERVE_HUGE_HEADER,   // status 200, then over 8 KiB of header fields before the length
        SERVE_SPLIT_HEADER,  // the header in small pieces sent apart ("content-length" in lower case)
        SERVE_CLOSE_EARLY,   // the full length announced, half the body sent, then closed
        SERVE_GATED,         // the header and gateBytes of the body, then the rest once the gate opens
        SERVE_SILENT,        // the request is read and nothing is ever answered
    };

    testHttpServer_t();
    ~testHttpServer_t();
    testHttpServer_t(const testHttpServer_t&) = delete;
    testHttpServer_t& operator=(const testHttpServer_t&) = delete;

    int port() const { return listenPort; }
    std::string host() const { return "127.0.0.1:" + std::to_string(listenPort); }

    // path without its leading '/', as in "brennavolt/mp3/x.mp3"
    void serve(const std::string& path, const std::string& body, style_t style = SERVE_WHOLE);
    size_t gateBytes = 10 * 1024;
    void openGate();

    struct request_t {
        std::string text;  // up to the blank line
        std::string path;  // the request target's path, without the leading '/'
    };
    std::vector<request_t> requests() const;
    bool waitForRequests(size_t n, int deadlineMs = 30000) const;
    // Waits until the gated route has sent its first part (true) or the deadline passed.
    bool waitForGateReached(int deadlineMs = 30000) const;

private:
    struct route_t {
        std::string body;
        style_t style;
    };
    void acceptLoop();
    void answer(int fd);
    bool waitForGate();

    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex m;
    mutable std::condition_variable changed;
    std::map<std::string, route_t> routes;
    std::vector<request_t> recorded;
    bool gateOpen = false;
    bool gateReached = false;
    std::vector<std::thread> connections;
    std::thread acceptor;
};
