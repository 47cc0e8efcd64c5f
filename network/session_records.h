// session_records.h - the session's rules text, the host's join reply, list nodes and player contexts.
#pragma once

#include "platform/session/session_address.h"
#include "platform/session/session_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The rules text travels as the session's application-reserved data: at most 99 characters in 100 bytes.
constexpr size_t SESSION_RULES_SIZE = 100;
constexpr size_t WEAPON_AVAILABILITY_LENGTH = 29;  // "*" or "-" per weapon, then one more "*"

enum : int { DAMAGE_NORMAL = 0, DAMAGE_FRIENDLY = 1, DAMAGE_SELF = 2 };

// The fields of `sessionRules`, in the order the text carries them.
struct sessionRulesFields_t {
    std::string modeCode;             // "CTF", "DUEL", "SNI", "EQU" or "CAR"
    int damageMode = DAMAGE_NORMAL;
    std::string weaponAvailability;   // WEAPON_AVAILABILITY_LENGTH characters
    bool lanMode = false;
    bool thirdPersonAllowed = false;
    bool headshotOnly = false;
    bool autoBalance = false;
};

// The mode code of the host's mode flags, tested in this order: CTF, DUEL, SNI, EQU, else CAR.
const char* sessionModeCode(bool modeCtf, bool modeDuel, bool modeSniper, bool modeTeam);
// "%s %i %s %i %i %i %i", zero-filled to SESSION_RULES_SIZE bytes (cut to 99 characters).
std::array<uint8_t, SESSION_RULES_SIZE> formatSessionRules(const sessionRulesFields_t& rules);
// Reads the text up to its NUL or the end of the bytes (at most SESSION_RULES_SIZE): seven
// blank-separated fields, integers in decimal, each flag nonzero meaning on. False, with `out`
// unchanged, when a field is missing or not a number, the friendly-fire mode is not 0..2, or the
// weapon string is not WEAPON_AVAILABILITY_LENGTH characters.
bool parseSessionRules(const uint8_t* data, size_t size, sessionRulesFields_t& out);

// `joinReply_t`, the host's reply to a connecting peer, 306 bytes, zero-filled:
//   0   char[256] map name, NUL-terminated
//   256 char[50]  download host of the map's installer, NUL-terminated
struct joinReply_t {
    char mapName[256] = {};
    char mapHost[50] = {};
};
constexpr size_t JOIN_REPLY_SIZE = 306;

// Longer texts are cut to 255 and 49 characters.
joinReply_t makeJoinReply(const std::string& mapName, const std::string& downloadHost);
std::array<uint8_t, JOIN_REPLY_SIZE> encodeJoinReply(const joinReply_t& reply);
// False when the reply is shorter than JOIN_REPLY_SIZE or a text has no NUL inside its field.
bool decodeJoinReply(const uint8_t* data, size_t size, joinReply_t& out);

// One node of the list of sessions found by enumeration (circular, headed by a sentinel).
struct sessionEntry_t {
    sessionAppDesc_t desc;                         // its own copy, session name included
    std::unique_ptr<sessionAddress_t> hostAddress;  // where the host answered from
    std::unique_ptr<sessionAddress_t> deviceAddress;
    char displayText[260] = {};
    uint32_t lastSeenMs = 0;                       // media time of the last response
    bool valid = false;
    sessionEntry_t* next = nullptr;
};

// "%s (%d/%d) (%dms) %s", or "%s (%d) (%dms)  %s" when maxPlayers is 0; the suffix is "privee" for
// a private session. Cut to fit displayText.
void formatSessionEntryText(sessionEntry_t& entry, const std::string& name, uint32_t currentPlayers,
                            uint32_t maxPlayers, uint32_t latencyMs, bool privateSession);

// The context the handler gives the session layer for each player.
constexpr size_t PLAYER_NAME_MAX = 13;
struct playerContext_t {
    int refCount = 1;
    sessionPlayerId_t dpnid = 0;
    char name[PLAYER_NAME_MAX + 1] = {};
};
// A context with count 1 and the name cut to PLAYER_NAME_MAX characters.
playerContext_t makePlayerContext(sessionPlayerId_t dpnid, const char* name, size_t nameLength);
