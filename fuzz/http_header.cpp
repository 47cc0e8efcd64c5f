// http_header.cpp - fuzz target: the header reader on a download host's response, read as it
// would arrive (each prefix, then the whole text with the connection closed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/http_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (size_t n = 0; n <= bytes.size(); n += 1 + n / 8) {
        httpHeader_t header;
        const httpHeaderVerdict_t verdict = readHttpHeader(bytes.substr(0, n), false, header);
        if (verdict == HEADER_OK && (header.headerBytes > n || header.length < 0 || header.length > HTTP_BODY_MAX))
            std::abort();
    }
    httpHeader_t header;
    if (readHttpHeader(bytes, true, header) == HEADER_INCOMPLETE) std::abort();  // a closed stream always ends
    return 0;
}
