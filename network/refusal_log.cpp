// refusal_log.cpp - one line a second per sender of refused game messages.
#include "network/refusal_log.h"

// Counts refused messages per sender under one lock and lets a line through at most once a second:
// refusals at 0, 300 and 1000 ms give true with 1, false, then true with 2.
bool refusalLog_t::note(uint32_t sender, int64_t nowMs, uint32_t& count) {
    std::lock_guard<std::mutex> hold(lock);
    auto [it, first] = senders.try_emplace(sender);
    sender_t& s = it->second;
    ++s.unlogged;
    if (!first && nowMs - s.lineMs < 1000) return false;
    count = s.unlogged;
    s.unlogged = 0;
    s.lineMs = nowMs;
    return true;
}

uint32_t refusalLog_t::forget(uint32_t sender) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = senders.find(sender);
    if (it == senders.end()) return 0;
    const uint32_t left = it->second.unlogged;
    senders.erase(it);
    return left;
}
