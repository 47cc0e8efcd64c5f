// http_fetch.h - httpFetch_t: one plain HTTP/1.1 GET advanced a step at a time without ever
// waiting: the host name resolved on a worker, a non-blocking connect, the request sent, the
// header read to its blank line, then the body at most FETCH_STEP_BYTES a step.
#pragma once

#include <cstdint>
#include <string>

#include "network/http_response.h"
#include "platform/host_resolver.h"

constexpr int HTTP_DEFAULT_PORT = 80;
constexpr size_t FETCH_STEP_BYTES = 1024;  // the most a step receives
constexpr uint32_t FETCH_STALL_MS = 15000;  // a fetch that moves no byte this long fails

class httpFetch_t {
public:
    enum phase_t { FETCH_IDLE, FETCH_RESOLVING, FETCH_CONNECTING, FETCH_HEADER, FETCH_BODY, FETCH_DONE, FETCH_FAILED };
    enum failure_t {
        FAILED_NOT = 0,
        FAILED_CONNECT,     // no address, refused, or stalled before the request went out
        FAILED_STATUS,      // a status other than 200
        FAILED_NO_LENGTH,   // no Content-Length
        FAILED_HEADER,      // no complete header (too long, closed or stalled before its end, bad length)
        FAILED_BODY,        // closed, broken or stalled before the announced length
    };

    httpFetch_t() = default;
    ~httpFetch_t() { close(); }
    httpFetch_t(const httpFetch_t&) = delete;
    httpFetch_t& operator=(const httpFetch_t&) = delete;

    // The request text of a GET of the path on the host, as it goes out.
    static std::string requestText(const std::string& host, const std::string& path);
    // Starts a GET of path (no leading '/') on host ("name" or "name:port", port 80 by default).
    // False, with nothing started, when the host is not a host name or the path holds a blank, a
    // control byte or "..".
    bool start(const std::string& host, const std::string& path);
    // One step; body bytes of this step (at most FETCH_STEP_BYTES, never past the announced length)
    // replace the content of body.
    void step(std::string& body);
    // The socket closed and the resolution abandoned; back to FETCH_IDLE.
    void close();

    phase_t phase() const { return current; }
    failure_t failure() const { return failed; }
    int64_t length() const { return header.length; }
    int64_t received() const { return bodyReceived; }
    const std::string& request() const { return requestBytes; }
    const std::string& address() const { return addressText; }  // "http://host/path"

private:
    void fail(failure_t why);
    bool stalled();
    void stepResolve();
    void stepConnect();
    void stepHeader(std::string& body);
    void stepBody(std::string& body);
    void takeBody(const char* bytes, size_t count, std::string& body);

    phase_t current = FETCH_IDLE;
    failure_t failed = FAILED_NOT;
    hostResolver_t resolver;
    std::string hostName;
    int port = HTTP_DEFAULT_PORT;
    int fd = SOCKET_NONE;
    bool connected = false;
    std::string requestBytes;
    size_t requestSent = 0;
    std::string addressText;
    std::string headerBytes;
    httpHeader_t header;
    int64_t bodyReceived = 0;
    uint32_t lastProgress = 0;
};
