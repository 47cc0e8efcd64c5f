// http_response.cpp - the response header reader.
#include "network/http_response.h"

#include <algorithm>
#include <cctype>

namespace {
bool sameNameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    // Both must end together, so a mere prefix of the name does not match.
    return i == a.size() && b[i] == '\0';
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The value of a Content-Length field: digits between optional blanks, at most HTTP_BODY_MAX.
bool readLength(const std::string& value, int64_t& out) {
    size_t i = 0, end = value.size();
    while (i < end && blank(value[i])) ++i;
    while (end > i && blank(value[end - 1])) --end;
    // Blanks alone are no number. A sign or a blank between digits is refused in the loop below.
    if (i == end) return false;
    int64_t n = 0;
    for (; i < end; ++i) {
        const char c = value[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before n can grow far past
        // the limit.
        if (n > HTTP_BODY_MAX) return false;
    }
    out = n;
    return true;
}

// In "HTTP/1.1 200" the code stands at offsets 9 to 11, hence the 12 bytes; what precedes it is
// not checked.
bool statusIs200(const std::string& bytes) { return bytes.size() >= 12 && bytes.compare(9, 3, "200") == 0; }
}  // namespace

httpHeaderVerdict_t readHttpHeader(const std::string& bytes, bool ended, httpHeader_t& out) {
    const size_t limit = std::min(bytes.size(), HTTP_HEADER_MAX);
    const size_t blankLine = bytes.find("\r\n\r\n");
    if (blankLine == std::string::npos || blankLine + 4 > limit) {
        // More bytes can help just while the connection is open and the limit is not reached.
        // After that, a readable status other than 200 is reported in preference to a malformed
        // header.
        if (!ended && bytes.size() < HTTP_HEADER_MAX) return HEADER_INCOMPLETE;
        return bytes.size() >= 12 && !statusIs200(bytes) ? HEADER_BAD_STATUS : HEADER_MALFORMED;
    }
    if (!statusIs200(bytes)) return HEADER_BAD_STATUS;
    out.headerBytes = blankLine + 4;
    bool found = false;
    int64_t length = 0;
    size_t line = bytes.find("\r\n") + 2;  // after the status line
    // The last field's line break is the first half of the blank line, so line ends at blankLine +
    // 2. A header with no fields starts there and gives HEADER_NO_LENGTH.
    while (line < blankLine + 2) {
        const size_t lineEnd = bytes.find("\r\n", line);
        const std::string text = bytes.substr(line, lineEnd - line);
        line = lineEnd + 2;
        const size_t colon = text.find(':');
        if (colon == std::string::npos || !sameNameIgnoringCase(text.substr(0, colon), "content-length")) continue;
        int64_t value = 0;
        if (!readLength(text.substr(colon + 1), value)) return HEADER_MALFORMED;
        if (found && value != length) return HEADER_MALFORMED;  // two lengths that disagree
        found = true;
        length = value;
    }
    if (!found) return HEADER_NO_LENGTH;
    out.length = length;
    return HEADER_OK;
}
