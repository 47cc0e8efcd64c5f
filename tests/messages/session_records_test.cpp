// session_records_test.cpp - the rules text, the join reply, the session list's text and player contexts.
#include "network/session_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 29 characters, the exact length the parser accepts: 27 stars, a dash and a star. The lone dash
// makes a shifted or reversed copy visible.
std::string weapons() { return std::string(27, '*') + "-*"; }

// thirdPersonAllowed and autoBalance keep their defaults, which the tests expect to read as off.
// Mixed on and off values reveal flags written in the wrong order.
sessionRulesFields_t sampleRules() {
    sessionRulesFields_t r;
    r.modeCode = "CTF";
    r.damageMode = DAMAGE_SELF;
    r.weaponAvailability = weapons();
    r.lanMode = true;
    r.headshotOnly = true;
    return r;
}

// Adds no terminating zero, so the parser has to stop at the given size.
std::vector<uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(sessionRules, modeCodeFollowsTheFlagsInOrder) {
    // The first true flag wins, so CTF is chosen even with the other three set. With none set the
    // code falls back to CAR.
    EXPECT_STREQ(sessionModeCode(true, true, true, true), "CTF");
    EXPECT_STREQ(sessionModeCode(false, true, true, false), "DUEL");
    EXPECT_STREQ(sessionModeCode(false, false, true, true), "SNI");
    EXPECT_STREQ(sessionModeCode(false, false, false, true), "EQU");
    EXPECT_STREQ(sessionModeCode(false, false, false, false), "CAR");
}

TEST(sessionRules, textCarriesTheSevenFieldsAndReadsBack) {
    std::array<uint8_t, SESSION_RULES_SIZE> bytes = formatSessionRules(sampleRules());
    // Field order is mode, damage mode, weapons, LAN, third person, headshot only, auto balance.
    // DAMAGE_SELF is written as 2. Building a string from the pointer stops at the first zero and
    // leaves the padding out.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "CTF 2 " + weapons() + " 1 0 1 0");
    EXPECT_EQ(bytes.back(), 0);  // zero-filled

    sessionRulesFields_t r;
    ASSERT_TRUE(parseSessionRules(bytes.data(), bytes.size(), r));
    EXPECT_EQ(r.modeCode, "CTF");
    EXPECT_EQ(r.damageMode, DAMAGE_SELF);
    EXPECT_EQ(r.weaponAvailability, weapons());
    EXPECT_TRUE(r.lanMode);
    EXPECT_FALSE(r.thirdPersonAllowed);
    EXPECT_TRUE(r.headshotOnly);
    EXPECT_FALSE(r.autoBalance);
}

TEST(sessionRules, anyNonzeroFlagMeansOn) {
    // The last four fields are 0, 7, -1 and 2. Negative numbers count as on, so the flags are
    // tested against zero rather than compared with 1.
    std::vector<uint8_t> b = textBytes("DUEL 0 " + weapons() + " 0 7 -1 2");
    sessionRulesFields_t r;
    ASSERT_TRUE(parseSessionRules(b.data(), b.size(), r));  // no NUL: the bytes end the text
    EXPECT_FALSE(r.lanMode);
    EXPECT_TRUE(r.thirdPersonAllowed);
    EXPECT_TRUE(r.headshotOnly);
    EXPECT_TRUE(r.autoBalance);
}

TEST(sessionRules, malformedRulesAreRefusedAndChangeNothing) {
    const std::string w = weapons();
    const std::string cases[] = {
        "CTF 0 " + w + " 1 0 1",          // six fields
        "CTF x " + w + " 1 0 1 0",        // not a number
        "CTF 3 " + w + " 1 0 1 0",        // friendly-fire mode out of range
        "CTF -1 " + w + " 1 0 1 0",
        "CTF 0 " + w + "* 1 0 1 0",       // 30 weapon characters
        "CTF 0 " + w.substr(1) + " 1 0 1 0",
        "CTF 0 " + w + " 1 0 1 99999999999",
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::vector<uint8_t> b = textBytes(text);
        // Starts from known values so that a partial write shows: most rows carry a damage mode of
        // 0, which would replace DAMAGE_SELF if fields were stored before the whole text was
        // checked.
        sessionRulesFields_t r = sampleRules();
        EXPECT_FALSE(parseSessionRules(b.data(), b.size(), r));
        EXPECT_EQ(r.modeCode, "CTF");
        EXPECT_EQ(r.damageMode, DAMAGE_SELF);
    }
}

TEST(sessionRules, textPastOneHundredBytesIsNotRead) {
    // The last field starts beyond the rules' 100 bytes.
    std::vector<uint8_t> b = textBytes("CTF 0 " + weapons() + " 1 0 1" + std::string(70, ' ') + "0");
    // The text is 112 bytes with its last digit at offset 111. Within the first 100 bytes there
    // are only six fields, so the parse must fail although the full text is well formed.
    ASSERT_GT(b.size(), SESSION_RULES_SIZE);
    sessionRulesFields_t r;
    EXPECT_FALSE(parseSessionRules(b.data(), b.size(), r));
}

TEST(joinReply, layoutIsMapNameThenMapHostZeroFilled) {
    // The map name has 256 bytes and the host 50 after it, which makes 306 in all. Both are
    // zero-filled: offset 8 follows the eight letters of "bv_arena", 255 ends the name field and
    // 305 ends the host field.
    std::array<uint8_t, JOIN_REPLY_SIZE> b = encodeJoinReply(makeJoinReply("bv_arena", "maps.example.org"));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "bv_arena");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 256), "maps.example.org");
    EXPECT_EQ(b[8], 0);
    EXPECT_EQ(b[255], 0);
    EXPECT_EQ(b[305], 0);

    joinReply_t r;
    ASSERT_TRUE(decodeJoinReply(b.data(), b.size(), r));
    EXPECT_STREQ(r.mapName, "bv_arena");
    EXPECT_STREQ(r.mapHost, "maps.example.org");
}

TEST(joinReply, longTextsAreCutToTheirFields) {
    // Each field keeps its last byte for the terminator, so 256 bytes hold 255 characters and 50
    // bytes hold 49.
    joinReply_t r = makeJoinReply(std::string(300, 'm'), std::string(80, 'h'));
    EXPECT_EQ(std::strlen(r.mapName), 255u);
    EXPECT_EQ(std::strlen(r.mapHost), 49u);
}

TEST(joinReply, shortOrUnterminatedRepliesAreRefused) {
    std::array<uint8_t, JOIN_REPLY_SIZE> good = encodeJoinReply(makeJoinReply("bv_ctf", "h"));
    joinReply_t r;
    // One byte short is enough for refusal, since the decoder needs the complete reply.
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    EXPECT_FALSE(decodeJoinReply(shorter.data(), shorter.size(), r));
    EXPECT_FALSE(decodeJoinReply(nullptr, 0, r));

    std::vector<uint8_t> noNameNul(good.begin(), good.end());
    // Fills the entire name field so that no terminator is left inside it. Accepting this would
    // let a string read run on into the host field.
    std::memset(noNameNul.data(), 'x', 256);
    EXPECT_FALSE(decodeJoinReply(noNameNul.data(), noNameNul.size(), r));

    std::vector<uint8_t> noHostNul(good.begin(), good.end());
    // The same check for the host, where reading on would leave the reply altogether.
    std::memset(noHostNul.data() + 256, 'x', 50);
    EXPECT_FALSE(decodeJoinReply(noHostNul.data(), noHostNul.size(), r));
}

TEST(sessionEntry, displayTextHasTwoFormsAndThePrivateSuffix) {
    sessionEntry_t e;
    // A maximum of 0 selects the form without "/max", which also ends in two spaces instead of
    // one. The private suffix is appended after that ending.
    formatSessionEntryText(e, "Partie", 3, 8, 12, false);
    EXPECT_STREQ(e.displayText, "Partie (3/8) (12ms) ");
    formatSessionEntryText(e, "Partie", 3, 0, 12, false);
    EXPECT_STREQ(e.displayText, "Partie (3) (12ms)  ");
    formatSessionEntryText(e, "Partie", 1, 0, 40, true);
    EXPECT_STREQ(e.displayText, "Partie (1) (40ms)  privee");
    // A 400-character name fills the buffer: the text is cut to leave exactly one byte for the
    // terminator, and the later parts are lost.
    formatSessionEntryText(e, std::string(400, 'n'), 1, 2, 3, true);
    EXPECT_EQ(std::strlen(e.displayText), sizeof e.displayText - 1);
}

TEST(playerContext, nameIsCutToThirteenCharacters) {
    const char name[] = "un_nom_bien_trop_long";
    // The length excludes the array's terminating zero. A new context starts with one reference,
    // and its 13-character name is still terminated.
    playerContext_t c = makePlayerContext(77, name, sizeof name - 1);
    EXPECT_EQ(c.refCount, 1);
    EXPECT_EQ(c.dpnid, 77u);
    EXPECT_STREQ(c.name, "un_nom_bien_t");
}

}  // namespace
