// game_message_layout_test.cpp - each game-message record against its byte layout, both directions.
#include "network/game_messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// "01 ab cd" -> bytes; blanks are ignored.
std::vector<uint8_t> hexBytes(const std::string& hex) {
    // Blanks go first, so the grouping in the strings is free: "01 ab" becomes 01ab, then the
    // bytes 0x01 and 0xAB. An odd digit at the end would be dropped without notice, and a pair
    // that does not start with a hexadecimal digit makes stoi throw.
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> encoded(const netMessage_t& m) {
    // The visit picks the encoder for the type held in the variant. Only the first b.size bytes of
    // the buffer belong to the record.
    netRecordBytes_t b = std::visit([](const auto& r) { return encodeNetMessage(r); }, m);
    return {b.data.begin(), b.data.begin() + long(b.size)};
}

// Floats used below: 1.5 = 0000c03f, -2.0 = 000000c0, 100.25 = 0080c842, 0.5 = 0000003f, 1000.0 = 00007a44.
const vec3_t kPos{1.5f, -2.0f, 100.25f};
// Must be kept in step with kPos by hand: each group is one float with its low byte first.
const char* const kPosHex = "0000c03f 000000c0 0080c842";
const vec3_t kHalf{0.5f, 0.5f, 0.5f};
const char* const kHalfHex = "0000003f 0000003f 0000003f";

// The multi-byte values have bytes that all differ, so a wrong byte order or two swapped fields
// changes the result. Weapon 27 and outfit 29 are the highest values the decoder accepts.
netPlayerState_t samplePlayerState() {
    netPlayerState_t m;
    m.flags = NET_STATE_ALIVE | NET_STATE_RUNNING | NET_STATE_TERRO;
    m.headPitch = 0x80;
    m.yaw = 0xF8;
    m.roll = 0;
    m.position = kPos;
    m.tick = 0x12345678;
    m.frameA = 0x0102;
    m.frameB = 0x0304;
    m.deaths = 7;
    m.weapon = 27;
    m.outfit = 29;
    m.sequenceA = 5;
    m.sequenceB = 18;
    return m;
}

// The bytes are a std::string because some rows are joined from the shared position strings.
struct layoutCase_t {
    const char* name;
    netMessage_t message;
    std::string hex;
};

// Numbers are stored low byte first and negative ones in two's complement: 1000 in 16 bits is
// e803, and -2 in 32 bits is feffffff. Apart from chat and the player state, the kind byte is
// followed by three bytes of padding, written as zero, which put the first field at offset 4.
std::vector<layoutCase_t> layoutCases() {
    netImpact_t impact{kPos, kHalf, {-2.0f, 0.5f, 1000.0f}, NET_HIT_SKY, 0x0A0B0C0D};
    netDamage_t damage{{0.5f, -2.0f, 0.0f}, 1000, 3, 0x11223344, 5, -2};
    netProjectile_t projectile{kPos, {}, kHalf, 2};
    return {
        {"chat", netChat_t{"salut"}, "01 73616c7574 00"},
        {"empty chat", netChat_t{""}, "01 00"},
        {"player state", samplePlayerState(),
         std::string("02 51 80 f8 00 000000 ") + kPosHex + " 78563412 0201 0403 0700 1b 1d 05 12 0000"},
        {"impact", impact, std::string("03 000000 ") + kPosHex + " " + kHalfHex + " 000000c0 0000003f 00007a44 ffffffff 0d0c0b0a"},
        {"damage", damage, "04 000000 0000003f 000000c0 00000000 e803 0300 44332211 05000000 feffffff"},
        {"death", netDeath_t{1000.0f, 9}, "05 000000 00007a44 09000000"},
        {"projectile", projectile,
         std::string("06 000000 ") + kPosHex + " 00000000 00000000 00000000 " + kHalfHex + " 02000000 00000000"},
        {"game event", netGameEvent_t{GAMEEVENT_GIGN_WINS}, "07 000000 04000000"},
        {"flag sync", netFlagSync_t{10, 0, 3, 2}, "08 000000 0a000000 00000000 03000000 02000000"},
        {"kick", netKick_t{42}, "09 000000 2a000000"},
        {"score", netScore_t{-3}, "0a 000000 fdffffff"},
        {"radio", netRadio_t{42}, "0b 000000 2a000000"},
    };
}

TEST(gameMessageLayout, eachRecordEncodesToItsBytesAndDecodesBack) {
    for (const layoutCase_t& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> expected = hexBytes(c.hex);
        EXPECT_EQ(encoded(c.message), expected);
        // Exactly sized input: a read past the record would show under the address sanitizer.
        std::vector<uint8_t> input(expected);
        netMessage_t decoded;
        ASSERT_EQ(decodeAnyNetMessage(input.data(), input.size(), decoded), NET_ACCEPTED);
        EXPECT_EQ(decoded.index(), c.message.index());
        // Encoding the decoded message again compares every stored field without needing an
        // equality operator on each record type.
        EXPECT_EQ(encoded(decoded), expected);
        // Index 0 is chat, whose size depends on its text, so it has no fixed size to compare
        // with.
        if (c.message.index() != 0) {
            EXPECT_EQ(expected.size(), netRecordSize(expected[0]));
        }
    }
}

TEST(gameMessageLayout, playerStateFieldsComeBackAtTheirOffsets) {
    // In this record the position starts at offset 8, the tick at 20, the two frames at 24 and 26,
    // and the weapon and outfit at 30 and 31.
    std::vector<uint8_t> bytes = encoded(samplePlayerState());
    netPlayerState_t m;
    ASSERT_EQ(decodeNetMessage(bytes.data(), bytes.size(), m), NET_ACCEPTED);
    EXPECT_EQ(m.flags, NET_STATE_ALIVE | NET_STATE_RUNNING | NET_STATE_TERRO);
    EXPECT_EQ(m.tick, 0x12345678u);
    EXPECT_FLOAT_EQ(m.position.z, 100.25f);
    EXPECT_EQ(m.frameA, 0x0102);
    EXPECT_EQ(m.frameB, 0x0304);
    EXPECT_EQ(m.deaths, 7);
    EXPECT_EQ(m.weapon, 27);
    EXPECT_EQ(m.outfit, 29);
    EXPECT_EQ(m.sequenceA, 5);
    EXPECT_EQ(m.sequenceB, 18);
}

TEST(gameMessageLayout, paddingAndTrailingBytesAreIgnored) {
    std::vector<uint8_t> bytes = hexBytes("09 ffffff 2a000000 eeee");
    // A kick takes 8 bytes, so the last two are surplus, and its padding is deliberately not zero.
    // In the chat below, the text ends at the first NUL and the two bytes after it are dropped.
    netKick_t k;
    ASSERT_EQ(decodeNetMessage(bytes.data(), bytes.size(), k), NET_ACCEPTED);
    EXPECT_EQ(k.kickedId, 42);
    std::vector<uint8_t> chat = hexBytes("01 6f6b 00 7a7a");
    netChat_t c;
    ASSERT_EQ(decodeNetMessage(chat.data(), chat.size(), c), NET_ACCEPTED);
    EXPECT_EQ(c.text, "ok");
}

TEST(gameMessageLayout, chatTextIsCutTo154CharactersAndAtAnInnerNul) {
    // The largest record is the kind byte, 154 characters and the NUL, 156 bytes in all.
    EXPECT_EQ(encodeNetMessage(netChat_t{std::string(200, 'a')}).size, NET_CHAT_MAX_SIZE);
    // The length 5 is given because a string built from the literal alone would already stop at
    // the inner NUL. What is encoded is the kind, a, b and the NUL: 4 bytes.
    netRecordBytes_t b = encodeNetMessage(netChat_t{std::string("ab\0cd", 5)});
    EXPECT_EQ(b.size, 4u);
    EXPECT_EQ(b.data[3], 0);
}

struct angleCase_t {
    float degrees;
    float wrapped;
    uint8_t byte;
};

TEST(gameMessageLayout, anglesWrapAndRoundHalfUpToOneByte) {
    const angleCase_t cases[] = {
        {-10.0f, 350.0f, 248},   // 350 / 360 x 255 = 247.9
        {0.0f, 0.0f, 0},
        {360.0f, 360.0f, 255},   // exactly 360 stays and encodes as 255
        {370.0f, 10.0f, 7},      // 7.08
        {-370.0f, 350.0f, 248},
        {180.0f, 180.0f, 128},   // 127.5 rounds up
        {720.0f, 360.0f, 255},
    };
    for (const angleCase_t& c : cases) {
        SCOPED_TRACE(c.degrees);
        float w = wrapAngle360(c.degrees);
        EXPECT_FLOAT_EQ(w, c.wrapped);
        EXPECT_EQ(encodeAngleByte(w), c.byte);
    }
    // A full turn does not come back as 0, because the byte range covers 0 to 360 with both ends
    // included.
    EXPECT_FLOAT_EQ(decodeAngleByte(255), 360.0f);
    EXPECT_NEAR(decodeAngleByte(248), 350.1f, 0.1f);
    EXPECT_EQ(wrapAngle360(std::numeric_limits<float>::infinity()), 0.0f);
    // At this size neighbouring floats are much further apart than 360, so taking away one turn at
    // a time would leave the value unchanged and loop forever.
    EXPECT_GE(wrapAngle360(1e30f), 0.0f);  // ends, within one turn
    EXPECT_LE(wrapAngle360(1e30f), 360.0f);
}

TEST(gameMessageLayout, headPitchCoversThirtyDegreesEachWay) {
    // The range of 60 degrees is spread over 255 steps: 10 degrees gives (10 + 30) / 60 x 255 =
    // 170. Level is 127.5, which rounds up to 128. Values below -30 are not clamped but wrap round
    // in the byte.
    const struct { double degrees; uint8_t byte; } cases[] = {
        {-30.0, 0}, {0.0, 128}, {30.0, 255}, {10.0, 170}, {-45.0, 0xC1},  // below the range: low 8 bits of -63
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(encodeHeadPitch(c.degrees), c.byte);
    }
    EXPECT_NEAR(decodeHeadPitch(0), -30.0, 1e-9);
    EXPECT_NEAR(decodeHeadPitch(255), 30.0, 1e-9);
    // One step is 60 / 255, about 0.235 degrees, so the tolerance is slightly more than a step.
    EXPECT_NEAR(decodeHeadPitch(encodeHeadPitch(12.0)), 12.0, 0.25);
}

}  // namespace
