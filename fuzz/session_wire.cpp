// session_wire.cpp - fuzz target: the session layer's parsers of received records and datagrams.
#include "platform/session/session_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sessionRecord_t rec;
    if (sessionParseRecord(data, size, rec) && rec.kind == REC_DATA) {
        // The payload must lie inside the input.
        if (rec.payload < data || rec.payload + rec.payloadSize > data + size) __builtin_trap();
    }
    sessionDatagram_t d;
    if (sessionParseDatagram(data, size, d)) {
        // What parses must build back into the same bytes.
        sessionBytes_t again = d.kind == DGRAM_ENUM_QUERY ? sessionEnumQuery(d.applicationGuid, d.enumId, d.stamp)
                                                          : sessionEnumResponse(d.enumId, d.stamp, d.desc);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) __builtin_trap();
    }
    return 0;
}
