// host_resolver.h - a host name resolved on a worker thread, polled by the thread that asked.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/tcp_socket.h"

class hostResolver_t {
public:
    enum state_t { RESOLVE_IDLE, RESOLVE_RUNNING, RESOLVE_DONE, RESOLVE_FAILED };

    hostResolver_t() = default;
    ~hostResolver_t();  // waits for a worker still resolving
    hostResolver_t(const hostResolver_t&) = delete;
    hostResolver_t& operator=(const hostResolver_t&) = delete;

    // Starts resolving on a worker; false while the previous worker has not finished.
    bool start(const std::string& host, int port);
    // RESOLVE_DONE with the address, RESOLVE_FAILED, or RESOLVE_RUNNING; never waits.
    state_t poll(socketAddress_t& address);
    // Forgets the result; a worker still resolving finishes on its own and is joined later.
    void reset();

private:
    std::thread worker;
    std::atomic<int> state{RESOLVE_IDLE};
    socketAddress_t result;  // written by the worker before state leaves RESOLVE_RUNNING
    bool abandoned = false;  // the caller no longer wants the running worker's answer
};
