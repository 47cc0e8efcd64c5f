// game_message_senders_test.cpp - who each sender sends to, how, and when it sends nothing.
#include "network/game_message_senders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One captured sendTo call. The payload is copied into a vector, so a test can decode it after the
// sender has returned and its span is gone.
struct sent_t {
    sessionPlayerId_t to;
    std::vector<uint8_t> bytes;
    bool guaranteed;
    uint32_t flags;
    uint32_t timeoutMs;
};

// Records every send and every hook call, in order.
struct fakeGame_t : gameSender_t, gameSenderHooks_t {
    // Sends and hook calls both append to events, which is what lets a test compare their relative
    // order; sends keeps the full details.
    std::vector<sent_t> sends;
    std::vector<std::string> events;
    void sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool guaranteed, uint32_t extraFlags,
                uint32_t timeoutMs) override {
        sends.push_back({to, {bytes.begin(), bytes.end()}, guaranteed, extraFlags, timeoutMs});
        // The first payload byte is the record's kind, so a death logs as "send 5". Reading it
        // needs a payload of at least one byte.
        events.push_back("send " + std::to_string(bytes[0]));
    }
    void playSoundAt(int slot, const vec3_t&) override { events.push_back("sound " + std::to_string(slot)); }
    void returnFlagHome(int32_t id) override { events.push_back("flag home " + std::to_string(id)); }
};

constexpr uint32_t kHigh = SESSION_SEND_PRIORITY_HIGH;
constexpr sessionPlayerId_t kAll = SESSION_ID_ALL_PLAYERS;

// One row of the routing table: how to call a sender, and the destination, flags and timeout it
// must use. The player count stays a parameter so the same row can run for a lone player, an empty
// game and a game of two.
struct senderCase_t {
    const char* name;
    std::function<void(fakeGame_t&, int playerCount)> send;
    uint8_t kind;
    bool sentWhileAlone;
    sessionPlayerId_t to;
    bool guaranteed;
    uint32_t flags;
    uint32_t timeoutMs;
};

// Runs each row three times with a fresh fake, so nothing recorded for one player count leaks into
// the next.
TEST(gameMessageSenders, eachKindGoesToItsDestinationWithItsFlags) {
    const senderCase_t cases[] = {
        {"chat", [](fakeGame_t& g, int n) { sendNetChat(g, n, "salut"); }, NETMSG_CHAT, false, kAll, true, 0, 0},
        {"player state",
         [](fakeGame_t& g, int n) {
             netLocalPlayer_t p;
             sendNetPlayerState(g, n, p, 1);
         },
         NETMSG_PLAYERSTATE, true, kAll, false, NET_UNRELIABLE_FLAGS, 100},
        {"impact", [](fakeGame_t& g, int n) { sendNetImpact(g, g, n, 0, {1, 2, 3}, {}, {}, NET_HIT_MAP, 5); },
         NETMSG_IMPACT, false, kAll, false, NET_UNRELIABLE_FLAGS, 100},
        {"damage", [](fakeGame_t& g, int n) { sendNetDamage(g, n, 17, {}, 40, 2, 900, 901); }, NETMSG_DAMAGE, false,
         17, true, 0, 0},
        {"death", [](fakeGame_t& g, int n) { sendNetDeath(g, g, n, 3, 17, 1000.0f); }, NETMSG_DEATH, true, kAll, true,
         kHigh, 0},
        {"projectile", [](fakeGame_t& g, int n) { sendNetProjectile(g, n, 1, {}, {0, 0, 1}); }, NETMSG_PROJECTILE,
         false, kAll, false, NET_UNRELIABLE_FLAGS, 100},
        {"game event", [](fakeGame_t& g, int n) { sendNetGameEvent(g, n, GAMEEVENT_SYNC_REQUEST); },
         NETMSG_GAMEEVENT, true, kAll, true, 0, 0},
        {"flag sync", [](fakeGame_t& g, int n) { sendNetFlagSync(g, n, true, netFlagSync_t{}); }, NETMSG_FLAGSYNC,
         true, kAll, true, 0, 0},
        {"score", [](fakeGame_t& g, int n) { sendNetScore(g, n, 12); }, NETMSG_SCORE, true, kAll, true, kHigh, 0},
        {"radio", [](fakeGame_t& g, int n) { sendNetRadio(g, n, 42); }, NETMSG_RADIO, true, kAll, false,
         SESSION_SEND_PRIORITY_LOW, 0},
    };
    for (const senderCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        fakeGame_t alone;
        // With one player only the kinds marked sentWhileAlone go out. Chat, impact, damage and
        // projectile stay silent.
        c.send(alone, 1);
        EXPECT_EQ(alone.sends.size(), c.sentWhileAlone ? 1u : 0u);

        fakeGame_t none;
        // Zero players silences the kinds marked sentWhileAlone too, so their condition is at
        // least one player, not simply any count.
        c.send(none, 0);
        EXPECT_TRUE(none.sends.empty());

        fakeGame_t g;
        c.send(g, 2);
        ASSERT_EQ(g.sends.size(), 1u);
        const sent_t& s = g.sends[0];
        EXPECT_EQ(s.bytes[0], c.kind);
        // The record size is a lower bound here; the decode at the end of the loop checks that the
        // bytes form an acceptable record.
        EXPECT_GE(s.bytes.size(), netRecordSize(c.kind));
        EXPECT_EQ(s.to, c.to);
        EXPECT_EQ(s.guaranteed, c.guaranteed);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.timeoutMs, c.timeoutMs);
        netMessage_t m;
        EXPECT_EQ(decodeAnyNetMessage(s.bytes.data(), s.bytes.size(), m), NET_ACCEPTED);
    }
}

TEST(gameMessageSenders, chatIsCutTo154Characters) {
    fakeGame_t g;
    // The cut is checked on the decoded text, so it covers the sender's limit and the record's
    // round trip together: 300 characters in, 154 out.
    sendNetChat(g, 3, std::string(300, 'x'));
    ASSERT_EQ(g.sends.size(), 1u);
    netChat_t c;
    ASSERT_EQ(decodeNetMessage(g.sends[0].bytes.data(), g.sends[0].bytes.size(), c), NET_ACCEPTED);
    EXPECT_EQ(c.text, std::string(154, 'x'));
}

// Building the message also changes the local player: angles outside one turn are written back
// wrapped, -10 as 350 and 370 as 10. Callers must expect their argument to be modified.
TEST(gameMessageSenders, playerStateWrapsTheLocalAnglesAndSetsTheFlagBits) {
    netLocalPlayer_t p;
    p.angles[1] = -10.0f;
    p.angles[2] = 370.0f;
    p.dead = false;
    p.crouching = true;
    p.onGround = false;
    p.running = true;
    p.moveDirection = -1;
    p.team = 1;
    p.headPitch = 30.0;
    p.frameA = 12.9f;
    p.frameB = -3.0f;
    p.deaths = 70000;  // low 16 bits
    p.weapon = 27;
    p.outfit = 21;
    p.sequenceA = 4;
    p.sequenceB = 18;
    netPlayerState_t m = buildNetPlayerState(p, 0xCAFE);
    EXPECT_FLOAT_EQ(p.angles[1], 350.0f);
    EXPECT_FLOAT_EQ(p.angles[2], 10.0f);
    // A full turn is spread over about the range of a byte, so 350 degrees becomes 248 and 10
    // degrees becomes 7. Without the wrap first, -10 would have no place in that range.
    EXPECT_EQ(m.yaw, 248);
    EXPECT_EQ(m.roll, 7);
    // Two bits are the inverse of their fields: ALIVE comes from dead being false and AIRBORNE
    // from onGround being false. A moveDirection of -1 leaves FORWARD clear.
    EXPECT_EQ(m.flags, NET_STATE_ALIVE | NET_STATE_CROUCHING | NET_STATE_AIRBORNE | NET_STATE_RUNNING | NET_STATE_TERRO);
    EXPECT_EQ(m.headPitch, 255);
    EXPECT_EQ(m.tick, 0xCAFEu);
    EXPECT_EQ(m.frameA, 12);  // truncated toward zero
    // A negative frame is clamped to 0 instead of wrapping round to a large unsigned number.
    EXPECT_EQ(m.frameB, 0);
    // Only the low 16 bits travel, so 70000 deaths arrive as 4464.
    EXPECT_EQ(m.deaths, 70000 - 65536);
    EXPECT_EQ(m.weapon, 27);
    EXPECT_EQ(m.outfit, 21);

    netLocalPlayer_t still;
    still.dead = true;
    still.moveDirection = 1;
    still.stateBit3 = true;
    // Comparing the whole flag value also pins the defaults: a fresh player counts as on the
    // ground, not crouching, not running and not on team 1, or further bits would show.
    EXPECT_EQ(buildNetPlayerState(still, 0).flags, NET_STATE_FORWARD | NET_STATE_BIT3);
}

TEST(gameMessageSenders, impactPlaysItsSoundEvenWhenAlone) {
    // The draws sit at the edges of the slots and fit 56 + draw * 3 / 32767 rounded down: 16383
    // gives 57, 32766 still gives 58, and the full 32767 reaches 59.
    const struct { int draw; int slot; } cases[] = {{0, 56}, {16383, 57}, {32766, 58}, {32767, 59}};
    for (const auto& c : cases) {
        fakeGame_t g;
        sendNetImpact(g, g, 1, c.draw, {}, {}, {}, NET_HIT_MAP, 0);
        EXPECT_EQ(g.events, std::vector<std::string>{"sound " + std::to_string(c.slot)});
    }
    fakeGame_t g;
    sendNetImpact(g, g, 2, 0, {}, {}, {}, NET_HIT_PLAYER, 0);
    // With a second player present the local sound still comes first, then the impact record,
    // whose kind is 3.
    EXPECT_EQ(g.events, (std::vector<std::string>{"sound 56", "send 3"}));
}

TEST(gameMessageSenders, deathReturnsTheLocalFlagBeforeSending) {
    fakeGame_t g;
    sendNetDeath(g, g, 1, 5, 9, 1000.0f);
    // The two 5s are unrelated: the first is the id passed for the dying player, the second is the
    // kind byte of the death record. The flag goes home even with one player in the game.
    EXPECT_EQ(g.events, (std::vector<std::string>{"flag home 5", "send 5"}));
    netDeath_t d;
    ASSERT_EQ(decodeNetMessage(g.sends[0].bytes.data(), g.sends[0].bytes.size(), d), NET_ACCEPTED);
    EXPECT_EQ(d.killerId, 9);
    EXPECT_EQ(d.damage, 1000.0f);
}

TEST(gameMessageSenders, damageCarriesTheShooterIdsToTheVictimOnly) {
    fakeGame_t g;
    // Each argument has a different value, so two fields swapped between sender and decoder would
    // fail the checks below.
    sendNetDamage(g, 4, 33, {0, 0, 5}, 1000, 6, 1234, 5678);
    ASSERT_EQ(g.sends.size(), 1u);
    EXPECT_EQ(g.sends[0].to, 33u);
    netDamage_t d;
    ASSERT_EQ(decodeNetMessage(g.sends[0].bytes.data(), g.sends[0].bytes.size(), d), NET_ACCEPTED);
    EXPECT_EQ(d.victimId, 33);
    EXPECT_EQ(d.damage, 1000);
    EXPECT_EQ(d.victimDeaths, 6);
    EXPECT_EQ(d.shooterParticipation, 1234);
    EXPECT_EQ(d.shooterAccountId, 5678);
}

TEST(gameMessageSenders, flagSyncOnlyFromTheHost) {
    fakeGame_t g;
    // Four players are present, so the false host argument alone is what stops the send.
    sendNetFlagSync(g, 4, false, netFlagSync_t{1, 2, 3, 4});
    EXPECT_TRUE(g.sends.empty());
}

// The typed number counts from 1 and the returned index from 0, so "KILL:2" gives 1. The word
// ignores case, blanks around it are skipped, one character is taken as the separator, and the
// number must lie between 1 and the player count. An overflowing number gives no index.
TEST(gameMessageSenders, kickCommandNamesAPlayerInJoinOrder) {
    const struct { const char* text; int players; std::optional<int> index; } cases[] = {
        {"KILL:2", 3, 1},
        {"kill#3", 3, 2},
        {"  Kill : 1", 3, 0},
        {"KILL 12", 3, 1},      // the blank is skipped: "1" is the separator, 2 the number
        {"KILL 3", 3, std::nullopt},  // a one-digit number is eaten as the separator
        {"KILLS3", 3, 2},       // four characters make the word; "S" separates
        {"KILL:+2", 3, 1},
        {"KILL:0", 3, std::nullopt},
        {"KILL:4", 3, std::nullopt},
        {"KILL:-1", 3, std::nullopt},
        {"KILL:99999999999999999999", 3, std::nullopt},
        {"KIL:1", 3, std::nullopt},
        {"KICK:1", 3, std::nullopt},
        {"KILL:", 3, std::nullopt},
        {"", 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseKickCommand(c.text, c.players), c.index);
    }
}

TEST(gameMessageSenders, kickIsSentOnlyByTheHost) {
    const int32_t ids[] = {101, 202, 303};
    fakeGame_t client;
    // The text and ids are valid, so only the missing host role keeps this from sending.
    runKickCommand(client, "KILL:2", ids, false);
    EXPECT_TRUE(client.sends.empty());

    fakeGame_t host;
    // "KILL:2" parses to index 1, which picks 202 from ids. The record goes to everyone and names
    // the kicked player inside, unlike damage, which is addressed to one player.
    runKickCommand(host, "KILL:2", ids, true);
    ASSERT_EQ(host.sends.size(), 1u);
    EXPECT_EQ(host.sends[0].to, kAll);
    EXPECT_TRUE(host.sends[0].guaranteed);
    netKick_t k;
    ASSERT_EQ(decodeNetMessage(host.sends[0].bytes.data(), host.sends[0].bytes.size(), k), NET_ACCEPTED);
    EXPECT_EQ(k.kickedId, 202);
}

}  // namespace
