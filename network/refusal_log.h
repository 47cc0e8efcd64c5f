// refusal_log.h - refused game messages, logged at most once a second per sender with a count, so that
// a peer sending junk cannot fill the error stream nor hold up the dispatch thread writing it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

class refusalLog_t {
public:
    // Notes one refusal from sender at nowMs. True when a line is due: the first refusal of a sender,
    // and the first one a second or more after its last line; count is then the refusals since that
    // line (this one included).
    bool note(uint32_t sender, int64_t nowMs, uint32_t& count);
    // The refusals of sender not yet in a line (0 when none), and the sender forgotten.
    uint32_t forget(uint32_t sender);

private:
    struct sender_t {
        int64_t lineMs = 0;    // when its last line was written
        uint32_t unlogged = 0;  // refusals since that line
    };
    std::mutex lock;
    std::map<uint32_t, sender_t> senders;
};
