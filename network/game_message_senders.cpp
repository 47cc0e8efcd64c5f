// game_message_senders.cpp - builds each game message from the game's values and hands it to the sender.
#include "network/game_message_senders.h"

#include "core/random.h"
#include "platform/session/session_peer.h"

#include <cctype>
#include <cmath>

namespace {

// Who gets a kind and how: all players or one, guaranteed or not, the extra flags and time-out.
struct sendMode_t {
    bool guaranteed;
    uint32_t flags;
    uint32_t timeoutMs;
};
// Carries no SESSION_SEND_NOLOOPBACK, so records sent this way are not barred from coming back to
// the sender's own peer.
constexpr sendMode_t kGuaranteed = {true, 0, 0};
constexpr sendMode_t kGuaranteedHigh = {true, SESSION_SEND_PRIORITY_HIGH, 0};
// With no loopback, the sender gets no echo of these records, so any effect the local player
// should notice has to happen locally, as sendNetImpact does with its sound.
constexpr sendMode_t kUnreliable = {false, NET_UNRELIABLE_FLAGS, NET_UNRELIABLE_TIMEOUT_MS};
constexpr sendMode_t kRadio = {false, SESSION_SEND_PRIORITY_LOW, 0};

// The two conditions on the player count: at least one player, and more than one.
constexpr int kAnyPlayers = 1;
// The count includes the local player, so two is the smallest count with somebody else to receive
// the record.
constexpr int kOthersPresent = 2;

// The record's type picks the encodeNetMessage overload and so the kind. The count is tested
// before encoding, so a skipped record costs nothing. The span handed to sendTo points into a
// local buffer that ends with this call.
template <class T>
void sendRecord(gameSender_t& out, int playerCount, int minPlayers, sessionPlayerId_t to, const sendMode_t& mode,
                const T& record) {
    if (playerCount < minPlayers) return;
    netRecordBytes_t bytes = encodeNetMessage(record);
    out.sendTo(to, bytes.bytes(), mode.guaranteed, mode.flags, mode.timeoutMs);
}

// Drops the fraction and clamps to 16 bits: 12.9 gives 12 and 70000 gives 65535. The negated test
// also sends NaN to 0, and both bounds matter because converting an out-of-range float to an
// integer is undefined.
uint16_t frameField(float frame) {
    if (!(frame > 0.0f)) return 0;
    if (frame >= 65535.0f) return 65535;
    return uint16_t(frame);
}

// The cast matters because std::isspace is undefined for negative values, which Latin-1 letters
// have where char is signed.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void sessionGameSender_t::sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool guaranteed,
                                 uint32_t extraFlags, uint32_t timeoutMs) {
    sessionHandle_t handle = 0;
    uint32_t flags = extraFlags | (guaranteed ? uint32_t(SESSION_SEND_GUARANTEED) : 0u);
    peer.SendTo(to, bytes.data(), uint32_t(bytes.size()), timeoutMs, nullptr, &handle, flags);
}

netPlayerState_t buildNetPlayerState(netLocalPlayer_t& p, uint32_t tick) {
    // Wrapping must come before encodeAngleByte, which expects wrapped degrees: -90 becomes 270,
    // then 270 / 360 x 255 = 191.25, sent as 191.
    p.angles[1] = wrapAngle360(p.angles[1]);
    p.angles[2] = wrapAngle360(p.angles[2]);
    netPlayerState_t m;
    // Two bits are inverted against their fields: alive is the absence of dead, airborne the
    // absence of onGround. A living, running, airborne TERRO player moving forward gives 0x75.
    m.flags = uint8_t((p.dead ? 0 : NET_STATE_ALIVE) | (p.crouching ? NET_STATE_CROUCHING : 0) |
                      (p.onGround ? 0 : NET_STATE_AIRBORNE) | (p.stateBit3 ? NET_STATE_BIT3 : 0) |
                      (p.running ? NET_STATE_RUNNING : 0) | (p.moveDirection > 0 ? NET_STATE_FORWARD : 0) |
                      (p.team != 0 ? NET_STATE_TERRO : 0));
    // Pitches from -30 to 30 degrees fill the whole byte; level gives 127.5, rounded up to 128.
    m.headPitch = encodeHeadPitch(p.headPitch);
    m.yaw = encodeAngleByte(p.angles[1]);
    m.roll = encodeAngleByte(p.angles[2]);
    m.position = p.position;
    m.tick = tick;
    m.frameA = frameField(p.frameA);
    m.frameB = frameField(p.frameB);
    // These casts keep only the low bits, so values must already fit their fields; the decoder
    // accepts weapons 0..27 and outfits 0..29.
    m.deaths = uint16_t(p.deaths);
    m.weapon = uint8_t(p.weapon);
    m.outfit = uint8_t(p.outfit);
    m.sequenceA = uint8_t(p.sequenceA);
    m.sequenceB = uint8_t(p.sequenceB);
    return m;
}

void sendNetChat(gameSender_t& out, int playerCount, std::string_view text) {
    netChat_t m;
    m.text.assign(text.substr(0, NET_CHAT_MAX_TEXT));
    sendRecord(out, playerCount, kOthersPresent, SESSION_ID_ALL_PLAYERS, kGuaranteed, m);
}

void sendNetPlayerState(gameSender_t& out, int playerCount, netLocalPlayer_t& player, uint32_t tick) {
    // Built before the count is tested, so the player's angles are wrapped even when nothing is
    // sent.
    netPlayerState_t m = buildNetPlayerState(player, tick);
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kUnreliable, m);
}

void sendNetImpact(gameSender_t& out, gameSenderHooks_t& hooks, int playerCount, int randDraw, const vec3_t& point,
                   const vec3_t& direction, const vec3_t& origin, int32_t hitFlag, uint32_t tick) {
    // Dividing as double keeps the fraction. A draw of 16383 gives 56 + trunc(1.49) = 57; only the
    // top draw, 32767, reaches 59.
    double r = double(randDraw) / GAME_RAND_MAX;
    hooks.playSoundAt(56 + int(3.0 * r), point);
    netImpact_t m;
    m.point = point;
    m.origin = origin;
    m.direction = direction;
    m.hitFlag = hitFlag;
    m.tick = tick;
    sendRecord(out, playerCount, kOthersPresent, SESSION_ID_ALL_PLAYERS, kUnreliable, m);
}

void sendNetDamage(gameSender_t& out, int playerCount, int32_t victimId, const vec3_t& knockback, int damage,
                   int victimDeaths, int32_t participationId, int32_t accountId) {
    netDamage_t m;
    m.knockback = knockback;
    m.damage = uint16_t(damage);
    m.victimDeaths = uint16_t(victimDeaths);
    m.shooterParticipation = participationId;
    m.victimId = victimId;
    m.shooterAccountId = accountId;
    // Addressed to the victim alone, whose id is also stored in the record.
    sendRecord(out, playerCount, kOthersPresent, sessionPlayerId_t(victimId), kGuaranteed, m);
}

void sendNetDeath(gameSender_t& out, gameSenderHooks_t& hooks, int playerCount, int32_t localId, int32_t killerId,
                  float damage) {
    // Runs whatever the player count, so the flag goes home even when no death record is sent.
    hooks.returnFlagHome(localId);
    netDeath_t m;
    m.damage = damage;
    m.killerId = killerId;
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kGuaranteedHigh, m);
}

void sendNetProjectile(gameSender_t& out, int playerCount, int32_t kind, const vec3_t& start,
                       const vec3_t& direction) {
    netProjectile_t m;
    m.start = start;
    m.direction = direction;
    m.kind = kind;
    sendRecord(out, playerCount, kOthersPresent, SESSION_ID_ALL_PLAYERS, kUnreliable, m);
}

void sendNetGameEvent(gameSender_t& out, int playerCount, int32_t code) {
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kGuaranteed, netGameEvent_t{code});
}

void sendNetFlagSync(gameSender_t& out, int playerCount, bool isHost, const netFlagSync_t& state) {
    // Carriers and scores go out from the host only; on other peers the call does nothing.
    if (!isHost) return;
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kGuaranteed, state);
}

void sendNetScore(gameSender_t& out, int playerCount, int32_t frags) {
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kGuaranteedHigh, netScore_t{frags});
}

void sendNetRadio(gameSender_t& out, int playerCount, int32_t soundSlot) {
    sendRecord(out, playerCount, kAnyPlayers, SESSION_ID_ALL_PLAYERS, kRadio, netRadio_t{soundSlot});
}

// With four players, "kill:3" gives 2: the word stops at four characters, ':' is the separator and
// 3 is the number. "KILL 3" gives nothing, because the 3 itself is taken as the separator. Text
// after the digits is ignored.
std::optional<int> parseKickCommand(std::string_view text, int playerCount) {
    size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    std::string word;
    while (i < n && !isBlank(text[i]) && word.size() < 4)
        word += char(std::toupper(static_cast<unsigned char>(text[i++])));
    while (i < n && isBlank(text[i])) ++i;
    if (word.empty() || i >= n) return std::nullopt;
    ++i;  // the separator, any non-blank character
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    // A plus sign is accepted; a minus is remembered and refused once the digits are read.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= n || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long number = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number = number * 10 + (text[i++] - '0');
        if (number > playerCount) return std::nullopt;  // also keeps the number from overflowing
    }
    if (negative || word != "KILL" || number < 1) return std::nullopt;
    return int(number - 1);
}

void runKickCommand(gameSender_t& out, std::string_view text, std::span<const int32_t> playerIds, bool isHost) {
    if (!isHost) return;
    // Using the span's size as the player count keeps the index inside playerIds; an empty span
    // never yields one.
    std::optional<int> index = parseKickCommand(text, int(playerIds.size()));
    if (!index) return;
    // The zero counts let the record through sendRecord's test, since a parsed index already
    // proves that a player exists.
    sendRecord(out, 0, 0, SESSION_ID_ALL_PLAYERS, kGuaranteed, netKick_t{playerIds[size_t(*index)]});
}
