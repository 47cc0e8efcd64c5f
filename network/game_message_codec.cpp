// game_message_codec.cpp - byte layouts of the eleven game-message records, encoded and decoded.
//
// Every multi-byte field is little-endian; floats are IEEE single precision; ids travel as int32.
// Byte 0 is the kind. Bytes no field covers are padding, sent as zero and ignored when read.
//
//  kind 1 chat, 2 .. 156 bytes:  0 u8 kind | 1 char[] text, NUL-terminated, at most 154 characters
//  kind 2 player state, 36:      0 u8 kind | 1 u8 flags (bit 0 alive, 1 crouching, 2 airborne, 3 state
//                                bit 3, 4 running, 5 moving forward, 6 team TERRO, 7 zero) | 2 u8 head
//                                pitch | 3 u8 angles[1] | 4 u8 angles[2] | 5 pad 3 | 8 f32[3] position |
//                                20 u32 tick | 24 u16 frame A | 26 u16 frame B | 28 u16 deaths |
//                                30 u8 weapon 0..27 | 31 u8 outfit 0..29 | 32 u8 sequence A |
//                                33 u8 sequence B | 34 pad 2
//  kind 3 impact, 48:            0 u8 kind | 1 pad 3 | 4 f32[3] impact point | 16 f32[3] shot origin |
//                                28 f32[3] impact direction | 40 i32 hit flag -1..1 | 44 u32 tick
//  kind 4 damage, 32:            0 u8 kind | 1 pad 3 | 4 f32[3] knock-back | 16 u16 damage |
//                                18 u16 victim's deaths | 20 i32 shooter's participation id |
//                                24 i32 victim id | 28 i32 shooter's account id
//  kind 5 death, 12:             0 u8 kind | 1 pad 3 | 4 f32 damage | 8 i32 killer id
//  kind 6 projectile, 48:        0 u8 kind | 1 pad 3 | 4 f32[3] start | 16 f32[3] zeros |
//                                28 f32[3] launch direction | 40 i32 projectile kind | 44 pad 4
//  kind 7 game event, 8:         0 u8 kind | 1 pad 3 | 4 i32 event code 0..4
//  kind 8 flag sync, 20:         0 u8 kind | 1 pad 3 | 4 i32 GIGN flag carrier | 8 i32 TERRO flag
//                                carrier | 12 i32 GIGN score | 16 i32 TERRO score
//  kind 9 kick, 8:               0 u8 kind | 1 pad 3 | 4 i32 kicked id
//  kind 10 score, 8:             0 u8 kind | 1 pad 3 | 4 i32 frag count
//  kind 11 radio, 8:             0 u8 kind | 1 pad 3 | 4 i32 sound slot 0..99
#include "network/game_messages.h"

#include "core/weapons_table.h"
#include "network/record_reader.h"

#include <cmath>
#include <cstring>

namespace {

// One description of each record's fields serves both directions.
struct encodeIo_t {
    recordWriter_t w;
    void u8(uint8_t& v) { w.u8(v); }
    void u16(uint16_t& v) { w.u16(v); }
    void u32(uint32_t& v) { w.u32(v); }
    void i32(int32_t& v) { w.i32(v); }
    void f32(float& v) { w.f32(v); }
    void vec(vec3_t& v) { w.f32(v.x); w.f32(v.y); w.f32(v.z); }
    void pad(size_t n) { w.zeros(n); }
};

struct decodeIo_t {
    recordReader_t r;
    bool finite = true;
    void u8(uint8_t& v) { v = r.u8(); }
    void u16(uint16_t& v) { v = r.u16(); }
    void u32(uint32_t& v) { v = r.u32(); }
    void i32(int32_t& v) { v = r.i32(); }
    void f32(float& v) { v = r.f32(); finite = finite && std::isfinite(v); }
    void vec(vec3_t& v) { f32(v.x); f32(v.y); f32(v.z); }
    void pad(size_t n) { r.skip(n); }
};

template <class Io> constexpr void fields(Io& io, netPlayerState_t& m) {
    io.u8(m.flags); io.u8(m.headPitch); io.u8(m.yaw); io.u8(m.roll); io.pad(3);
    io.vec(m.position); io.u32(m.tick); io.u16(m.frameA); io.u16(m.frameB); io.u16(m.deaths);
    io.u8(m.weapon); io.u8(m.outfit); io.u8(m.sequenceA); io.u8(m.sequenceB); io.pad(2);
}
template <class Io> constexpr void fields(Io& io, netImpact_t& m) {
    io.pad(3); io.vec(m.point); io.vec(m.origin); io.vec(m.direction); io.i32(m.hitFlag); io.u32(m.tick);
}
template <class Io> constexpr void fields(Io& io, netDamage_t& m) {
    io.pad(3); io.vec(m.knockback); io.u16(m.damage); io.u16(m.victimDeaths);
    io.i32(m.shooterParticipation); io.i32(m.victimId); io.i32(m.shooterAccountId);
}
template <class Io> constexpr void fields(Io& io, netDeath_t& m) { io.pad(3); io.f32(m.damage); io.i32(m.killerId); }
template <class Io> constexpr void fields(Io& io, netProjectile_t& m) {
    io.pad(3); io.vec(m.start); io.vec(m.unused); io.vec(m.direction); io.i32(m.kind); io.pad(4);
}
template <class Io> constexpr void fields(Io& io, netGameEvent_t& m) { io.pad(3); io.i32(m.code); }
template <class Io> constexpr void fields(Io& io, netFlagSync_t& m) {
    io.pad(3); io.i32(m.gignCarrier); io.i32(m.terroCarrier); io.i32(m.scoreGign); io.i32(m.scoreTerro);
}
template <class Io> constexpr void fields(Io& io, netKick_t& m) { io.pad(3); io.i32(m.kickedId); }
template <class Io> constexpr void fields(Io& io, netScore_t& m) { io.pad(3); io.i32(m.frags); }
template <class Io> constexpr void fields(Io& io, netRadio_t& m) { io.pad(3); io.i32(m.soundSlot); }

// Counts the bytes a field list covers, at compile time.
struct sizeIo_t {
    size_t n = 0;
    constexpr void u8(uint8_t&) { n += 1; }
    constexpr void u16(uint16_t&) { n += 2; }
    constexpr void u32(uint32_t&) { n += 4; }
    constexpr void i32(int32_t&) { n += 4; }
    constexpr void f32(float&) { n += 4; }
    constexpr void vec(vec3_t&) { n += 12; }
    constexpr void pad(size_t k) { n += k; }
};
template <class T> constexpr size_t fieldBytes() {
    T m{};
    sizeIo_t io;
    fields(io, m);
    return io.n;
}

template <class T> constexpr uint8_t kindOf();
template <> constexpr uint8_t kindOf<netPlayerState_t>() { return NETMSG_PLAYERSTATE; }
template <> constexpr uint8_t kindOf<netImpact_t>() { return NETMSG_IMPACT; }
template <> constexpr uint8_t kindOf<netDamage_t>() { return NETMSG_DAMAGE; }
template <> constexpr uint8_t kindOf<netDeath_t>() { return NETMSG_DEATH; }
template <> constexpr uint8_t kindOf<netProjectile_t>() { return NETMSG_PROJECTILE; }
template <> constexpr uint8_t kindOf<netGameEvent_t>() { return NETMSG_GAMEEVENT; }
template <> constexpr uint8_t kindOf<netFlagSync_t>() { return NETMSG_FLAGSYNC; }
template <> constexpr uint8_t kindOf<netKick_t>() { return NETMSG_KICK; }
template <> constexpr uint8_t kindOf<netScore_t>() { return NETMSG_SCORE; }
template <> constexpr uint8_t kindOf<netRadio_t>() { return NETMSG_RADIO; }

// Ranges a record holds on its own.
bool inRange(const netPlayerState_t& m) { return m.weapon < WEAPON_COUNT && m.outfit < NET_OUTFIT_COUNT; }
bool inRange(const netImpact_t& m) { return m.hitFlag >= NET_HIT_SKY && m.hitFlag <= NET_HIT_PLAYER; }
bool inRange(const netGameEvent_t& m) { return m.code >= GAMEEVENT_FLAG_TAKEN && m.code <= GAMEEVENT_GIGN_WINS; }
bool inRange(const netRadio_t& m) { return m.soundSlot >= 0 && m.soundSlot < NET_SOUND_SLOT_COUNT; }
template <class T> bool inRange(const T&) { return true; }

template <class T> netRecordBytes_t encodeFixed(const T& m) {
    netRecordBytes_t out;
    encodeIo_t io{recordWriter_t(out.data.data(), out.data.size())};
    T copy = m;
    io.w.u8(kindOf<T>());
    fields(io, copy);
    out.size = io.w.size();
    return out;
}

template <class T> netRefusal_t decodeFixed(const uint8_t* data, size_t size, T& out) {
    constexpr uint8_t kind = kindOf<T>();
    // The size check below is what refuses a cut record: the fields then read exactly the bytes
    // it let through, so the reader never runs out.
    static_assert(1 + fieldBytes<T>() == netRecordSizes[kind], "a kind's fields must cover its size");
    if (!data || size == 0 || data[0] != kind) return NET_REFUSED_UNKNOWN_KIND;
    if (size < netRecordSizes[kind]) return NET_REFUSED_SHORT;
    decodeIo_t io{recordReader_t(data + 1, netRecordSizes[kind] - 1)};
    fields(io, out);
    if (!io.finite) return NET_REFUSED_NOT_FINITE;
    if (!inRange(out)) return NET_REFUSED_OUT_OF_RANGE;
    return NET_ACCEPTED;
}

}  // namespace

const char* netRefusalText(netRefusal_t r) {
    switch (r) {
    case NET_ACCEPTED: return "accepted";
    case NET_REFUSED_UNKNOWN_KIND: return "unknown kind";
    case NET_REFUSED_SHORT: return "shorter than its kind's size";
    case NET_REFUSED_UNTERMINATED: return "text without its NUL";
    case NET_REFUSED_NOT_FINITE: return "NaN or infinite float";
    case NET_REFUSED_OUT_OF_RANGE: return "index or code out of range";
    case NET_REFUSED_TICK_BACKWARDS: return "tick going backwards";
    }
    return "unknown refusal";
}

netRecordBytes_t encodeNetMessage(const netChat_t& m) {
    netRecordBytes_t out;
    size_t n = m.text.size() < NET_CHAT_MAX_TEXT ? m.text.size() : NET_CHAT_MAX_TEXT;
    // A NUL inside the text ends it where a receiver will read it.
    const void* nul = std::memchr(m.text.data(), 0, n);
    if (nul) n = size_t(static_cast<const char*>(nul) - m.text.data());
    out.data[0] = NETMSG_CHAT;
    std::memcpy(out.data.data() + 1, m.text.data(), n);
    out.data[1 + n] = 0;
    out.size = n + 2;
    return out;
}
netRecordBytes_t encodeNetMessage(const netPlayerState_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netImpact_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netDamage_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netDeath_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netProjectile_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netGameEvent_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netFlagSync_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netKick_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netScore_t& m) { return encodeFixed(m); }
netRecordBytes_t encodeNetMessage(const netRadio_t& m) { return encodeFixed(m); }

netRefusal_t decodeNetMessage(const uint8_t* data, size_t size, netChat_t& out) {
    if (!data || size == 0 || data[0] != NETMSG_CHAT) return NET_REFUSED_UNKNOWN_KIND;
    if (size < netRecordSizes[NETMSG_CHAT]) return NET_REFUSED_SHORT;
    size_t span = size < NET_CHAT_MAX_SIZE ? size : NET_CHAT_MAX_SIZE;
    const void* nul = std::memchr(data + 1, 0, span - 1);
    if (!nul) return NET_REFUSED_UNTERMINATED;
    const char* text = reinterpret_cast<const char*>(data + 1);
    out.text.assign(text, static_cast<const char*>(nul));
    return NET_ACCEPTED;
}
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netPlayerState_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netImpact_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netDamage_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netDeath_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netProjectile_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netGameEvent_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netFlagSync_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netKick_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netScore_t& out) { return decodeFixed(d, n, out); }
netRefusal_t decodeNetMessage(const uint8_t* d, size_t n, netRadio_t& out) { return decodeFixed(d, n, out); }

namespace {
template <class T> netRefusal_t decodeInto(const uint8_t* data, size_t size, netMessage_t& out) {
    T m;
    netRefusal_t r = decodeNetMessage(data, size, m);
    if (r == NET_ACCEPTED) out = std::move(m);
    return r;
}
}  // namespace

netRefusal_t decodeAnyNetMessage(const uint8_t* data, size_t size, netMessage_t& out) {
    if (!data || size == 0) return NET_REFUSED_UNKNOWN_KIND;
    switch (data[0]) {
    case NETMSG_CHAT: return decodeInto<netChat_t>(data, size, out);
    case NETMSG_PLAYERSTATE: return decodeInto<netPlayerState_t>(data, size, out);
    case NETMSG_IMPACT: return decodeInto<netImpact_t>(data, size, out);
    case NETMSG_DAMAGE: return decodeInto<netDamage_t>(data, size, out);
    case NETMSG_DEATH: return decodeInto<netDeath_t>(data, size, out);
    case NETMSG_PROJECTILE: return decodeInto<netProjectile_t>(data, size, out);
    case NETMSG_GAMEEVENT: return decodeInto<netGameEvent_t>(data, size, out);
    case NETMSG_FLAGSYNC: return decodeInto<netFlagSync_t>(data, size, out);
    case NETMSG_KICK: return decodeInto<netKick_t>(data, size, out);
    case NETMSG_SCORE: return decodeInto<netScore_t>(data, size, out);
    case NETMSG_RADIO: return decodeInto<netRadio_t>(data, size, out);
    }
    return NET_REFUSED_UNKNOWN_KIND;
}

netRefusal_t validatePlayerState(const netPlayerState_t& m, int sequenceCount, std::optional<uint32_t> newestTick) {
    // A model that did not load poses sequence 0 whatever it is asked for.
    if (sequenceCount > 0 && (m.sequenceA >= sequenceCount || m.sequenceB >= sequenceCount))
        return NET_REFUSED_OUT_OF_RANGE;
    if (newestTick && tickIsBefore(m.tick, *newestTick)) return NET_REFUSED_TICK_BACKWARDS;
    return NET_ACCEPTED;
}

netRefusal_t validateImpact(const netImpact_t& m, std::optional<uint32_t> newestTick) {
    if (newestTick && tickIsBefore(m.tick, *newestTick)) return NET_REFUSED_TICK_BACKWARDS;
    return NET_ACCEPTED;
}

float wrapAngle360(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    // Far outside one turn the loops below would not end in single precision.
    if (std::fabs(degrees) > 720.0f) degrees = std::fmod(degrees, 360.0f);
    while (degrees < 0.0f) degrees += 360.0f;
    while (degrees > 360.0f) degrees -= 360.0f;
    return degrees;
}

namespace {
// The integer part, plus one when the fraction is at least 0.5; kept within a few turns of a byte.
int64_t roundHalfUp(double x) {
    if (!std::isfinite(x)) return 0;
    if (x > 1e9) x = 1e9;
    if (x < -1e9) x = -1e9;
    int64_t i = int64_t(x);
    if (x - double(i) >= 0.5) ++i;
    return i;
}
}  // namespace

uint8_t encodeAngleByte(float wrappedDegrees) { return uint8_t(roundHalfUp(double(wrappedDegrees) / 360.0 * 255.0)); }
float decodeAngleByte(uint8_t b) { return float(b) / 255.0f * 360.0f; }
uint8_t encodeHeadPitch(double degrees) { return uint8_t(roundHalfUp((degrees * 3.0 + 90.0) / 180.0 * 255.0) & 0xFF); }
double decodeHeadPitch(uint8_t b) { return (double(b) / 255.0 * 180.0 - 90.0) / 3.0; }
