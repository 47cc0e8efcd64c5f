// http_fetch.cpp - the fetch's phases, each polled once per step.
#include "network/http_fetch.h"

#include <algorithm>

#include "platform/clock.h"

namespace {
// A path goes into the request line as it is: it may hold no byte that would end or split it,
// and no step up out of the folder it names.
bool usablePath(const std::string& path) {
    // requestText adds the slash itself, so a leading one is refused. The ".." test looks at the
    // whole text, so a name like "a..b" is refused too.
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) return false;
    for (char ch : path) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the <= 0x20 test; as
        // unsigned they pass.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}
}  // namespace

std::string httpFetch_t::requestText(const std::string& host, const std::string& path) {
    // The host goes out as given, with its port if it has one. Nothing asks the server to close
    // afterwards, so the end of the body is found by Content-Length.
    return "GET http://" + host + "/" + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

bool httpFetch_t::start(const std::string& host, const std::string& path) {
    // Closing first means that a refused start leaves the fetch at FETCH_IDLE, not in the middle
    // of the old one.
    close();
    std::string name;
    int hostPort = HTTP_DEFAULT_PORT;
    if (!splitHostPort(host, HTTP_DEFAULT_PORT, name, hostPort) || !usablePath(path)) return false;
    hostName = name;
    port = hostPort;
    requestBytes = requestText(host, path);
    addressText = "http://" + host + "/" + path;
    requestSent = 0;
    headerBytes.clear();
    header = httpHeader_t();
    bodyReceived = 0;
    failed = FAILED_NOT;
    connected = false;
    lastProgress = tickCount();
    current = FETCH_RESOLVING;
    resolver.start(hostName, port);  // refused while an abandoned worker still runs: tried again
    return true;
}

// The counters, the header and the last failure are kept and can still be read; start resets them.
void httpFetch_t::close() {
    closeSocket(fd);
    resolver.reset();
    current = FETCH_IDLE;
}

void httpFetch_t::fail(failure_t why) {
    closeSocket(fd);
    resolver.reset();
    failed = why;
    current = FETCH_FAILED;
}

// Strictly more than the limit: 15000 ms without progress is still allowed, 15001 is a stall.
bool httpFetch_t::stalled() { return tickCount() - lastProgress > FETCH_STALL_MS; }

void httpFetch_t::step(std::string& body) {
    // Cleared before the phase runs, so a step that brings no body bytes leaves body empty, not
    // holding the last step's.
    body.clear();
    switch (current) {
    case FETCH_RESOLVING: stepResolve(); break;
    case FETCH_CONNECTING: stepConnect(); break;
    case FETCH_HEADER: stepHeader(body); break;
    case FETCH_BODY: stepBody(body); break;
    default: break;
    }
}

void httpFetch_t::stepResolve() {
    socketAddress_t address;
    switch (resolver.poll(address)) {
    case hostResolver_t::RESOLVE_IDLE:
        // The start refused earlier is tried again on each step. lastProgress is not renewed, so
        // waiting for the old worker and resolving share one stall limit.
        resolver.start(hostName, port);
        break;
    case hostResolver_t::RESOLVE_FAILED: fail(FAILED_CONNECT); return;
    case hostResolver_t::RESOLVE_DONE:
        resolver.reset();
        fd = openTcpSocket(address);
        if (fd == SOCKET_NONE || startConnect(fd, address) < 0) {
            fail(FAILED_CONNECT);
            return;
        }
        lastProgress = tickCount();
        current = FETCH_CONNECTING;
        return;
    default: break;
    }
    if (stalled()) fail(FAILED_CONNECT);
}

void httpFetch_t::stepConnect() {
    if (!connected) {
        const int state = pollConnect(fd);
        if (state < 0) return fail(FAILED_CONNECT);
        if (state == 1) {
            connected = true;
            lastProgress = tickCount();
        }
    }
    // Not an else: the step that sees the connection made also sends. A partial send resumes at
    // requestSent, so after 60 of 100 bytes the next call offers the last 40.
    if (connected) {
        const long n = sendSome(fd, requestBytes.data() + requestSent, requestBytes.size() - requestSent);
        if (n < 0) return fail(FAILED_CONNECT);
        if (n > 0) {
            requestSent += size_t(n);
            lastProgress = tickCount();
        }
        if (requestSent == requestBytes.size()) {
            current = FETCH_HEADER;
            return;
        }
    }
    if (stalled()) fail(FAILED_CONNECT);
}

void httpFetch_t::stepHeader(std::string& body) {
    char buffer[FETCH_STEP_BYTES];
    // Never reads past HTTP_HEADER_MAX in total; the inner min keeps the unsigned subtraction from
    // wrapping. At zero room nothing is received, and readHttpHeader gives the verdict on the full
    // buffer.
    const size_t room = std::min(sizeof buffer, HTTP_HEADER_MAX - std::min(headerBytes.size(), HTTP_HEADER_MAX));
    bool ended = false;
    if (room > 0) {
        const long n = receiveSome(fd, buffer, room);
        if (n > 0) {
            headerBytes.append(buffer, size_t(n));
            lastProgress = tickCount();
        } else if (n == 0 || n == -1) {
            ended = true;
        }
    }
    // A stall counts as the end of input, so the reader has to give a final verdict instead of
    // HEADER_INCOMPLETE.
    if (!ended && stalled()) ended = true;
    switch (readHttpHeader(headerBytes, ended, header)) {
    case HEADER_INCOMPLETE: return;
    case HEADER_BAD_STATUS: return fail(FAILED_STATUS);
    case HEADER_NO_LENGTH: return fail(FAILED_NO_LENGTH);
    case HEADER_MALFORMED: return fail(FAILED_HEADER);
    case HEADER_OK: break;
    }
    current = FETCH_BODY;
    // The last receive may run past the blank line: of 300 bytes with a 250-byte header, 50 are
    // already body. takeBody is called even with none, which finishes a body of length 0 at once.
    const std::string first = headerBytes.substr(header.headerBytes);
    headerBytes.clear();
    takeBody(first.data(), first.size(), body);
}

void httpFetch_t::takeBody(const char* bytes, size_t count, std::string& body) {
    const int64_t wanted = header.length - bodyReceived;
    // Bytes beyond the announced length are dropped: with length 1000 and 900 received, 100 of 300
    // new bytes are kept and the fetch is done.
    const size_t kept = size_t(std::min<int64_t>(int64_t(count), wanted));
    body.append(bytes, kept);
    bodyReceived += int64_t(kept);
    if (bodyReceived >= header.length) {
        closeSocket(fd);
        current = FETCH_DONE;
    }
}

void httpFetch_t::stepBody(std::string& body) {
    char buffer[FETCH_STEP_BYTES];
    // At least 1 here, because takeBody leaves FETCH_BODY once the length is reached; asking for 0
    // bytes could look like a closed connection.
    const size_t room = size_t(std::min<int64_t>(int64_t(sizeof buffer), header.length - bodyReceived));
    const long n = receiveSome(fd, buffer, room);
    if (n > 0) {
        lastProgress = tickCount();
        takeBody(buffer, size_t(n), body);
        return;
    }
    if (n == 0 || n == -1 || stalled()) fail(FAILED_BODY);
}
