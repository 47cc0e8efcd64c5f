// session_ids.cpp - player ids: random non-zero 32-bit values, never handed out twice by this process.
#include "platform/session/session_internal.h"

#include <sys/random.h>

#include <unordered_set>

namespace {
std::mutex idLock;
std::unordered_set<uint32_t>& seenIds() {
    static std::unordered_set<uint32_t> ids;
    return ids;
}
uint32_t random32() {
    uint32_t v = 0;
    while (getrandom(&v, sizeof v, 0) != sizeof v) {
    }
    return v;
}
}  // namespace

uint32_t sessionAllocateId() {
    std::lock_guard<std::mutex> lock(idLock);
    for (;;) {
        uint32_t id = random32();
        if (id != 0 && seenIds().insert(id).second) return id;
    }
}

void sessionNoteId(uint32_t id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(idLock);
    seenIds().insert(id);
}
