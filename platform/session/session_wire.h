// session_wire.h - the session layer's records and datagrams: build them and parse them.
#pragma once

#include "platform/session/session_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Connect data of every ENet connection, and the first field of the first record on a link.
constexpr uint32_t SESSION_WIRE_TOKEN = 0xB5E50002u;

enum sessionRecordKind_t : uint8_t {
    REC_JOIN_REQUEST = 1,
    REC_JOIN_REFUSED = 2,
    REC_JOIN_ACCEPT = 3,
    REC_MEMBER = 4,
    REC_ROSTER_END = 5,
    REC_MESH_HELLO = 6,
    REC_MESH_WELCOME = 7,
    REC_JOIN_DONE = 8,
    REC_MEMBER_LEFT = 9,
    REC_TERMINATE = 10,
    REC_DATA = 11,
    REC_UNREACHABLE = 12,
    REC_CHECK = 13,
    REC_CHECK_ANSWER = 14,
};

enum sessionDatagramKind_t : uint8_t {
    DGRAM_ENUM_QUERY = 1,
    DGRAM_ENUM_RESPONSE = 2,
};

// One parsed record. Only the fields of its kind are meaningful.
struct sessionRecord_t {
    uint8_t kind = 0;
    uint32_t token = 0;
    sessionResult_t result = 0;
    uint32_t id = 0;             // JOIN_ACCEPT: your id; MEMBER, MESH_HELLO, MESH_WELCOME, MEMBER_LEFT,
                                 // UNREACHABLE: that player; CHECK, CHECK_ANSWER: the check's number
    uint32_t hostId = 0;
    uint32_t joinOrder = 0;
    uint32_t ipv4 = 0;           // network byte order, as ENet keeps it
    uint16_t port = 0;
    uint16_t count = 0;
    std::string name;            // player name
    std::string password;
    sessionAppDesc_t desc;       // JOIN_REQUEST: application and instance GUIDs only
    std::vector<uint8_t> reply;
    const uint8_t* payload = nullptr;  // DATA: points into the parsed bytes
    size_t payloadSize = 0;
};

// One parsed enumeration datagram.
struct sessionDatagram_t {
    uint8_t kind = 0;
    sessionGuid_t applicationGuid;  // query
    uint32_t enumId = 0;
    uint32_t stamp = 0;
    sessionAppDesc_t desc;          // response (no password)
};

// Parsers: false when the bytes are not exactly one well-formed record or datagram.
bool sessionParseRecord(const uint8_t* data, size_t size, sessionRecord_t& out);
bool sessionParseDatagram(const uint8_t* data, size_t size, sessionDatagram_t& out);
// True when the bytes start like an enumeration datagram (so ENet never sees them).
bool sessionLooksLikeDatagram(const uint8_t* data, size_t size);

// Builders.
using sessionBytes_t = std::vector<uint8_t>;
sessionBytes_t sessionJoinRequest(const sessionGuid_t& app, const sessionGuid_t& instance, const std::string& name,
                                  const std::string& password);
sessionBytes_t sessionJoinRefused(sessionResult_t result);
sessionBytes_t sessionJoinAccept(uint32_t yourId, uint32_t hostId, uint32_t yourJoinOrder, const sessionAppDesc_t& desc,
                                 const uint8_t* reply, size_t replySize);
sessionBytes_t sessionMember(uint32_t id, uint32_t joinOrder, uint32_t ipv4, uint16_t port, const std::string& name);
sessionBytes_t sessionRosterEnd(uint16_t count);
sessionBytes_t sessionMeshHello(const sessionGuid_t& instance, uint32_t id);
sessionBytes_t sessionMeshWelcome(uint32_t id);
sessionBytes_t sessionSimpleRecord(sessionRecordKind_t kind);  // JOIN_DONE, TERMINATE
sessionBytes_t sessionMemberLeft(uint32_t id);
sessionBytes_t sessionUnreachable(uint32_t id);
sessionBytes_t sessionCheck(uint32_t nonce);
sessionBytes_t sessionCheckAnswer(uint32_t nonce);
sessionBytes_t sessionData(const void* payload, size_t size);
sessionBytes_t sessionEnumQuery(const sessionGuid_t& app, uint32_t enumId, uint32_t stamp);
sessionBytes_t sessionEnumResponse(uint32_t enumId, uint32_t stamp, const sessionAppDesc_t& desc);
