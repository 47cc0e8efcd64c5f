// http_response.h - reading the header of an HTTP/1.1 response as it arrives: the status line's
// code and the body's length.
//
// The header ends at the first blank line ("\r\n\r\n"), within HTTP_HEADER_MAX bytes. The three
// characters at offsets 9 to 11 ("HTTP/1.1 200 OK") are the status. The length is the decimal
// value of the Content-Length field, whose name is matched without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t HTTP_HEADER_MAX = 8192;
constexpr int64_t HTTP_BODY_MAX = int64_t(256) << 20;  // the largest body a download accepts

enum httpHeaderVerdict_t {
    HEADER_INCOMPLETE,  // more bytes are needed
    HEADER_OK,          // status 200 and a usable length
    HEADER_BAD_STATUS,  // a status other than 200
    HEADER_NO_LENGTH,   // no Content-Length field
    HEADER_MALFORMED,   // no blank line within the cap or before the end, or a bad length
};

struct httpHeader_t {
    size_t headerBytes = 0;  // the header's size, blank line included: the body starts here
    int64_t length = 0;      // the announced body length
};

// Reads the header at the start of the bytes received so far (body bytes may follow it). ended:
// no further byte will come (the peer closed).
httpHeaderVerdict_t readHttpHeader(const std::string& bytes, bool ended, httpHeader_t& out);
