// web_query.cpp - percent-encoding, the query text, scrambling and the log's form.
#include "network/web_query.h"

namespace {
// Turns key-value pairs into the text of a request. keyValueText_t::add encodes and joins the
// pairs, queryText puts the method before them and the version after, and scrambleQuery writes the
// result as hexadecimal digits. withoutPassword must run before scrambling, since it finds the
// pairs by their plain '&' and '='.
const char HEX[] = "0123456789ABCDEF";

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isPasswordKey(const std::string& key) { return key == "LEPASS" || key == "P"; }
}  // namespace

std::string percentEncode(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            // The byte is unsigned, so 0xE9 gives the indices 14 and 9, thus "%E9"; a negative
            // char would index outside HEX.
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

keyValueText_t& keyValueText_t::add(const char* key, const std::string& value) {
    if (!joined.empty()) joined += '&';
    joined += key;
    joined += '=';
    // Only the value is encoded, so a key must not contain '&' or '='.
    joined += percentEncode(value);
    return *this;
}

std::string queryText(const char* method, const std::string& keyValues, int version) {
    return std::string("method=") + method + "&" + keyValues + "&LAVERSION=" + std::to_string(version);
}

std::string scrambleQuery(const std::string& query, uint32_t key) {
    std::string out;
    out.reserve(1 + 2 * query.size());
    out += '1';
    for (size_t i = 0; i < query.size(); ++i) {
        // Byte 5 shifts the key by 8 * (5 % 4) = 8 bits and so uses its second lowest byte.
        const unsigned char k = (key >> (8 * (i % 4))) & 0xFF;
        const unsigned char b = (unsigned char)query[i] ^ k;
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

std::string withoutPassword(const std::string& query) {
    std::string out;
    size_t start = 0;
    // The <= admits an empty last pair: "A=1&" has size 4, start reaches 4, and the final '&' is
    // kept.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && isPasswordKey(pair.substr(0, eq))) pair.resize(eq + 1);
        if (start > 0) out += '&';
        out += pair;
        start = end + 1;
    }
    return out;
}
