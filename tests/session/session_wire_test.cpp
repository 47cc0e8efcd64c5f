// session_wire_test.cpp - the record and datagram codec, the address object and player ids.
#include "platform/session/session_address.h"
#include "platform/session/session_internal.h"
#include "platform/session/session_wire.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstring>
#include <set>

namespace {

// The two ids differ in every field, so a codec that swapped them would fail the comparisons in
// the tests below.
const sessionGuid_t app = {0x11223344, 0x5566, 0x4788, {1, 2, 3, 4, 5, 6, 7, 8}};
const sessionGuid_t inst = {0xA1B2C3D4, 0xE5F6, 0x4A0B, {9, 10, 11, 12, 13, 14, 15, 16}};

// The numbers differ, 16 places against 3 players, so that swapped fields show. The join-accept
// test expects the password back, while the enumeration test clears it in its own copy.
sessionAppDesc_t sampleDesc() {
    sessionAppDesc_t d;
    d.applicationGuid = app;
    d.instanceGuid = inst;
    d.flags = SESSION_FLAG_MIGRATE_HOST | SESSION_FLAG_REQUIRE_PASSWORD;
    d.maxPlayers = 16;
    d.currentPlayers = 3;
    d.sessionName = "Partie de R\xE9mi";  // Latin-1 bytes travel as they are
    d.password = "sesame";
    d.reservedData.assign(100, 'r');
    return d;
}

// Only the first three bytes are set and the other 303 are zero, so the reply must travel by its
// length and not stop at a zero. 306 does not fit in one byte either: a length cut to eight bits
// would come back as 50.
const uint8_t reply[306] = {'m', 'a', 'p'};

// Every kind of record, each well formed.
std::vector<sessionBytes_t> everyRecord() {
    // The join request must stay first, because the read-back test takes it by index 0; the order
    // of the others is free.
    return {
        sessionJoinRequest(app, inst, "joueur", "sesame"),
        sessionJoinRefused(SESSION_E_INVALID_PASSWORD),
        sessionJoinAccept(0x01020304, 0x0A0B0C0D, 7, sampleDesc(), reply, sizeof reply),
        sessionMember(0x55667788, 3, 0x0100007F, 2302, "autre"),
        sessionRosterEnd(4),
        sessionMeshHello(inst, 0x55667788),
        sessionMeshWelcome(0x01020304),
        sessionSimpleRecord(REC_JOIN_DONE),
        sessionMemberLeft(0x55667788),
        sessionSimpleRecord(REC_TERMINATE),
        sessionData("\x05payload", 8),
        sessionUnreachable(0x55667788),
        sessionCheck(0x2A),
        sessionCheckAnswer(0x2A),
    };
}

TEST(sessionWire, recordsReadBackAsWritten) {
    sessionRecord_t r;
    // Each call builds its own vector, and both are gone once the parse returns, so the strings
    // checked next have to be held by r itself.
    ASSERT_TRUE(sessionParseRecord(everyRecord()[0].data(), everyRecord()[0].size(), r));
    EXPECT_EQ(r.token, SESSION_WIRE_TOKEN);
    EXPECT_EQ(r.desc.applicationGuid, app);
    EXPECT_EQ(r.desc.instanceGuid, inst);
    EXPECT_EQ(r.name, "joueur");
    EXPECT_EQ(r.password, "sesame");

    auto accept = sessionJoinAccept(0x01020304, 0x0A0B0C0D, 7, sampleDesc(), reply, sizeof reply);
    ASSERT_TRUE(sessionParseRecord(accept.data(), accept.size(), r));
    EXPECT_EQ(r.id, 0x01020304u);
    EXPECT_EQ(r.hostId, 0x0A0B0C0Du);
    EXPECT_EQ(r.joinOrder, 7u);
    EXPECT_EQ(r.desc.sessionName, sampleDesc().sessionName);
    EXPECT_EQ(r.desc.password, "sesame");
    EXPECT_EQ(r.desc.maxPlayers, 16u);
    EXPECT_EQ(r.desc.flags, sampleDesc().flags);
    EXPECT_EQ(r.desc.reservedData, sampleDesc().reservedData);
    EXPECT_EQ(r.reply, std::vector<uint8_t>(reply, reply + sizeof reply));

    auto member = sessionMember(0x55667788, 3, 0x0100007F, 2302, "autre");
    ASSERT_TRUE(sessionParseRecord(member.data(), member.size(), r));
    EXPECT_EQ(r.id, 0x55667788u);
    EXPECT_EQ(r.ipv4, 0x0100007Fu);
    EXPECT_EQ(r.port, 2302);
    EXPECT_EQ(r.name, "autre");
    // Integers are little-endian: the id follows the kind byte.
    EXPECT_EQ(member[1], 0x88);
    // Bytes 1 to 4 are 88 77 66 55. Reading back alone would not catch a writer and a parser that
    // both used the other byte order; looking at the raw bytes does.
    EXPECT_EQ(member[4], 0x55);

    // The tuples must all have one type for the braced list to deduce, hence the u on each id. The
    // answer carries 0 on purpose: it is accepted here, though a member, a welcome or an
    // unreachable record with id 0 is refused, and it shows that the 0x2A of the parse before is
    // overwritten.
    for (const auto& [rec, kind, id] : {std::tuple{sessionUnreachable(0x55667788), REC_UNREACHABLE, 0x55667788u},
                                         std::tuple{sessionCheck(0x2A), REC_CHECK, 0x2Au},
                                         std::tuple{sessionCheckAnswer(0), REC_CHECK_ANSWER, 0u}}) {
        ASSERT_TRUE(sessionParseRecord(rec.data(), rec.size(), r));
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.id, id);
    }

    // The bytes stay in a variable while r.payload is compared, so the check holds even if the
    // parser points into them instead of copying.
    auto data = sessionData("\x05payload", 8);
    ASSERT_TRUE(sessionParseRecord(data.data(), data.size(), r));
    // This one is fatal because the memcmp reads eight bytes and must not run on a shorter
    // payload.
    ASSERT_EQ(r.payloadSize, 8u);
    EXPECT_EQ(std::memcmp(r.payload, "\x05payload", 8), 0);
}

// A record cut short or followed by extra bytes is refused, whatever its kind.
TEST(sessionWire, truncatedOrOverlongRecordsAreRefused) {
    for (const sessionBytes_t& rec : everyRecord()) {
        SCOPED_TRACE(int(rec[0]));
        sessionRecord_t r;
        ASSERT_TRUE(sessionParseRecord(rec.data(), rec.size(), r));
        // Data records skip the cuts and the extra byte; the limits of their payload are covered
        // by two rows of the next test, an empty one and one a byte too long.
        if (rec[0] != REC_DATA) {
            // Starts at 0 and ends one byte short of the whole record, so a cut inside any field
            // is tried, as well as one between two fields.
            for (size_t n = 0; n < rec.size(); ++n) EXPECT_FALSE(sessionParseRecord(rec.data(), n, r)) << n;
            sessionBytes_t longer = rec;
            longer.push_back(0);
            EXPECT_FALSE(sessionParseRecord(longer.data(), longer.size(), r));
        }
    }
}

// Each row is meant to break one rule, and its text names that rule when the parser wrongly
// accepts it. The accept uses 5 both as the new player's id and as the host's; the last row
// announces a name of nine bytes and brings only one.
TEST(sessionWire, fieldsOutsideTheirRangeAreRefused) {
    struct row_t {
        const char* what;
        sessionBytes_t bytes;
    } rows[] = {
        {"unknown kind", {0x7F}},
        {"empty data", {REC_DATA}},
        {"data over the limit", sessionData(std::vector<uint8_t>(SESSION_MAX_PAYLOAD + 1, 1).data(),
                                            SESSION_MAX_PAYLOAD + 1)},
        {"refusal that is a success", sessionJoinRefused(SESSION_OK)},
        {"member with id 0", sessionMember(0, 1, 0, 0, "x")},
        {"welcome from id 0", sessionMeshWelcome(0)},
        {"unreachable player 0", sessionUnreachable(0)},
        {"accept giving the host's own id", sessionJoinAccept(5, 5, 1, sampleDesc(), nullptr, 0)},
        {"name longer than its bytes", {REC_MEMBER, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 'a'}},
    };
    // Reserved data over the limit, written by hand: the builders never write it.
    sessionAppDesc_t big = sampleDesc();
    big.reservedData.assign(SESSION_MAX_RESERVED + 1, 0);
    sessionRecord_t r;
    for (const row_t& row : rows) EXPECT_FALSE(sessionParseRecord(row.bytes.data(), row.bytes.size(), r)) << row.what;
    // The ids 1 and 2 differ, unlike the 5 and 5 in the table, so the rule about the host's own id
    // cannot be what refuses this record.
    auto overReserved = sessionJoinAccept(1, 2, 1, big, nullptr, 0);
    EXPECT_FALSE(sessionParseRecord(overReserved.data(), overReserved.size(), r));
    // The size has to be checked before the kind byte is read, or this call would read through
    // null.
    EXPECT_FALSE(sessionParseRecord(nullptr, 0, r));
}

TEST(sessionWire, enumerationDatagrams) {
    auto q = sessionEnumQuery(app, 0xDEADBEEF, 1234);
    ASSERT_TRUE(sessionLooksLikeDatagram(q.data(), q.size()));
    sessionDatagram_t d;
    ASSERT_TRUE(sessionParseDatagram(q.data(), q.size(), d));
    EXPECT_EQ(d.kind, DGRAM_ENUM_QUERY);
    EXPECT_EQ(d.applicationGuid, app);
    EXPECT_EQ(d.enumId, 0xDEADBEEFu);
    EXPECT_EQ(d.stamp, 1234u);

    sessionAppDesc_t desc = sampleDesc();
    // The password is cleared by the caller, not by the builder. What is shown further down is
    // that an empty password reads back empty, so code that answers queries should not take this
    // test as proof that a password is dropped.
    desc.password.clear();
    auto resp = sessionEnumResponse(0xDEADBEEF, 1234, desc);
    ASSERT_TRUE(sessionParseDatagram(resp.data(), resp.size(), d));
    EXPECT_EQ(d.kind, DGRAM_ENUM_RESPONSE);
    EXPECT_EQ(d.desc.instanceGuid, inst);
    EXPECT_EQ(d.desc.currentPlayers, 3u);
    EXPECT_EQ(d.desc.maxPlayers, 16u);
    EXPECT_EQ(d.desc.sessionName, desc.sessionName);
    EXPECT_EQ(d.desc.reservedData, desc.reservedData);
    EXPECT_TRUE(d.desc.password.empty());

    for (size_t n = 0; n < resp.size(); ++n) EXPECT_FALSE(sessionParseDatagram(resp.data(), n, d)) << n;
    auto wrongVersion = q;
    // Only this byte changes, in a copy of a query that has just parsed, so the refusal can come
    // from nothing else.
    wrongVersion[4] = 2;
    EXPECT_FALSE(sessionParseDatagram(wrongVersion.data(), wrongVersion.size(), d));
    // An ENet datagram (its peer field is never FFFF uncompressed) is not ours.
    const uint8_t enet[] = {0x8F, 0xFF, 0x00, 0x10, 0x42, 0x56};
    // The second byte is FF here too, so a check of that byte alone would take this datagram for
    // one of ours.
    EXPECT_FALSE(sessionLooksLikeDatagram(enet, sizeof enet));
}

TEST(sessionAddress, componentsAndDuplicate) {
    sessionAddress_t a;
    // A refused provider must leave the address without one, which the next line checks before a
    // valid provider is set.
    EXPECT_EQ(a.SetSP(sessionGuid_t{}), SESSION_E_INVALID_PROVIDER);
    EXPECT_FALSE(a.hasSP());
    EXPECT_EQ(a.SetSP(sessionSpUdp), SESSION_OK);
    struct row_t {
        const char* key;
        const char* value;
        sessionResult_t expected;
    } rows[] = {
        {"hostname", "127.0.0.1", SESSION_OK}, {"hostname", "", SESSION_E_INVALID_PARAM},
        {"port", "2302", SESSION_OK},          {"port", "65536", SESSION_E_INVALID_PARAM},
        {"port", "12a", SESSION_E_INVALID_PARAM}, {"port", "", SESSION_E_INVALID_PARAM},
        {"baud", "9600", SESSION_E_INVALID_PARAM},
    };
    for (const row_t& row : rows) EXPECT_EQ(a.AddComponent(row.key, row.value), row.expected) << row.key << row.value;
    EXPECT_EQ(a.AddComponent(SESSION_KEY_PORT, 70000u), SESSION_E_INVALID_PARAM);
    auto copy = a.Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->hasSP());
    EXPECT_EQ(copy->hostname(), "127.0.0.1");
    EXPECT_EQ(copy->port(), 2302);
    a.AddComponent(SESSION_KEY_PORT, 1u);
    EXPECT_EQ(copy->port(), 2302);  // a copy, not a view
}

}  // namespace

// Player ids: never 0, never handed out twice, never one this process has already seen.
TEST(sessionIds, neverZeroNeverTwiceNeverOneSeen) {
    std::set<uint32_t> seen;
    uint32_t other = 0;
    // Derives a value from a fresh id, never equal to that id since the mask is not zero. The
    // result is 0 only when the id equals the mask, and then another id is drawn, because 0 is no
    // valid player id to note.
    do other = sessionAllocateId() ^ 0x5A5A5A5Au; while (other == 0);
    sessionNoteId(other);
    // Random 32-bit ids with no check for repeats would collide within 20000 draws in only about
    // one run in twenty, so a single pass is weak evidence; keep the count high.
    for (int i = 0; i < 20000; ++i) {
        uint32_t id = sessionAllocateId();
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, other);
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}
