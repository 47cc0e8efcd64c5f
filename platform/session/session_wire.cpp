// session_wire.cpp - byte layouts of the session layer's records and datagrams, built and parsed.
//
// All integers are little-endian. A GUID is 16 bytes: data1 (4), data2 (2), data3 (2), data4 (8).
// str8 is a length byte and that many bytes; str16 a 2-byte length and that many bytes.
// An IPv4 address travels as the 4 bytes of the address in network order.
//
// Records, inside ENet packets (channel 0 reliable and ordered, channel 1 unsequenced for DATA):
//   offset 0, 1 byte: kind, then by kind:
//   1 JOIN_REQUEST   token u32, application GUID, instance GUID (null: any), player name str8,
//                    password str8                                    (joiner -> host, first record)
//   2 JOIN_REFUSED   result i32                                       (host -> joiner)
//   3 JOIN_ACCEPT    your id u32, host id u32, your join order u32, application GUID, instance GUID,
//                    flags u32, max players u32, session name str8, password str8,
//                    reserved data str16, reply data str16            (host -> joiner)
//   4 MEMBER         id u32, join order u32, IPv4 4 bytes, port u16, player name str8
//                                                                     (host -> anyone: a player of the session)
//   5 ROSTER_END     member count u16                                 (host -> joiner, after its MEMBER records)
//   6 MESH_HELLO     token u32, instance GUID, sender id u32          (joiner -> member, first record)
//   7 MESH_WELCOME   id u32 of the member                             (member -> joiner)
//   8 JOIN_DONE      nothing                                          (joiner -> host: every link is up)
//   9 MEMBER_LEFT    id u32                                           (host -> members)
//  10 TERMINATE      nothing                                          (host -> members)
//  11 DATA           the application's payload, 1 to SESSION_MAX_PAYLOAD bytes
//  12 UNREACHABLE    id u32 of a player                               (joiner -> host: no link to it yet)
//  13 CHECK          number u32                                       (host -> member: answer me)
//  14 CHECK_ANSWER   the number u32 of the check                      (member -> host)
// A record has exactly the size its fields give (DATA: at least 2 bytes); anything else is refused.
//
// Datagrams outside ENet, on the same UDP socket (enumeration):
//   0  4 bytes  magic FF FF 42 56: ENet never sends a datagram whose peer field is FFFF uncompressed
//   4  1 byte   wire version, 1
//   5  1 byte   kind: 1 query, 2 response
//   query (30 bytes): 6 application GUID (null: any), 22 enum id u32, 26 sender's stamp u32
//   response: 6 enum id u32, 10 stamp echoed u32, 14 application GUID, 30 instance GUID,
//             46 flags u32, 50 max players u32, 54 current players u32, 58 session name str8,
//             then reserved data str16; nothing after it
#include "platform/session/session_wire.h"

#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {0xFF, 0xFF, 0x42, 0x56};
constexpr uint8_t kDatagramVersion = 1;

class writer_t {
public:
    explicit writer_t(uint8_t kind) { b.push_back(kind); }
    writer_t& u8(uint8_t v) { b.push_back(v); return *this; }
    writer_t& u16(uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(uint8_t(v >> (8 * i))); return *this; }
    writer_t& u32(uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); return *this; }
    writer_t& raw(const void* p, size_t n) {
        const uint8_t* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    writer_t& guid(const sessionGuid_t& g) { return u32(g.data1).u16(g.data2).u16(g.data3).raw(g.data4, 8); }
    // Longer texts are cut to the limit; callers check limits before they build.
    writer_t& str8(const std::string& s) {
        size_t n = s.size() < SESSION_MAX_NAME ? s.size() : SESSION_MAX_NAME;
        return u8(uint8_t(n)).raw(s.data(), n);
    }
    writer_t& str16(const uint8_t* p, size_t n) {
        if (n > 0xFFFF) n = 0xFFFF;
        return u16(uint16_t(n)).raw(p, n);
    }
    writer_t& descHead(const sessionAppDesc_t& d) {
        return guid(d.applicationGuid).guid(d.instanceGuid).u32(d.flags).u32(d.maxPlayers);
    }
    sessionBytes_t take() { return std::move(b); }

private:
    sessionBytes_t b;
};

// Reads past the end return 0 and set a sticky flag that the caller checks once at the end.
class reader_t {
public:
    reader_t(const uint8_t* d, size_t n) : p(d), left(n) {}
    bool bad = false;
    size_t remaining() const { return left; }
    const uint8_t* here() const { return p; }
    bool take(void* out, size_t n) {
        if (bad || n > left) { bad = true; if (out && n) std::memset(out, 0, n); return false; }
        if (out && n) std::memcpy(out, p, n);
        p += n; left -= n;
        return true;
    }
    uint8_t u8() { uint8_t v = 0; take(&v, 1); return v; }
    uint16_t u16() { uint8_t c[2]; take(c, 2); return uint16_t(c[0] | (c[1] << 8)); }
    uint32_t u32() {
        uint8_t c[4]; take(c, 4);
        return uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16) | (uint32_t(c[3]) << 24);
    }
    sessionGuid_t guid() {
        sessionGuid_t g;
        g.data1 = u32(); g.data2 = u16(); g.data3 = u16();
        take(g.data4, 8);
        return g;
    }
    std::string str8(size_t limit) {
        size_t n = u8();
        if (n > limit || n > left) { bad = true; return {}; }
        std::string s(reinterpret_cast<const char*>(p), n);
        take(nullptr, n);
        return s;
    }
    std::vector<uint8_t> str16(size_t limit) {
        size_t n = u16();
        if (n > limit || n > left) { bad = true; return {}; }
        std::vector<uint8_t> v(p, p + n);
        take(nullptr, n);
        return v;
    }
    bool done() const { return !bad && left == 0; }
    // The fields every description starts with: application, instance, flags, maximum players.
    void descHead(sessionAppDesc_t& d) {
        d.applicationGuid = guid();
        d.instanceGuid = guid();
        d.flags = u32();
        d.maxPlayers = u32();
    }

private:
    const uint8_t* p;
    size_t left;
};

}  // namespace

bool sessionParseRecord(const uint8_t* data, size_t size, sessionRecord_t& out) {
    out = sessionRecord_t{};
    if (!data || size < 1) return false;
    reader_t r(data, size);
    out.kind = r.u8();
    switch (out.kind) {
    case REC_JOIN_REQUEST:
        out.token = r.u32();
        out.desc.applicationGuid = r.guid();
        out.desc.instanceGuid = r.guid();
        out.name = r.str8(SESSION_MAX_NAME);
        out.password = r.str8(SESSION_MAX_NAME);
        break;
    case REC_JOIN_REFUSED:
        out.result = sessionResult_t(r.u32());
        if (!sessionFailed(out.result)) return false;
        break;
    case REC_JOIN_ACCEPT:
        out.id = r.u32();
        out.hostId = r.u32();
        out.joinOrder = r.u32();
        r.descHead(out.desc);
        out.desc.sessionName = r.str8(SESSION_MAX_NAME);
        out.desc.password = r.str8(SESSION_MAX_NAME);
        out.desc.reservedData = r.str16(SESSION_MAX_RESERVED);
        out.reply = r.str16(SESSION_MAX_REPLY);
        if (out.id == 0 || out.hostId == 0 || out.id == out.hostId) return false;
        break;
    case REC_MEMBER:
        out.id = r.u32();
        out.joinOrder = r.u32();
        r.take(&out.ipv4, 4);
        out.port = r.u16();
        out.name = r.str8(SESSION_MAX_NAME);
        if (out.id == 0) return false;
        break;
    case REC_ROSTER_END:
        out.count = r.u16();
        break;
    case REC_MESH_HELLO:
        out.token = r.u32();
        out.desc.instanceGuid = r.guid();
        out.id = r.u32();
        if (out.id == 0) return false;
        break;
    case REC_MESH_WELCOME:
    case REC_MEMBER_LEFT:
    case REC_UNREACHABLE:
        out.id = r.u32();
        if (out.id == 0) return false;
        break;
    case REC_CHECK:
    case REC_CHECK_ANSWER:
        out.id = r.u32();
        break;
    case REC_JOIN_DONE:
    case REC_TERMINATE:
        break;
    case REC_DATA:
        out.payload = r.here();
        out.payloadSize = r.remaining();
        if (out.payloadSize < 1 || out.payloadSize > SESSION_MAX_PAYLOAD) return false;
        r.take(nullptr, out.payloadSize);
        break;
    default:
        return false;
    }
    return r.done();
}

bool sessionLooksLikeDatagram(const uint8_t* data, size_t size) {
    return data && size >= 4 && std::memcmp(data, kMagic, 4) == 0;
}

bool sessionParseDatagram(const uint8_t* data, size_t size, sessionDatagram_t& out) {
    out = sessionDatagram_t{};
    if (!sessionLooksLikeDatagram(data, size)) return false;
    reader_t r(data + 4, size - 4);
    if (r.u8() != kDatagramVersion) return false;
    out.kind = r.u8();
    if (out.kind == DGRAM_ENUM_QUERY) {
        out.applicationGuid = r.guid();
        out.enumId = r.u32();
        out.stamp = r.u32();
    } else if (out.kind == DGRAM_ENUM_RESPONSE) {
        out.enumId = r.u32();
        out.stamp = r.u32();
        r.descHead(out.desc);
        out.desc.currentPlayers = r.u32();
        out.desc.sessionName = r.str8(SESSION_MAX_NAME);
        out.desc.reservedData = r.str16(SESSION_MAX_RESERVED);
        out.applicationGuid = out.desc.applicationGuid;
    } else {
        return false;
    }
    return r.done();
}

sessionBytes_t sessionJoinRequest(const sessionGuid_t& app, const sessionGuid_t& instance, const std::string& name,
                                  const std::string& password) {
    return writer_t(REC_JOIN_REQUEST).u32(SESSION_WIRE_TOKEN).guid(app).guid(instance).str8(name).str8(password).take();
}

sessionBytes_t sessionJoinRefused(sessionResult_t result) {
    return writer_t(REC_JOIN_REFUSED).u32(uint32_t(result)).take();
}

sessionBytes_t sessionJoinAccept(uint32_t yourId, uint32_t hostId, uint32_t yourJoinOrder, const sessionAppDesc_t& d,
                                 const uint8_t* reply, size_t replySize) {
    return writer_t(REC_JOIN_ACCEPT)
        .u32(yourId).u32(hostId).u32(yourJoinOrder)
        .descHead(d)
        .str8(d.sessionName).str8(d.password)
        .str16(d.reservedData.data(), d.reservedData.size())
        .str16(reply, replySize)
        .take();
}

sessionBytes_t sessionMember(uint32_t id, uint32_t joinOrder, uint32_t ipv4, uint16_t port, const std::string& name) {
    return writer_t(REC_MEMBER).u32(id).u32(joinOrder).raw(&ipv4, 4).u16(port).str8(name).take();
}

sessionBytes_t sessionRosterEnd(uint16_t count) { return writer_t(REC_ROSTER_END).u16(count).take(); }

sessionBytes_t sessionMeshHello(const sessionGuid_t& instance, uint32_t id) {
    return writer_t(REC_MESH_HELLO).u32(SESSION_WIRE_TOKEN).guid(instance).u32(id).take();
}

sessionBytes_t sessionMeshWelcome(uint32_t id) { return writer_t(REC_MESH_WELCOME).u32(id).take(); }

sessionBytes_t sessionSimpleRecord(sessionRecordKind_t kind) { return writer_t(kind).take(); }

sessionBytes_t sessionMemberLeft(uint32_t id) { return writer_t(REC_MEMBER_LEFT).u32(id).take(); }

sessionBytes_t sessionUnreachable(uint32_t id) { return writer_t(REC_UNREACHABLE).u32(id).take(); }

sessionBytes_t sessionCheck(uint32_t nonce) { return writer_t(REC_CHECK).u32(nonce).take(); }

sessionBytes_t sessionCheckAnswer(uint32_t nonce) { return writer_t(REC_CHECK_ANSWER).u32(nonce).take(); }

sessionBytes_t sessionData(const void* payload, size_t size) { return writer_t(REC_DATA).raw(payload, size).take(); }

sessionBytes_t sessionEnumQuery(const sessionGuid_t& app, uint32_t enumId, uint32_t stamp) {
    writer_t w(kMagic[0]);
    w.raw(kMagic + 1, 3).u8(kDatagramVersion).u8(DGRAM_ENUM_QUERY).guid(app).u32(enumId).u32(stamp);
    return w.take();
}

sessionBytes_t sessionEnumResponse(uint32_t enumId, uint32_t stamp, const sessionAppDesc_t& d) {
    writer_t w(kMagic[0]);
    w.raw(kMagic + 1, 3).u8(kDatagramVersion).u8(DGRAM_ENUM_RESPONSE).u32(enumId).u32(stamp)
        .descHead(d).u32(d.currentPlayers)
        .str8(d.sessionName).str16(d.reservedData.data(), d.reservedData.size());
    return w.take();
}
