// http_header_test.cpp - the response header reader: where the header ends, the status, and the
// body's length as servers write it (or fail to).
#include <gtest/gtest.h>

#include <string>

#include "network/http_response.h"

// Runs readHttpHeader over a table of raw response bytes and compares its verdict, and for
// HEADER_OK also the body length and header size. The rows pin down that field names match in any
// case, that a repeated length must agree with the first, and that a length must be a plain number
// no larger than HTTP_BODY_MAX. Each row gets a fresh header object, so no result carries over.
TEST(HttpHeader, StatusAndLengthAsServersWriteThem) {
    const struct {
        std::string bytes;
        // Whether the connection has closed. The same unfinished header is HEADER_INCOMPLETE while
        // more may come and HEADER_MALFORMED once nothing can.
        bool ended;
        httpHeaderVerdict_t verdict;
        int64_t length;
        // Counts through the blank line, not the body. First row: 17 for the status line, 20 for
        // the length field, 2 for the blank line, 39 in all.
        size_t headerBytes;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody", false, HEADER_OK, 12, 39},
        {"HTTP/1.1 200 OK\r\ncontent-length:7\r\nX: y\r\n\r\n", false, HEADER_OK, 7, 43},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:  0 \r\n\r\n", false, HEADER_OK, 0, 40},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", false, HEADER_OK, 5, 57},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(HTTP_BODY_MAX + 1) + "\r\n\r\n", false,
         HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", false, HEADER_NO_LENGTH, 0, 0},
        {"HTTP/1.1 200 OK\r\n\r\n", false, HEADER_NO_LENGTH, 0, 0},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", false, HEADER_BAD_STATUS, 0, 0},
        {"HTTP/1.1 404 Not Fou", true, HEADER_BAD_STATUS, 0, 0},  // closed: what came is enough
        {"HTTP/1.1 20", true, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false, HEADER_INCOMPLETE, 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true, HEADER_MALFORMED, 0, 0},
        {"HTTP/1.1 200 OK\r\n" + std::string(HTTP_HEADER_MAX, 'x') + "\r\n\r\n", false, HEADER_MALFORMED, 0, 0},
        {"", false, HEADER_INCOMPLETE, 0, 0},
    };
    for (const auto& r : rows) {
        httpHeader_t header;
        EXPECT_EQ(readHttpHeader(r.bytes, r.ended, header), r.verdict) << r.bytes;
        // The zeros in the other rows are filler and are not compared.
        if (r.verdict != HEADER_OK) continue;
        EXPECT_EQ(header.length, r.length) << r.bytes;
        EXPECT_EQ(header.headerBytes, r.headerBytes) << r.bytes;
    }
}
