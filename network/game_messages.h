// game_messages.h - the eleven game-message records, their sizes, encoders, decoders and checks.
//
// Decoding checks everything a record holds on its own: its size, the chat text's NUL, finite
// floats, and the ranges that do not depend on the game (weapon 0..27, outfit 0..29, sound slot
// 0..99, hit flag -1..1, event code 0..4). What depends on the game's state (the sender's body
// model's sequence count, the newest tick already queued for the sender) is checked afterwards by
// the validate functions below, which the receiver calls with those bounds. A refused record is
// dropped by the receiver; nothing is read outside the received bytes.
#pragma once

#include "core/math3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

enum netMessageKind_t : uint8_t {
    NETMSG_CHAT = 1,
    NETMSG_PLAYERSTATE = 2,
    NETMSG_IMPACT = 3,
    NETMSG_DAMAGE = 4,
    NETMSG_DEATH = 5,
    NETMSG_PROJECTILE = 6,
    NETMSG_GAMEEVENT = 7,
    NETMSG_FLAGSYNC = 8,
    NETMSG_KICK = 9,
    NETMSG_SCORE = 10,
    NETMSG_RADIO = 11,
};
constexpr int NETMSG_KIND_COUNT = 11;

// Size in bytes of each kind's record (the chat record: its smallest, an empty text).
constexpr size_t netRecordSizes[NETMSG_KIND_COUNT + 1] = {0, 2, 36, 48, 32, 12, 48, 8, 20, 8, 8, 8};
// Smallest size of a record of that kind; 0 for a byte that names no kind.
constexpr size_t netRecordSize(uint8_t kind) { return kind >= 1 && kind <= NETMSG_KIND_COUNT ? netRecordSizes[kind] : 0; }

constexpr size_t NET_CHAT_MAX_TEXT = 154;  // characters of a chat text
constexpr size_t NET_CHAT_MAX_SIZE = NET_CHAT_MAX_TEXT + 2;
constexpr int NET_OUTFIT_COUNT = 30;
constexpr int NET_SOUND_SLOT_COUNT = 100;

// Flag bits of the player-state record (byte 1).
enum : uint8_t {
    NET_STATE_ALIVE = 0x01,
    NET_STATE_CROUCHING = 0x02,
    NET_STATE_AIRBORNE = 0x04,   // not on the ground
    NET_STATE_BIT3 = 0x08,
    NET_STATE_RUNNING = 0x10,
    NET_STATE_FORWARD = 0x20,    // move direction above 0
    NET_STATE_TERRO = 0x40,      // team TERRO; clear for GIGN
};

// Hit flags of the impact record.
enum : int32_t { NET_HIT_SKY = -1, NET_HIT_MAP = 0, NET_HIT_PLAYER = 1 };

enum : int32_t {
    GAMEEVENT_FLAG_TAKEN = 0,
    GAMEEVENT_FLAG_SCORED = 1,
    GAMEEVENT_SYNC_REQUEST = 2,
    GAMEEVENT_TERRO_WINS = 3,
    GAMEEVENT_GIGN_WINS = 4,
};

struct netChat_t {
    std::string text;  // Latin-1 bytes, at most NET_CHAT_MAX_TEXT (longer texts are cut when encoded)
};

// Angles and the head pitch travel as one byte each; see the encode and decode helpers below.
struct netPlayerState_t {
    uint8_t flags = 0;
    uint8_t headPitch = 0;
    uint8_t yaw = 0;      // angles[1]
    uint8_t roll = 0;     // angles[2]
    vec3_t position;
    uint32_t tick = 0;
    uint16_t frameA = 0;
    uint16_t frameB = 0;
    uint16_t deaths = 0;
    uint8_t weapon = 0;
    uint8_t outfit = 0;
    uint8_t sequenceA = 0;
    uint8_t sequenceB = 0;
};

struct netImpact_t {
    vec3_t point;      // (0, 0, 0) when the shot hit nothing
    vec3_t origin;
    vec3_t direction;  // the negated surface normal at the hit
    int32_t hitFlag = NET_HIT_MAP;
    uint32_t tick = 0;
};

struct netDamage_t {
    vec3_t knockback;
    uint16_t damage = 0;        // 1000: headshot
    uint16_t victimDeaths = 0;
    int32_t shooterParticipation = 0;
    int32_t victimId = 0;
    int32_t shooterAccountId = 0;
};

struct netDeath_t {
    float damage = 0;     // 1000.0: headshot
    int32_t killerId = 0;
};

struct netProjectile_t {
    vec3_t start;
    vec3_t unused;        // sent as zeros, not read
    vec3_t direction;
    int32_t kind = 0;     // 1 grenade, 2 missile, 3 smoke grenade, any other laser mine
};

struct netGameEvent_t { int32_t code = 0; };
struct netFlagSync_t {
    int32_t gignCarrier = 0;   // 0: nobody
    int32_t terroCarrier = 0;
    int32_t scoreGign = 0;
    int32_t scoreTerro = 0;
};
struct netKick_t { int32_t kickedId = 0; };
struct netScore_t { int32_t frags = 0; };
struct netRadio_t { int32_t soundSlot = 0; };

using netMessage_t = std::variant<netChat_t, netPlayerState_t, netImpact_t, netDamage_t, netDeath_t, netProjectile_t,
                                  netGameEvent_t, netFlagSync_t, netKick_t, netScore_t, netRadio_t>;

enum netRefusal_t {
    NET_ACCEPTED = 0,
    NET_REFUSED_UNKNOWN_KIND,     // byte 0 names no kind, or not the kind asked for
    NET_REFUSED_SHORT,            // fewer bytes than the kind's size
    NET_REFUSED_UNTERMINATED,     // chat text without its NUL within NET_CHAT_MAX_SIZE bytes
    NET_REFUSED_NOT_FINITE,       // a NaN or infinite float
    NET_REFUSED_OUT_OF_RANGE,     // an index or code outside its range
    NET_REFUSED_TICK_BACKWARDS,   // older than what the receiver already holds from that sender
};
const char* netRefusalText(netRefusal_t r);

// One encoded record; at most NET_CHAT_MAX_SIZE bytes.
struct netRecordBytes_t {
    std::array<uint8_t, NET_CHAT_MAX_SIZE> data{};
    size_t size = 0;
    std::span<const uint8_t> bytes() const { return {data.data(), size}; }
};

netRecordBytes_t encodeNetMessage(const netChat_t& m);
netRecordBytes_t encodeNetMessage(const netPlayerState_t& m);
netRecordBytes_t encodeNetMessage(const netImpact_t& m);
netRecordBytes_t encodeNetMessage(const netDamage_t& m);
netRecordBytes_t encodeNetMessage(const netDeath_t& m);
netRecordBytes_t encodeNetMessage(const netProjectile_t& m);
netRecordBytes_t encodeNetMessage(const netGameEvent_t& m);
netRecordBytes_t encodeNetMessage(const netFlagSync_t& m);
netRecordBytes_t encodeNetMessage(const netKick_t& m);
netRecordBytes_t encodeNetMessage(const netScore_t& m);
netRecordBytes_t encodeNetMessage(const netRadio_t& m);

// Each decoder refuses bytes whose kind is not its own. Bytes past the record's size are ignored.
// On a refusal `out` holds no meaningful value.
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netChat_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netPlayerState_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netImpact_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netDamage_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netDeath_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netProjectile_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netGameEvent_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netFlagSync_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netKick_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netScore_t& out);
netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netRadio_t& out);
// Any kind, chosen by byte 0.
netRefusal_t decodeAnyNetMessage(const uint8_t* data, size_t size, netMessage_t& out);

// Checks against the game's state, after decoding.
// True when tick comes before newest (ticks are compared as a wrapping 32-bit difference).
constexpr bool tickIsBefore(uint32_t tick, uint32_t newest) { return int32_t(tick - newest) < 0; }
// sequenceCount: sequences of the body model that will pose the snapshot (the outfit's model); 0
// when that model did not load, which leaves the sequences unchecked (the receiver takes them as 0).
// newestTick: the newest snapshot tick queued for the sender, when one is queued. An equal tick passes.
netRefusal_t validatePlayerState(const netPlayerState_t& m, int sequenceCount, std::optional<uint32_t> newestTick);
// newestTick: the newest shot-event tick held for the sender, when one is held.
netRefusal_t validateImpact(const netImpact_t& m, std::optional<uint32_t> newestTick);

// The one-byte angle and pitch encodings of the player-state record.
// Adds 360 while below 0 and subtracts 360 while above 360 (a non-finite angle becomes 0).
float wrapAngle360(float degrees);
uint8_t encodeAngleByte(float wrappedDegrees);   // round half up of angle / 360 x 255
float decodeAngleByte(uint8_t b);                // b / 255 x 360
uint8_t encodeHeadPitch(double degrees);         // round half up of (p x 3 + 90) / 180 x 255, low 8 bits
double decodeHeadPitch(uint8_t b);               // (b / 255 x 180 - 90) / 3
