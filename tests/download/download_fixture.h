// download_fixture.h - an Engine whose downloader talks to a stand-in download host, in a working
// folder of its own (with data/map and data/mp3), its chat lines going to a stand-in chat server.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "wait_until.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "gl_test_context.h"
#include "graphics/chat_box.h"
#include "network/chat_client.h"
#include "platform/message_box.h"
#include "test_chat_server.h"
#include "test_http_server.h"

// Steps an Engine's downloader against an HTTP server and a chat server owned by the same fixture,
// inside a temporary working folder. SetUp enters the folder, builds the engine and connects its
// chat socket. A test then registers a file with http, calls startTrack or startMap to fill the
// download fields and set DL_CONNECT, and runDownload steps until DL_IDLE or the deadline. The
// paths under data/ are relative, so they hold only until TearDown changes back to the previous
// folder.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A marker instead of an empty string, so that an absent file and an empty one compare
    // differently.
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Bytes that no compression shrinks, the same for every run.
inline std::string noiseBytes(size_t n, unsigned seed) {
    // The standard fixes mt19937's sequence for a given seed, and no distribution is used, since
    // their results differ between libraries.
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = char(gen() & 0xFF);
    return out;
}

class DownloadTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the engine first, then the two servers, the folder
    // last.
    tempDir dir;
    std::string previousFolder;
    testHttpServer_t http;
    testChatServer_t chat;
    std::unique_ptr<Engine> e;

    void SetUp() override {
        ASSERT_GT(http.port(), 0);
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        previousFolder = here;
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        ::mkdir("data", 0755);
        ::mkdir("data/map", 0755);
        ::mkdir("data/mp3", 0755);
        setMessageBoxHeadless(true);
        // Installing a map package asks a question; yes is the default here, and a test for a
        // refusal sets another answer.
        setMessageBoxAnswer(IDYES);
        e = std::make_unique<Engine>();
        engine = e.get();
        e->mainChatBox = new Cchat(0, 0, 10, nullptr);
        e->account = new account_t;
        // The chat messages that tests compare carry this name in their pseudo element.
        std::strcpy(e->account->name, "Lise");
        ASSERT_EQ(connectChatServer(&e->chatSocket, chat.host().c_str(), CHAT_DEFAULT_PORT), 0);
    }
    void TearDown() override {
        // The global engine pointer stays valid during shutdown and is cleared only afterwards.
        e->shutdown();
        engine = nullptr;
        setMessageBoxAnswer(0);
        ASSERT_EQ(::chdir(previousFolder.c_str()), 0);
    }

    // The one list entry supplies the announcement: name "piste" with the default info gives the
    // chat box line "piste calme".
    void startTrack(const char* name, const char* info = "calme") {
        mediaEntry_t& t = e->trackList.entries[0];
        std::snprintf(t.name, sizeof t.name, "%s", name);
        std::snprintf(t.info, sizeof t.info, "%s", info);
        e->trackList.count = 1;
        e->currentTrack = 0;
        std::snprintf(e->downloadRemotePath, sizeof e->downloadRemotePath, "brennavolt/mp3/%s.mp3", name);
        std::snprintf(e->downloadLocalPath, sizeof e->downloadLocalPath, "data/mp3/%s.mp3", name);
        std::snprintf(e->downloadHost, sizeof e->downloadHost, "%s", http.host().c_str());
        e->downloadKind = DL_MUSIC;
        e->downloadState = DL_CONNECT;
    }
    void startMap(const char* name) {
        // The package lands in the working folder itself, not in data/map, so bv_arena.exe shows
        // up beside data.
        std::snprintf(e->mapName, sizeof e->mapName, "%s", name);
        std::snprintf(e->downloadRemotePath, sizeof e->downloadRemotePath, "brennavolt/map150/%s.exe", name);
        std::snprintf(e->downloadLocalPath, sizeof e->downloadLocalPath, "%s.exe", name);
        std::snprintf(e->downloadHost, sizeof e->downloadHost, "%s", http.host().c_str());
        e->downloadKind = DL_MAP;
        e->downloadState = DL_CONNECT;
    }

    // Steps the downloader as the frames do until it is idle again; the states in the order they
    // came (each run of one state once). Each call is one frame's step.
    std::vector<int> runDownload(int* steps = nullptr, int deadlineMs = 60000) {
        // The starting state heads the list, before any step has run.
        std::vector<int> seen{e->downloadState};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        int count = 0;
        // Past the deadline the loop just stops, so a stuck download shows as a last state other
        // than DL_IDLE.
        while (e->downloadState != DL_IDLE && std::chrono::steady_clock::now() < end) {
            e->downloadStep();
            ++count;
            if (e->downloadState != seen.back()) seen.push_back(e->downloadState);
            std::this_thread::yield();
        }
        if (steps) *steps = count;
        return seen;
    }

    std::vector<std::string> mainLines() const {
        std::vector<std::string> out;
        for (const chatLine_t& l : e->mainChatBox->lines()) out.push_back(l.text);
        return out;
    }
};
