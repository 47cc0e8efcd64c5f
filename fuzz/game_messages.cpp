// game_messages.cpp - fuzz target: arbitrary bytes into every game-message and session-record decoder.
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "network/session_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Runs one input through each decoder in turn and traps when an accepted result breaks its rule:
// messages must survive encoding and decoding again, session rules must format into text that
// parses, join reply names must be terminated, and a kick index must lie below 16. Refusing the
// input is a normal outcome, so the checks apply only after acceptance.
netRecordBytes_t encodeAny(const netMessage_t& m) {
    return std::visit([](const auto& r) { return encodeNetMessage(r); }, m);
}

// What decodes must encode into a record that decodes to the same encoding.
void checkDecode(const uint8_t* data, size_t size) {
    netMessage_t m;
    if (decodeAnyNetMessage(data, size, m) != NET_ACCEPTED) return;
    if (size < netRecordSize(data[0])) __builtin_trap();
    netRecordBytes_t once = encodeAny(m);
    netMessage_t again;
    if (decodeAnyNetMessage(once.data.data(), once.size, again) != NET_ACCEPTED) __builtin_trap();
    netRecordBytes_t twice = encodeAny(again);
    // The two encodings are compared with each other, not with the input, which may be longer than
    // the record.
    if (twice.size != once.size || std::memcmp(twice.data.data(), once.data.data(), once.size) != 0) __builtin_trap();
    if (const netPlayerState_t* s = std::get_if<netPlayerState_t>(&m)) {
        // Flipping the top bit puts the third argument half the 32-bit range from the record's
        // tick: 5 becomes 0x80000005.
        validatePlayerState(*s, int(data[size - 1]), s->tick ^ 0x80000000u);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkDecode(data, size);
    // The same bytes as every kind, each in a buffer of exactly the input's size.
    if (size > 0) {
        std::vector<uint8_t> copy(data, data + size);
        // The counter is a uint8_t, so this loop ends only while NETMSG_KIND_COUNT is below 255.
        for (uint8_t kind = 1; kind <= NETMSG_KIND_COUNT; ++kind) {
            copy[0] = kind;
            checkDecode(copy.data(), copy.size());
        }
    }
    sessionRulesFields_t rules;
    if (parseSessionRules(data, size, rules)) {
        std::array<uint8_t, SESSION_RULES_SIZE> text = formatSessionRules(rules);
        sessionRulesFields_t back;
        // Longer mode codes are still formatted, but need not parse back.
        if (rules.modeCode.size() < 40 && !parseSessionRules(text.data(), text.size(), back)) __builtin_trap();
    }
    joinReply_t reply;
    if (decodeJoinReply(data, size, reply) && (!std::memchr(reply.mapName, 0, sizeof reply.mapName) ||
                                               !std::memchr(reply.mapHost, 0, sizeof reply.mapHost)))
        __builtin_trap();
    std::optional<int> kick = parseKickCommand(std::string_view(reinterpret_cast<const char*>(data), size), 16);
    if (kick && (*kick < 0 || *kick >= 16)) __builtin_trap();
    return 0;
}
