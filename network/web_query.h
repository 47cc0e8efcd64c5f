// web_query.h - the web service's query text: key-value pairs, the scrambled hexadecimal form
// and the request log's line.
//
// The query "method=<m>&<key-value text>&LAVERSION=<version>" is scrambled byte by byte with the
// four key bytes (the least significant first, byte i with key byte i mod 4) and written as "1"
// followed by two upper-case hexadecimal digits per byte. Values are percent-encoded before
// they enter the text, so that a '&' or '=' typed in a name cannot add a key.
#pragma once

#include <cstdint>
#include <string>

// Every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hexadecimal); bytes are Latin-1.
std::string percentEncode(const std::string& value);

// The key-value text of a method, built one pair at a time.
class keyValueText_t {
public:
    keyValueText_t& add(const char* key, const std::string& value);
    keyValueText_t& add(const char* key, const char* value) { return add(key, std::string(value ? value : "")); }
    keyValueText_t& add(const char* key, int value) { return add(key, std::to_string(value)); }
    const std::string& text() const { return joined; }

private:
    std::string joined;
};

// "method=%s&%s&LAVERSION=%i".
std::string queryText(const char* method, const std::string& keyValues, int version);
// "1" + "%02X" of each scrambled byte; "1" for an empty query.
std::string scrambleQuery(const std::string& query, uint32_t key);
// The query with the values of the password keys (LEPASS, P) made empty, for the log.
std::string withoutPassword(const std::string& query);
