// track_download_test.cpp - music tracks fetched from the stand-in download host: a whole track,
// a header in pieces, the failures with the chat lines they send, names and hosts that are
// refused before any request, and a host that stops answering.
#include "download_fixture.h"

#include "loopback_port.h"
#include "platform/clock.h"

using style = testHttpServer_t;

namespace {
// A track of about 350 KB: whole MP3 files one after the other are one MP3 stream.
std::string longTrack() {
    // Read from the source tree by full path, since the test runs in the temporary folder.
    const std::string a = fileBytes(std::string(BV_SOURCE_DIR) + "/data/mp3/dula_1.mp3");
    const std::string b = fileBytes(std::string(BV_SOURCE_DIR) + "/data/mp3/dula_2.mp3");
    return a + b + a;
}
}  // namespace

// Runs the same download with the music on and off: the file and the announcement must be the
// same, and only playback may differ. It steps the downloader itself instead of calling
// runDownload, because it has to look at the disk between steps.
TEST_F(DownloadTest, TrackArrivesByteIdenticalThroughItsPartFileIsAnnouncedAndPlaysWithTheMusicOn) {
    const std::string track = longTrack();
    // Large enough to stay in DL_RECEIVE for hundreds of steps at 1 KB each, which gives the
    // checks time to see the part file. It also catches missing source tracks, whose marker text
    // would be far too short.
    ASSERT_GE(track.size(), 300u * 1024);
    http.serve("brennavolt/mp3/piste.mp3", track);
    e->musicPlayer = new Cmp3(nullptr);
    // Takes the place of a real audio output, so playing() can be checked without a sound device.
    e->musicPlayer->setSink(std::make_unique<silentMusicSink_t>());
    for (bool musicOn : {true, false}) {
        // The first round leaves the finished track here; in the second round it would be taken
        // for a final file that appeared too early.
        std::remove("data/mp3/piste.mp3");
        e->mainChatBox->clear();
        e->config.musicOn = musicOn;
        startTrack("piste");
        // While it arrives, nothing is under the final name.
        bool partSeen = false, finalEarly = false;
        ASSERT_TRUE(waitUntil([&] {
            e->downloadStep();
            if (e->downloadState == DL_RECEIVE) {
                partSeen = partSeen || fileExists("data/mp3/piste.mp3.part");
                finalEarly = finalEarly || fileExists("data/mp3/piste.mp3");
            }
            // Stops on DL_ERROR as well, so that a failure is caught below instead of being
            // stepped on to DL_IDLE.
            return e->downloadState == DL_IDLE || e->downloadState == DL_ERROR;
        }));
        ASSERT_EQ(e->downloadState, DL_IDLE);
        EXPECT_TRUE(partSeen);
        EXPECT_FALSE(finalEarly);
        EXPECT_EQ(fileBytes("data/mp3/piste.mp3"), track);
        // No part file may be left once the track has its final name.
        EXPECT_FALSE(fileExists("data/mp3/piste.mp3.part"));
        EXPECT_EQ(mainLines(), (std::vector<std::string>{"piste calme"}));
        EXPECT_EQ(e->musicPlayer->playing(), musicOn) << musicOn;
        if (musicOn) EXPECT_EQ(e->musicPlayer->track(), "piste");
    }
    ASSERT_TRUE(http.waitForRequests(1));
    // The first round's request. Its request line holds the full URL, host included, and the host
    // is repeated in the Host field.
    const auto request = http.requests()[0].text;
    EXPECT_EQ(request, "GET http://" + http.host() + "/brennavolt/mp3/piste.mp3 HTTP/1.1\r\nHost: " + http.host() +
                           "\r\n\r\n");
}

TEST_F(DownloadTest, BodyComesAtMostOneKilobyteAStep) {
    http.serve("brennavolt/mp3/piste.mp3", noiseBytes(20 * 1024, 2));
    startTrack("piste");
    int steps = 0;
    const auto states = runDownload(&steps);
    EXPECT_EQ(states, (std::vector<int>{DL_CONNECT, DL_RECEIVE, DL_FINISH, DL_IDLE}));
    // 20 * 1024 bytes at no more than 1024 a step need at least 20 receiving steps; connecting and
    // finishing only add to that.
    EXPECT_GE(steps, 20);
}

TEST_F(DownloadTest, HeaderSplitOverSeveralPacketsDownloads) {
    const std::string track = noiseBytes(5000, 3);
    // The body must start exactly after the header even though the header comes in pieces; a
    // misplaced boundary would show as shifted bytes in the comparison below.
    http.serve("brennavolt/mp3/piste.mp3", track, style::SERVE_SPLIT_HEADER);
    startTrack("piste");
    const auto states = runDownload();
    EXPECT_EQ(states.back(), DL_IDLE);
    EXPECT_EQ(std::count(states.begin(), states.end(), DL_ERROR), 0);
    EXPECT_EQ(fileBytes("data/mp3/piste.mp3"), track);
}

TEST_F(DownloadTest, FailuresEndInTheErrorStateWithTheirChatLineAndNoFile) {
    const std::string address = "http://" + http.host() + "/brennavolt/mp3/piste.mp3";
    // The request as the chat line shows it, with a space for each CR and LF: two after HTTP/1.1,
    // four at the end.
    const std::string request = "GET " + address + " HTTP/1.1  Host: " + http.host() + "    ";
    // The texts are in Latin-1, with \xe9 for the accented e. The literals are broken after it
    // where a "c" or "e" follows, because those are hex digits and would be read as part of the
    // escape. The apostrophe arrives as &apos; because the message is sent as XML.
    const struct {
        testHttpServer_t::style_t style;
        std::string chatLine;  // as the chat server receives it ("" for none)
    } rows[] = {
        {style::SERVE_NOT_FOUND, "download : URL invalide " + request + " "},
        {style::SERVE_NO_LENGTH,
         "URL invalide !!! Aucune taille de fichier n&apos;est sp\xe9" "cifi\xe9" "e dans la r\xe9ponse du serveur : " +
             address + " "},
        {style::SERVE_HUGE_HEADER, "URL invalide !!! R\xe9ponse du serveur incorrecte !"},
        {style::SERVE_CLOSE_EARLY, ""},
    };
    for (const auto& r : rows) {
        // Makes messages()[0] below this row's message and not an earlier one's.
        chat.clearMessages();
        http.serve("brennavolt/mp3/piste.mp3", noiseBytes(3000, 4), r.style);
        startTrack("piste");
        const auto states = runDownload();
        // Only the state before DL_IDLE is compared, since how far a download gets before failing
        // depends on the row.
        EXPECT_EQ(states.end()[-2], DL_ERROR) << r.chatLine;
        EXPECT_EQ(states.back(), DL_IDLE);
        EXPECT_FALSE(fileExists("data/mp3/piste.mp3")) << r.chatLine;
        EXPECT_FALSE(fileExists("data/mp3/piste.mp3.part")) << r.chatLine;
        if (r.chatLine.empty()) continue;
        ASSERT_TRUE(chat.waitForMessages(1));
        EXPECT_EQ(chat.messages()[0], "<racine><pseudo>Lise</pseudo><msg>" + r.chatLine + "</msg></racine>");
    }
    // Checked once for all rows, as nothing clears the chat box between them.
    EXPECT_TRUE(mainLines().empty());  // nothing was announced
}

// Spoils one field a row and keeps the others good, so each refusal has a single cause: a line
// break, space or ".." in the remote path, ".." or a line break in the local path, a line break or
// slash in the host. The local path never enters the request but is held to the check before it
// all the same.
TEST_F(DownloadTest, NamesAndHostsThatWouldSplitTheRequestAreRefusedBeforeAnyIsSent) {
    const struct {
        // A null host means the fixture's own server.
        const char *host, *remote, *local;
    } rows[] = {
        {nullptr, "brennavolt/mp3/a\r\nX: y.mp3", "data/mp3/a.mp3"},
        {nullptr, "brennavolt/mp3/a b.mp3", "data/mp3/a.mp3"},
        {nullptr, "brennavolt/../secret", "data/mp3/a.mp3"},
        {nullptr, "brennavolt/mp3/a.mp3", "data/mp3/../../a.mp3"},
        {nullptr, "brennavolt/mp3/a.mp3", "data/mp3/a\n.mp3"},
        {"127.0.0.1\r\nX: y", "brennavolt/mp3/a.mp3", "data/mp3/a.mp3"},
        {"127.0.0.1/x", "brennavolt/mp3/a.mp3", "data/mp3/a.mp3"},
    };
    for (const auto& r : rows) {
        chat.clearMessages();
        startTrack("a");
        // These overwrite what startTrack has just filled in, so they must come after it.
        std::snprintf(e->downloadHost, sizeof e->downloadHost, "%s", r.host ? r.host : http.host().c_str());
        std::snprintf(e->downloadRemotePath, sizeof e->downloadRemotePath, "%s", r.remote);
        std::snprintf(e->downloadLocalPath, sizeof e->downloadLocalPath, "%s", r.local);
        // No DL_RECEIVE: the download fails straight from connecting.
        EXPECT_EQ(runDownload(), (std::vector<int>{DL_CONNECT, DL_ERROR, DL_IDLE})) << r.remote;
        ASSERT_TRUE(chat.waitForMessages(1));
        EXPECT_EQ(chat.messages()[0], "<racine><pseudo>Lise</pseudo><msg>Connexion au serveur impossible !!!</msg></racine>");
    }
    // The good hosts all name this server, so a request sent for any of those rows would have been
    // recorded here.
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(DownloadTest, RefusedConnectionSaysSo) {
    // Nothing listens on this port, so the connection is refused at once instead of timing out.
    const std::string host = "127.0.0.1:" + std::to_string(unusedLoopbackPort());
    startTrack("piste");
    std::snprintf(e->downloadHost, sizeof e->downloadHost, "%s", host.c_str());
    const auto states = runDownload();
    EXPECT_EQ(states, (std::vector<int>{DL_CONNECT, DL_ERROR, DL_IDLE}));
    ASSERT_TRUE(chat.waitForMessages(1));
    EXPECT_EQ(chat.messages()[0], "<racine><pseudo>Lise</pseudo><msg>Connexion au serveur impossible !!!</msg></racine>");
}

TEST_F(DownloadTest, HostThatStopsAnsweringFailsAfterFifteenSeconds) {
    http.serve("brennavolt/mp3/piste.mp3", "", style::SERVE_SILENT);
    fakeClock_t clock;
    clock.now = 5000000000;
    // Set before the download starts, so that its waiting time is measured on the fake clock from
    // the beginning.
    setClockSource(&clock);
    startTrack("piste");
    // Steps until the request is out, then 15 s of frames with no answer.
    ASSERT_TRUE(waitUntil([&] {
        e->downloadStep();
        // Also ends if the state moves on, so an early failure shows in the checks below instead
        // of as a long wait.
        return !http.requests().empty() || e->downloadState != DL_CONNECT;
    }));
    // One more step at the starting time, before the clock moves.
    e->downloadStep();
    // 14.9 s is still under the limit; the 200 ms added below make 15.1 s, which is over it. The
    // two checks hold the limit between those values without depending on the exact instant.
    clock.advanceMs(14900);
    e->downloadStep();
    EXPECT_EQ(e->downloadState, DL_CONNECT);
    clock.advanceMs(200);
    e->downloadStep();
    EXPECT_EQ(e->downloadState, DL_ERROR);
    // The clock is a local object, so the global source must let go of it before the test returns,
    // even though the chat line is still to be awaited.
    setClockSource(nullptr);
    http.openGate();
    ASSERT_TRUE(chat.waitForMessages(1));
    EXPECT_EQ(chat.messages()[0], "<racine><pseudo>Lise</pseudo><msg>URL invalide !!! R\xe9ponse du serveur incorrecte !</msg></racine>");
}
