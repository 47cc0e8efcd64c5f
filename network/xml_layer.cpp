// xml_layer.cpp - the client's record, the URL and its log line, the one request, the error
// boxes and the threads' ends.
#include "network/xml_layer.h"

#include <cstdio>
#include <iostream>

#include "network/web_query.h"
#include "platform/com_error.h"
#include "platform/message_box.h"

// Carries each web request from URL to parsed answer and brings its errors to the user.
// requestAndRead fetches into doc and calls the caller's reader under busy, then raises any box.
// The constructing thread counts as the main thread: it shows boxes at once, while those of other
// threads wait for showPendingBoxes.
xml_layer_t::xml_layer_t() : mainThread(std::this_thread::get_id()) {
    showBox = [](const char* caption, const char* text) { messageBox(caption, text, MB_OK); };
}

xml_layer_t::~xml_layer_t() { stopThreads(); }

void xml_layer_t::setHost(const char* webHost) {
    std::snprintf(baseUrl, sizeof baseUrl, "http://%s", webHost ? webHost : "");
}

void xml_layer_t::appendLog(const std::string& scrambled) {
    FILE* f = std::fopen(logPath.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s\n", scrambled.c_str());
    std::fclose(f);
}

std::string xml_layer_t::buildUrl(const std::string& keyValues, const char* method) {
    const std::string query = queryText(method, keyValues, version);
    // The log line is scrambled from a copy without password values; the URL below carries the
    // full query.
    appendLog(scrambleQuery(withoutPassword(query), scrambleKey));
    return std::string(baseUrl) + "/script/brennavolt/xml_layer.php?crypt=" + scrambleQuery(query, scrambleKey);
}

bool xml_layer_t::request(const std::string& url) {
    std::string body, error;
    if (!httpGet(url, http, body, error)) {
        std::cerr << "web service: " << error << std::endl;
        return false;  // what was parsed before stays
    }
    doc.loadXML(body);  // not XML: no root element, which each method handles
    return true;
}

void xml_layer_t::raiseBox(const char* caption, const char* text) {
    if (std::this_thread::get_id() == mainThread) {
        if (showBox) showBox(caption, text);
        return;
    }
    std::lock_guard<std::mutex> hold(boxLock);
    pendingBoxes.emplace_back(caption, text);
}

void xml_layer_t::accessErrorBox() { raiseBox("BRENNAVOLT", "erreur acc\xe9s xml"); }

void xml_layer_t::showPendingBoxes() {
    std::vector<std::pair<std::string, std::string>> boxes;
    {
        std::lock_guard<std::mutex> hold(boxLock);
        // Taking the whole list lets showBox run without boxLock, so other threads can queue boxes
        // meanwhile; those wait for the next call.
        boxes.swap(pendingBoxes);
    }
    for (const auto& b : boxes)
        if (showBox) showBox(b.first.c_str(), b.second.c_str());
}

bool xml_layer_t::requestAndRead(const std::string& url, const std::function<void(const domElement_t&)>& read,
                                 bool quietReadErrors, bool* readFailed) {
    bool requestFailed = false, failed = false;
    {
        std::lock_guard<criticalSection_t> hold(busy);
        if (!request(url)) {
            requestFailed = true;
        } else {
            try {
                // doc is shared by all requests, so the reader must finish with it before busy is
                // released and another request reloads it.
                read(doc.documentElement());
            } catch (const comError_t& e) {
                std::cerr << "web service answer: " << e.description() << std::endl;
                failed = true;
            }
        }
    }
    // Boxes come after busy is released, so that a box never holds up another caller.
    if (requestFailed) raiseBox("Error", "Exception occurred");
    if (failed && !quietReadErrors) accessErrorBox();
    if (readFailed) *readFailed = failed;
    // Still true when reading threw; only readFailed tells the caller of that.
    return !requestFailed;
}

void xml_layer_t::stopThreads() {
    if (loginThread.joinable()) loginThread.join();
    {
        std::lock_guard<std::mutex> hold(reportLock);
        // Set under reportLock, so the worker cannot test the flag, miss the notification and then
        // sleep while the join below waits for it.
        stopping = true;
        reports.clear();
    }
    reportWake.notify_all();
    // A report already running is finished first. After the join the thread is no longer joinable,
    // so a second call does nothing here.
    if (reportWorker.joinable()) reportWorker.join();
}
