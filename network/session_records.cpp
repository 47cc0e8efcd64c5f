// session_records.cpp - the rules text and join reply built and read back; list and context helpers.
#include "network/session_records.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Copies at most limit bytes of text, cut at a NUL, into a zero-filled field of limit + 1 bytes.
void copyBounded(void* field, size_t fieldSize, const char* text, size_t length) {
    // One byte is held back for the closing NUL, so a field of 8 takes at most 7 characters. The
    // search for a NUL then covers only those n bytes, so text needs no terminator of its own:
    // with length 10 and a NUL at offset 3, n goes from 7 to 3.
    size_t n = length < fieldSize - 1 ? length : fieldSize - 1;
    const void* nul = std::memchr(text, 0, n);
    if (nul) n = size_t(static_cast<const char*>(nul) - text);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text, n);
}
// Takes the field's size from the array type, so the bound cannot differ from the real size.
template <size_t N> void copyBounded(char (&field)[N], const char* text, size_t length) {
    copyBounded(field, N, text, length);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal int with an optional sign, the whole token.
bool parseInt(const std::string& token, int& out) {
    // Without this test an empty token would pass as 0, because strtol would stop at once on the
    // closing NUL.
    if (token.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(token.c_str(), &end, 10);
    // A stop before the end refuses tokens such as "12a". The explicit range matters where long is
    // wider than 32 bits and strtol accepts more than an int holds.
    if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}

}  // namespace

const char* sessionModeCode(bool modeCtf, bool modeDuel, bool modeSniper, bool modeTeam) {
    // The order ranks the modes when several flags are set: CTF with team mode still gives "CTF".
    // "CAR" stands for none of them.
    if (modeCtf) return "CTF";
    if (modeDuel) return "DUEL";
    if (modeSniper) return "SNI";
    if (modeTeam) return "EQU";
    return "CAR";
}

std::array<uint8_t, SESSION_RULES_SIZE> formatSessionRules(const sessionRulesFields_t& r) {
    std::array<uint8_t, SESSION_RULES_SIZE> out{};
    // parseSessionRules splits this text at blanks, so the mode code and the weapon availability
    // must be non-empty and free of blanks, or the later fields shift. Text too long for the array
    // is cut, with a NUL kept at the end.
    std::snprintf(reinterpret_cast<char*>(out.data()), out.size(), "%s %i %s %i %i %i %i", r.modeCode.c_str(),
                  r.damageMode, r.weaponAvailability.c_str(), int(r.lanMode), int(r.thirdPersonAllowed),
                  int(r.headshotOnly), int(r.autoBalance));
    return out;
}

bool parseSessionRules(const uint8_t* data, size_t size, sessionRulesFields_t& out) {
    if (!data) return false;
    size_t n = size < SESSION_RULES_SIZE ? size : SESSION_RULES_SIZE;
    // The text ends at the first NUL or, failing that, at the size limit, so it need not be
    // terminated.
    const void* nul = std::memchr(data, 0, n);
    if (nul) n = size_t(static_cast<const uint8_t*>(nul) - data);
    std::vector<std::string> tokens;
    const char* text = reinterpret_cast<const char*>(data);
    // Stops at the seventh token, so anything after it is ignored. Trailing blanks add no token,
    // because start then equals i.
    for (size_t i = 0; i < n && tokens.size() < 7;) {
        while (i < n && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < n && !isBlank(text[i])) ++i;
        if (i > start) tokens.emplace_back(text + start, i - start);
    }
    if (tokens.size() < 7) return false;
    // Filled apart from out, which is assigned only after every check has passed; a refused text
    // leaves the caller's fields as they were.
    sessionRulesFields_t r;
    int lan = 0, third = 0, headshots = 0, balance = 0;
    r.modeCode = tokens[0];
    r.weaponAvailability = tokens[2];
    if (!parseInt(tokens[1], r.damageMode) || !parseInt(tokens[3], lan) || !parseInt(tokens[4], third) ||
        !parseInt(tokens[5], headshots) || !parseInt(tokens[6], balance))
        return false;
    if (r.damageMode < DAMAGE_NORMAL || r.damageMode > DAMAGE_SELF) return false;
    if (r.weaponAvailability.size() != WEAPON_AVAILABILITY_LENGTH) return false;
    // Any non-zero number counts as true, so "2" reads the same as "1".
    r.lanMode = lan != 0;
    r.thirdPersonAllowed = third != 0;
    r.headshotOnly = headshots != 0;
    r.autoBalance = balance != 0;
    out = std::move(r);
    return true;
}

joinReply_t makeJoinReply(const std::string& mapName, const std::string& downloadHost) {
    joinReply_t r;
    copyBounded(r.mapName, mapName.data(), mapName.size());
    copyBounded(r.mapHost, downloadHost.data(), downloadHost.size());
    return r;
}

std::array<uint8_t, JOIN_REPLY_SIZE> encodeJoinReply(const joinReply_t& reply) {
    std::array<uint8_t, JOIN_REPLY_SIZE> out{};
    // Each field gets its full fixed width, the host starting right after the map name's whole
    // field and not after its text. copyBounded leaves a NUL in both, which decodeJoinReply
    // requires.
    copyBounded(out.data(), sizeof reply.mapName, reply.mapName, sizeof reply.mapName);
    copyBounded(out.data() + sizeof reply.mapName, sizeof reply.mapHost, reply.mapHost, sizeof reply.mapHost);
    return out;
}

bool decodeJoinReply(const uint8_t* data, size_t size, joinReply_t& out) {
    if (!data || size < JOIN_REPLY_SIZE) return false;
    const char* name = reinterpret_cast<const char*>(data);
    const char* host = name + sizeof out.mapName;
    // A field with no NUL inside its own width is refused, not cut, and out is still untouched at
    // this point. Bytes beyond JOIN_REPLY_SIZE are ignored.
    if (!std::memchr(name, 0, sizeof out.mapName) || !std::memchr(host, 0, sizeof out.mapHost)) return false;
    copyBounded(out.mapName, name, sizeof out.mapName);
    copyBounded(out.mapHost, host, sizeof out.mapHost);
    return true;
}

void formatSessionEntryText(sessionEntry_t& entry, const std::string& name, uint32_t currentPlayers,
                            uint32_t maxPlayers, uint32_t latencyMs, bool privateSession) {
    // A maximum of 0 leaves the limit out: 3 players at 40 ms give "name (3) (40ms)", while a
    // maximum of 8 gives "name (3/8) (40ms)". Text that does not fit loses its end, so a very long
    // name pushes out the counts and the suffix.
    const char* suffix = privateSession ? "privee" : "";
    if (maxPlayers == 0)
        std::snprintf(entry.displayText, sizeof entry.displayText, "%s (%d) (%dms)  %s", name.c_str(),
                      int(currentPlayers), int(latencyMs), suffix);
    else
        std::snprintf(entry.displayText, sizeof entry.displayText, "%s (%d/%d) (%dms) %s", name.c_str(),
                      int(currentPlayers), int(maxPlayers), int(latencyMs), suffix);
}

playerContext_t makePlayerContext(sessionPlayerId_t dpnid, const char* name, size_t nameLength) {
    playerContext_t c;
    c.dpnid = dpnid;
    // A null name leaves the field as the new context starts it. Otherwise nameLength bounds the
    // read, so the name need not end in a NUL.
    if (name) copyBounded(c.name, name, nameLength);
    return c;
}
