// game_message_refusal_test.cpp - malformed game-message records are refused, never read past their bytes.
#include "network/game_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Alters valid records and checks the exact reason for which each is refused. The encoder supplies
// the starting bytes, and small helpers return a copy with one field overwritten at a byte offset,
// so each case has a single fault. Decoding judges what a record can show by itself: its kind, its
// length, its text ending and the range of its fields. The validate functions then judge a decoded
// record against outside facts, namely the model's sequence count and the newest tick queued.
template <class T> std::vector<uint8_t> bytesOf(const T& m) {
    netRecordBytes_t b = encodeNetMessage(m);
    return {b.data.begin(), b.data.begin() + long(b.size)};
}

// The record comes in by value, so the caller's copy stays as it was and can serve for the next
// case. The float is copied in the machine's own byte order, which matches the record on a
// little-endian machine. The offset is not checked: four bytes must remain after it.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t offset, float f) {
    std::memcpy(b.data() + offset, &f, 4);
    return b;
}
// Chosen over the float version by the type of the last argument, so a plain 4 is written as an
// integer and not as 4.0. The shifts put the low byte first on any machine.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    return b;
}
std::vector<uint8_t> withByte(std::vector<uint8_t> b, size_t offset, uint8_t v) {
    b[offset] = v;
    return b;
}

// One valid record of every kind.
std::vector<std::vector<uint8_t>> everyKind() {
    // A new kind of record has to be added to this list to be covered by the truncation test.
    netPlayerState_t state;
    state.weapon = 3;
    return {bytesOf(netChat_t{"bonjour"}), bytesOf(state), bytesOf(netImpact_t{}), bytesOf(netDamage_t{}),
            bytesOf(netDeath_t{}), bytesOf(netProjectile_t{}), bytesOf(netGameEvent_t{}),
            bytesOf(netFlagSync_t{}), bytesOf(netKick_t{}), bytesOf(netScore_t{}), bytesOf(netRadio_t{})};
}

TEST(gameMessageRefusal, everyKindShorterThanItsSizeIsRefused) {
    for (const std::vector<uint8_t>& full : everyKind()) {
        SCOPED_TRACE(int(full[0]));
        netMessage_t m;
        // The whole record must pass first, otherwise the refusals below could come from something
        // other than the cut.
        ASSERT_EQ(decodeAnyNetMessage(full.data(), full.size(), m), NET_ACCEPTED);
        // Starts at 1 because the kind is read from the first byte; with no byte at all the
        // refusal is for an unknown kind, which the field test covers.
        for (size_t n = 1; n < full.size(); ++n) {
            // A heap copy of exactly n bytes, so that any read past it is caught by the sanitizer.
            std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
            netRefusal_t r = decodeAnyNetMessage(cut.data(), cut.size(), m);
            // Chat has no fixed size, so a cut one may be refused for its length or for its
            // missing NUL. The other kinds have one right answer.
            if (full[0] == NETMSG_CHAT)
                EXPECT_NE(r, NET_ACCEPTED) << n;  // short or without its NUL
            else
                EXPECT_EQ(r, NET_REFUSED_SHORT) << n;
        }
    }
}

TEST(gameMessageRefusal, chatTextMustEndWithinTheRecordAndTheLimit) {
    std::vector<uint8_t> exact(NET_CHAT_MAX_SIZE, 'a');
    exact[0] = NETMSG_CHAT;
    exact.back() = 0;  // 154 characters and the NUL
    netChat_t c;
    EXPECT_EQ(decodeNetMessage(exact.data(), exact.size(), c), NET_ACCEPTED);
    EXPECT_EQ(c.text.size(), NET_CHAT_MAX_TEXT);

    // This makes 157 bytes, with 155 characters before the NUL: one over the limit although the
    // text does end.
    std::vector<uint8_t> tooLong(NET_CHAT_MAX_SIZE + 1, 'a');
    tooLong[0] = NETMSG_CHAT;
    tooLong.back() = 0;  // the NUL comes one byte too late
    EXPECT_EQ(decodeNetMessage(tooLong.data(), tooLong.size(), c), NET_REFUSED_UNTERMINATED);

    std::vector<uint8_t> unterminated = {NETMSG_CHAT, 'o', 'k'};
    EXPECT_EQ(decodeNetMessage(unterminated.data(), unterminated.size(), c), NET_REFUSED_UNTERMINATED);
}

// The expected value may also be NET_ACCEPTED, so that a limit can be tested from both sides.
struct refusalCase_t {
    const char* name;
    std::vector<uint8_t> bytes;
    netRefusal_t expected;
};

TEST(gameMessageRefusal, fieldsOutsideTheirRangeOrNotFiniteAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<uint8_t> state = bytesOf(netPlayerState_t{});
    const std::vector<uint8_t> impact = bytesOf(netImpact_t{});
    // The offsets are those of the encoded records, so a change of layout must be carried over
    // here. Ranges are tested on the last value accepted and the first one refused, such as
    // weapons 27 and 28. In the player state, 12 and 16 are the second and third floats of the
    // position; in the impact, 36 is the last float before the hit flag at 40.
    const refusalCase_t cases[] = {
        {"state weapon 27", withByte(state, 30, 27), NET_ACCEPTED},
        {"state weapon 28", withByte(state, 30, 28), NET_REFUSED_OUT_OF_RANGE},
        {"state outfit 29", withByte(state, 31, 29), NET_ACCEPTED},
        {"state outfit 30", withByte(state, 31, 30), NET_REFUSED_OUT_OF_RANGE},
        {"state position NaN", with(state, 12, nan), NET_REFUSED_NOT_FINITE},
        {"state position infinite", with(state, 16, -inf), NET_REFUSED_NOT_FINITE},
        {"impact point NaN", with(impact, 4, nan), NET_REFUSED_NOT_FINITE},
        {"impact direction infinite", with(impact, 36, inf), NET_REFUSED_NOT_FINITE},
        {"impact hit flag sky", with(impact, 40, -1), NET_ACCEPTED},
        {"impact hit flag 2", with(impact, 40, 2), NET_REFUSED_OUT_OF_RANGE},
        {"impact hit flag -2", with(impact, 40, -2), NET_REFUSED_OUT_OF_RANGE},
        {"damage knock-back NaN", with(bytesOf(netDamage_t{}), 8, nan), NET_REFUSED_NOT_FINITE},
        {"death damage infinite", with(bytesOf(netDeath_t{}), 4, inf), NET_REFUSED_NOT_FINITE},
        {"projectile direction NaN", with(bytesOf(netProjectile_t{}), 32, nan), NET_REFUSED_NOT_FINITE},
        {"game event 4", with(bytesOf(netGameEvent_t{}), 4, 4), NET_ACCEPTED},
        {"game event 5", with(bytesOf(netGameEvent_t{}), 4, 5), NET_REFUSED_OUT_OF_RANGE},
        {"game event -1", with(bytesOf(netGameEvent_t{}), 4, -1), NET_REFUSED_OUT_OF_RANGE},
        {"radio slot 99", with(bytesOf(netRadio_t{}), 4, 99), NET_ACCEPTED},
        {"radio slot 100", with(bytesOf(netRadio_t{}), 4, 100), NET_REFUSED_OUT_OF_RANGE},
        {"radio slot -1", with(bytesOf(netRadio_t{}), 4, -1), NET_REFUSED_OUT_OF_RANGE},
        {"kind 0", {0, 0, 0, 0, 0, 0, 0, 0}, NET_REFUSED_UNKNOWN_KIND},
        {"kind 12", {12, 0, 0, 0, 0, 0, 0, 0}, NET_REFUSED_UNKNOWN_KIND},
        {"nothing", {}, NET_REFUSED_UNKNOWN_KIND},
    };
    for (const refusalCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        netMessage_t m;
        EXPECT_EQ(decodeAnyNetMessage(c.bytes.data(), c.bytes.size(), m), c.expected) << netRefusalText(c.expected);
    }
}

TEST(gameMessageRefusal, aDecoderRefusesAnotherKind) {
    // A score and a radio record are both 8 bytes long, so only the kind byte can tell them apart.
    std::vector<uint8_t> score = bytesOf(netScore_t{4});
    netRadio_t radio;
    EXPECT_EQ(decodeNetMessage(score.data(), score.size(), radio), NET_REFUSED_UNKNOWN_KIND);
    netChat_t chat;
    // With a size of 0 the pointer must not be read, not even for the kind.
    EXPECT_EQ(decodeNetMessage(nullptr, 0, chat), NET_REFUSED_UNKNOWN_KIND);
}

TEST(gameMessageRefusal, playerStateSequencesAreBoundedByTheModel) {
    netPlayerState_t m;
    // Sequences count from 0, so 9 is the last one of a model with 10 and is too high for a model
    // with 9.
    m.sequenceA = 9;
    m.sequenceB = 2;
    EXPECT_EQ(validatePlayerState(m, 10, std::nullopt), NET_ACCEPTED);
    EXPECT_EQ(validatePlayerState(m, 9, std::nullopt), NET_REFUSED_OUT_OF_RANGE);
    // The first sequence goes back to 0 so that only the second is out of range, which shows that
    // both are checked.
    m.sequenceA = 0;
    m.sequenceB = 10;
    EXPECT_EQ(validatePlayerState(m, 10, std::nullopt), NET_REFUSED_OUT_OF_RANGE);
    // A model that did not load has no sequences: it poses sequence 0, and the record still counts.
    EXPECT_EQ(validatePlayerState(m, 0, std::nullopt), NET_ACCEPTED);
    m.tick = 1000;
    EXPECT_EQ(validatePlayerState(m, 0, 900u), NET_ACCEPTED);
    m.tick = 800;
    EXPECT_EQ(validatePlayerState(m, 0, 900u), NET_REFUSED_TICK_BACKWARDS) << "the tick is still checked";
}

TEST(gameMessageRefusal, ticksGoingBackwardsAreRefusedAcrossTheWrap) {
    // Ticks are compared as distances modulo 2^32. From 0xFFFFFFF0 to 5 is 21 steps forward, so 5
    // is newer; the other way round it is 21 steps back and refused.
    const struct { uint32_t tick; std::optional<uint32_t> newest; netRefusal_t expected; } cases[] = {
        {1000, std::nullopt, NET_ACCEPTED},     // nothing queued yet
        {1000, 1000u, NET_ACCEPTED},            // an equal tick is accepted
        {1100, 1000u, NET_ACCEPTED},
        {999, 1000u, NET_REFUSED_TICK_BACKWARDS},
        {5, 0xFFFFFFF0u, NET_ACCEPTED},         // the counter wrapped: 5 comes after
        {0xFFFFFFF0u, 5u, NET_REFUSED_TICK_BACKWARDS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        netPlayerState_t s;
        s.tick = c.tick;
        // A count of 1 lets sequence 0 through, so the tick alone decides. The impact below has to
        // give the same answer, as both kinds follow one rule.
        EXPECT_EQ(validatePlayerState(s, 1, c.newest), c.expected);
        netImpact_t i;
        i.tick = c.tick;
        EXPECT_EQ(validateImpact(i, c.newest), c.expected);
    }
}

}  // namespace
