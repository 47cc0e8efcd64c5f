// download_progress_test.cpp - the downloader's state text and bar in a real window under Xvfb,
// read back from the screen, while a slow download runs and the frames go on.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/engine_window_fixture.h"
#include "gl_test_context.h"
#include "test_http_server.h"

namespace {
class DownloadProgress : public EngineWindowSuite {
protected:
    // The progress alone on a black screen, as the menus draw it.
    void drawProgress() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        e->pushOverlayProjection();
        glDisable(GL_DEPTH_TEST);
        e->drawDownloadProgress();
        e->popOverlayProjection();
        glFinish();
    }
    bool lit(float xFraction, int yAboveRow) {
        const pixel_t p = readPixel(GL_BACK, int(width * xFraction), height / 5 + yAboveRow);
        return p.r + p.g + p.b > 60;
    }
    // Whether the text's colour (more red than green) shows right of the bar's end, along the text's row.
    bool textRightOf(float xFraction) {
        for (int x = int(width * xFraction); x < width; ++x)
            for (int dy = -16; dy <= 16; ++dy) {
                const pixel_t p = readPixel(GL_BACK, x, height / 5 + dy);
                if (p.r > 60 && p.r > p.g + 20) return true;
            }
        return false;
    }
};
}  // namespace

TEST_F(DownloadProgress, TextAndBarFollowASlowDownloadWhileFramesGoOn) {
    tempDir dir;
    testHttpServer_t http;
    const std::string body(100 * 1024, 'm');
    http.gateBytes = 30 * 1024;
    http.serve("brennavolt/mp3/lente.mp3", body, testHttpServer_t::SERVE_GATED);
    std::snprintf(e->trackList.entries[0].name, sizeof e->trackList.entries[0].name, "lente");
    e->trackList.count = 1;
    e->currentTrack = 0;
    std::snprintf(e->downloadHost, sizeof e->downloadHost, "%s", http.host().c_str());
    std::snprintf(e->downloadRemotePath, sizeof e->downloadRemotePath, "brennavolt/mp3/lente.mp3");
    std::snprintf(e->downloadLocalPath, sizeof e->downloadLocalPath, "%s", dir.file("lente.mp3").c_str());
    e->downloadKind = DL_MUSIC;
    e->downloadState = DL_CONNECT;

    // "CONNEXION" with a full bar: from a quarter to three quarters of the width.
    drawProgress();
    EXPECT_TRUE(lit(0.30f, 24));
    EXPECT_TRUE(lit(0.70f, 24));
    EXPECT_FALSE(lit(0.80f, 24));

    // The frames run while the host holds the rest back: the downloader waits in none of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (e->downloadReceived < int(http.gateBytes) && std::chrono::steady_clock::now() < deadline) e->frame();
    ASSERT_EQ(e->downloadReceived, int(http.gateBytes));
    const uint64_t framesBefore = e->framesRun;
    for (int i = 0; i < 30; ++i) e->frame();
    EXPECT_EQ(e->framesRun, framesBefore + 30);
    EXPECT_EQ(e->downloadState, DL_RECEIVE);
    EXPECT_EQ(e->downloadReceived, int(http.gateBytes));

    // "MP3: lente 30/100": the bar reaches 30 % of its full span (a quarter plus 15 % of the width).
    drawProgress();
    EXPECT_TRUE(lit(0.30f, 24));
    EXPECT_TRUE(lit(0.37f, 24));
    EXPECT_FALSE(lit(0.45f, 24));
    EXPECT_TRUE(textRightOf(0.45f));

    http.openGate();
    while (e->downloadState != DL_IDLE && std::chrono::steady_clock::now() < deadline) e->frame();
    EXPECT_EQ(e->downloadState, DL_IDLE);
    std::ifstream in(dir.file("lente.mp3"), std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), body);
    drawProgress();  // nothing once idle
    EXPECT_FALSE(lit(0.30f, 24));
}
