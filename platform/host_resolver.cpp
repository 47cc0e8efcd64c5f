// host_resolver.cpp - one worker per resolution; the answer is published by the state's store.
#include "platform/host_resolver.h"

// Runs one name lookup at a time on its own thread, while the caller starts, polls and resets. The
// worker writes result before storing state, so poll may copy it once it sees RESOLVE_DONE.
hostResolver_t::~hostResolver_t() {
    if (worker.joinable()) worker.join();
}

bool hostResolver_t::start(const std::string& host, int port) {
    if (worker.joinable()) {
        if (state.load() == RESOLVE_RUNNING) return false;
        worker.join();
    }
    abandoned = false;
    state.store(RESOLVE_RUNNING);
    worker = std::thread([this, host, port] {
        socketAddress_t found;
        const bool ok = resolveHost(host, port, found);
        if (ok) result = found;
        state.store(ok ? RESOLVE_DONE : RESOLVE_FAILED);
    });
    return true;
}

hostResolver_t::state_t hostResolver_t::poll(socketAddress_t& address) {
    if (abandoned) return RESOLVE_IDLE;
    const int s = state.load();
    if (s == RESOLVE_DONE) address = result;
    return state_t(s);
}

void hostResolver_t::reset() {
    if (state.load() == RESOLVE_RUNNING) {
        // The worker cannot be stopped, so its answer is hidden: poll reports RESOLVE_IDLE until a
        // later start succeeds.
        abandoned = true;
        return;
    }
    if (worker.joinable()) worker.join();
    state.store(RESOLVE_IDLE);
}
