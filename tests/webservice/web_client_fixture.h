// web_client_fixture.h - a client pointed at a fresh stand-in service, with a temporary data
// tree and log, its boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "network/xml_layer.h"
#include "test_web_service.h"

class WebClient : public ::testing::Test {
protected:
    tempDir dir;
    testWebService_t service;
    xml_layer_t client;
    account_t account;
    std::vector<std::string> boxes;  // "caption|text"

    void SetUp() override {
        // The stand-in service is on the loopback: no proxy of the environment in between.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
        ASSERT_GT(service.port(), 0);
        client.setHost(service.host().c_str());
        client.logPath = dir.file("XML_log.txt");
        client.dataRoot = dir.path() + "/data";
        client.http.connectTimeoutMs = 5000;
        client.http.totalTimeoutMs = 20000;
        client.showBox = [this](const char* caption, const char* text) {
            boxes.push_back(std::string(caption) + "|" + text);
        };
        account.id = 42;
        copyField(account.password, "pw");
    }

    testWebService_t::query_t lastQuery() const {
        const auto q = service.queries();
        return q.empty() ? testWebService_t::query_t{} : q.back();
    }
    size_t logLines() const;
    static std::string accessBox() { return "BRENNAVOLT|erreur acc\xe9s xml"; }
    static std::string requestBox() { return "Error|Exception occurred"; }
};
