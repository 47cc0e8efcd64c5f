// http_get.h - one synchronous HTTP GET with time-outs and a cap on the body's size.
#pragma once

#include <cstddef>
#include <string>

struct httpGetSettings_t {
    long connectTimeoutMs = 5000;    // to open the connection
    long totalTimeoutMs = 15000;     // for the whole exchange
    size_t maxBodyBytes = 1u << 20;  // a longer body is a failure
};

// GETs the http:// URL and waits for the whole answer. True with the body (whatever the status)
// when an answer arrived; false with a short reason when the host could not be reached, the
// connection failed, closed early or stalled past a time-out, or the body passed the cap.
bool httpGet(const std::string& url, const httpGetSettings_t& settings, std::string& body, std::string& error);
