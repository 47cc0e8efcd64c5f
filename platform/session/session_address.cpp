// session_address.cpp - the session address object and the GUID record's helpers.
#include "platform/session/session_address.h"

#include <sys/random.h>

#include <cstring>

// {6F1D2A40-8C3B-4E55-9A0D-27B45C1E9F31}: our UDP provider.
const sessionGuid_t sessionSpUdp = {0x6F1D2A40, 0x8C3B, 0x4E55, {0x9A, 0x0D, 0x27, 0xB4, 0x5C, 0x1E, 0x9F, 0x31}};

// Null means that all four fields equal those of a value-initialised record, whose bytes are zero.
bool sessionGuid_t::isNull() const { return *this == sessionGuid_t{}; }

bool sessionGuid_t::operator==(const sessionGuid_t& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}

// Fills 16 bytes from the kernel's generator, spreads them over the fields, then overwrites the
// six bits that mark a version 4 GUID. The fields take the bytes in the machine's own order, which
// makes no difference to random data.
sessionGuid_t sessionGuid_t::random() {
    uint8_t b[16];
    size_t got = 0;
    while (got < sizeof b) {
        // getrandom may return fewer bytes than asked, or -1 when a signal interrupts it; the loop
        // goes on from what it already has.
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += size_t(n);
    }
    sessionGuid_t g;
    std::memcpy(&g.data1, b, 4);
    std::memcpy(&g.data2, b + 4, 2);
    std::memcpy(&g.data3, b + 6, 2);
    std::memcpy(g.data4, b + 8, 8);
    // The top four bits become 4: 0xABCD turns into 0x4BCD.
    g.data3 = uint16_t((g.data3 & 0x0FFF) | 0x4000);  // version 4, random
    // The top two bits become binary 10, so 0xFF turns into 0xBF and the byte lies between 0x80
    // and 0xBF.
    g.data4[0] = uint8_t((g.data4[0] & 0x3F) | 0x80);
    return g;
}

// A refused provider leaves an earlier accepted one in place.
sessionResult_t sessionAddress_t::SetSP(const sessionGuid_t& sp) {
    if (sp != sessionSpUdp) return SESSION_E_INVALID_PROVIDER;
    spSet = true;
    return SESSION_OK;
}

sessionResult_t sessionAddress_t::AddComponent(std::string_view key, std::string_view text) {
    if (key == SESSION_KEY_HOSTNAME) {
        // A NUL inside the name would cut it short wherever it is read as a C string. A refused
        // text leaves the previous host untouched.
        if (text.empty() || text.size() > SESSION_MAX_NAME || text.find('\0') != std::string_view::npos)
            return SESSION_E_INVALID_PARAM;
        host.assign(text);
        return SESSION_OK;
    }
    if (key == SESSION_KEY_PORT) {
        uint32_t v = 0;
        // Five digits at most keep v within 99999, so the sum cannot overflow.
        if (text.empty() || text.size() > 5) return SESSION_E_INVALID_PARAM;
        for (char c : text) {
            if (c < '0' || c > '9') return SESSION_E_INVALID_PARAM;
            v = v * 10 + uint32_t(c - '0');
        }
        // The numeric overload checks the upper bound: "70000" passes the digit test but is
        // refused there, while "00080" is stored as 80.
        return AddComponent(key, v);
    }
    return SESSION_E_INVALID_PARAM;
}

sessionResult_t sessionAddress_t::AddComponent(std::string_view key, uint32_t number) {
    if (key != SESSION_KEY_PORT || number > 65535) return SESSION_E_INVALID_PARAM;
    portValue = uint16_t(number);
    // Port 0 is accepted, so this flag, not the value, tells whether a port was given.
    portSet = true;
    return SESSION_OK;
}

std::unique_ptr<sessionAddress_t> sessionAddress_t::Duplicate() const {
    // The copy owns its own host text; later changes to either address do not reach the other.
    return std::make_unique<sessionAddress_t>(*this);
}

// The texts are literals: they stay valid for the whole run and must not be freed. A code without
// a case of its own reads "failure".
const char* sessionResultName(sessionResult_t r) {
    switch (r) {
    case SESSION_OK: return "ok";
    case SESSION_PENDING: return "pending";
    case SESSION_E_ALREADY_INITIALIZED: return "already initialized";
    case SESSION_E_NOT_INITIALIZED: return "not initialized";
    case SESSION_E_INVALID_PARAM: return "invalid parameter";
    case SESSION_E_INVALID_PASSWORD: return "invalid password";
    case SESSION_E_NO_RESPONSE: return "no response";
    case SESSION_E_PLAYER_NOT_REACHABLE: return "player not reachable";
    case SESSION_E_SESSION_FULL: return "session full";
    case SESSION_E_BUFFER_TOO_SMALL: return "buffer too small";
    case SESSION_E_INVALID_PLAYER: return "invalid player";
    case SESSION_E_NO_CONNECTION: return "no session";
    case SESSION_E_USER_CANCEL: return "cancelled";
    case SESSION_E_HOST_REJECTED: return "host rejected the connection";
    case SESSION_E_INVALID_HANDLE: return "invalid handle";
    case SESSION_E_NOT_HOST: return "not the host";
    case SESSION_E_TIMED_OUT: return "timed out";
    case SESSION_E_ALREADY_CONNECTED: return "already connected";
    case SESSION_E_INVALID_APPLICATION: return "invalid application";
    case SESSION_E_INVALID_INSTANCE: return "invalid session instance";
    case SESSION_E_INVALID_ADDRESS: return "invalid address";
    case SESSION_E_INVALID_PROVIDER: return "invalid service provider";
    case SESSION_E_CONNECTION_LOST: return "connection lost";
    case SESSION_E_HOST_TERMINATED: return "host terminated the session";
    case SESSION_E_NOT_ALLOWED: return "not allowed in the message handler";
    case SESSION_E_SEND_TOO_LARGE: return "message too large";
    case SESSION_E_OUT_OF_MEMORY: return "out of memory";
    default: return "failure";
    }
}
