// http_get.cpp - httpGet on libcurl's easy interface: one handle per request, no signals.
#include "platform/http_get.h"

#include <curl/curl.h>

#include <mutex>

namespace {
// Handed to appendBody through CURLOPT_WRITEDATA. The overflow flag lets httpGet tell a body past
// the cap from other write errors.
struct bodySink_t {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<bodySink_t*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never grows past the cap; a body of exactly cap bytes
    // is accepted.
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body->append(data, n);
    return n;
}

void startCurlOnce() {
    // Global setup has to come before the first handle, and call_once keeps concurrent first
    // requests from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

bool httpGet(const std::string& url, const httpGetSettings_t& settings, std::string& body, std::string& error) {
    startCurlOnce();
    body.clear();
    error.clear();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "no HTTP handle";
        return false;
    }
    bodySink_t sink{&body, settings.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for its time-outs, which would be a hazard in a program
    // with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    // Refuses early when the server announces a larger size; appendBody catches bodies whose
    // length is not announced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(settings.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Checked ahead of the general case, where an overflow would be reported as a plain write
    // error.
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        error = "answer too long";
        body.clear();
        return false;
    }
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        body.clear();
        return false;
    }
    return true;
}
