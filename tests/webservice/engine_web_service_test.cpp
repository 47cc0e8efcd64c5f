// engine_web_service_test.cpp - the game's calls into the web service: the hosted game's
// registration and join, the kill and grade reports through one worker, and the account's name,
// camp, outfit and score as the session code reads and changes them.
#include <chrono>
#include <cstring>
#include <memory>

#include "core/engine.h"
#include "network/engine_web_service.h"
#include "graphics/input_box.h"
#include "web_client_fixture.h"

namespace {
// Runs a real Engine against the local test service of the base fixture. The engine has its own
// web client, so host, log file and box callback have to be set on that one as well.
class EngineWebService : public WebClient {
protected:
    std::unique_ptr<Engine> e;
    void SetUp() override {
        // The base set-up comes first because the lines below use its service, folder and client.
        WebClient::SetUp();
        e = std::make_unique<Engine>();
        e->webClient.setHost(service.host().c_str());
        e->webClient.logPath = dir.file("XML_log.txt");
        e->webClient.showBox = client.showBox;
        e->account = new account_t;
        e->account->id = 42;
        copyField(e->account->password, "pw");
        // Publishes the engine through the global pointer for code that receives no Engine
        // argument, such as localAccountId.
        engine = e.get();
    }
    void TearDown() override {
        // The global is cleared before shutdown, so nothing can reach the engine through it while
        // it is taken apart.
        engine = nullptr;
        e->shutdown();  // deletes the input boxes too
        // After shutdown the list still holds pointers to deleted boxes. Clearing it only
        // afterwards matters too: an earlier clear would leave shutdown with no boxes to delete.
        e->inputBoxes.clear();
    }
};

TEST_F(EngineWebService, HostedGameIsRegisteredAndJoined) {
    glTestContext gl;  // the input boxes load their pictures
    REQUIRE_GL(gl);
    // Seven boxes are needed because the description is taken from the one at index 6.
    for (int i = 0; i < 7; ++i) e->inputBoxes.push_back(new input_box);
    std::strcpy(e->inputBoxes[6]->text(), "pas de camping & pas de tir ami");
    std::strcpy(e->mapName, "bv_arena");
    std::strcpy(e->mapDigest, "0123456789abcdef0123456789abcdef");
    e->modeCtf = e->modeDuel = true;  // capture the flag is tested first
    e->privateGame = true;
    e->maxPlayers = 8;
    e->thirdPersonAllowed = true;
    e->autoBalance = true;
    registerHostedGame(*e);
    // This key comes from the service's answer and is stored in the engine. The join below sends
    // it back as SERVERID, so joining depends on the registration having run first.
    EXPECT_EQ(e->serverKey, 57);
    const auto q = lastQuery();
    EXPECT_EQ(q.method, "set_server");
    EXPECT_EQ(q.values.at("CFT"), "1");
    EXPECT_EQ(q.values.at("PRIVEE"), "1");
    EXPECT_EQ(q.values.at("ARMES"), std::string(29, '*'));
    // The ampersand separates parameters in a query, so the text arrives whole only if it was
    // escaped on the way out.
    EXPECT_EQ(q.values.at("DESC"), "pas de camping & pas de tir ami");
    EXPECT_EQ(q.values.at("LECOMMENT"), "bv_arena");
    EXPECT_EQ(q.values.at("MD5"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(q.values.at("THIRD"), "1");
    // This test sets neither GDMG nor ANTILAG, so both values are what goes out by default.
    EXPECT_EQ(q.values.at("GDMG"), "0");
    EXPECT_EQ(q.values.at("ANTILAG"), "1");
    EXPECT_EQ(q.values.at("MAX_PLAYERS"), "8");

    joinRegisteredGame(*e);
    EXPECT_EQ(e->participationId, 9);
    EXPECT_EQ(lastQuery().values.at("SERVERID"), "57");
    // gl is destroyed when the test body ends, before TearDown, so the boxes cannot be left for
    // shutdown to delete. Emptying the list then keeps shutdown from deleting them a second time.
    for (input_box* b : e->inputBoxes) delete b;  // while their GL context lives
    e->inputBoxes.clear();
}

TEST_F(EngineWebService, ServerListFillsTheEnginesCount) {
    // A stale count that the answer must replace and not add to: the result is 2, not 101.
    e->gameServerCount = 99;
    EXPECT_EQ(e->webClient.get_server(e->gameServers, e->account, 0, 0), 0);
    EXPECT_EQ(e->gameServerCount, 2);
    EXPECT_STREQ(e->gameServers[1].ip, "10.0.0.6");
}

// Several rows set two flags to pin the precedence. Duel with sniper gives 2 and sniper with team
// gives 3, so the flags are tested in the order capture the flag, duel, sniper, team, and 0 is
// left when none is set.
TEST_F(EngineWebService, ModeNumbersInTheirOrder) {
    const struct {
        bool ctf, duel, sniper, team;
        const char* cft;
    } cases[] = {{false, false, false, false, "0"}, {false, true, true, false, "2"},
                 {false, false, true, true, "3"},   {false, false, false, true, "4"}};
    for (const auto& c : cases) {
        e->modeCtf = c.ctf;
        e->modeDuel = c.duel;
        e->modeSniper = c.sniper;
        e->modeTeam = c.team;
        registerHostedGame(*e);
        EXPECT_EQ(lastQuery().values.at("CFT"), c.cft);
    }
}

// The order of the recorded queries shows that one worker takes the reports in the order they were
// started. The two grade requests both go out: a second one is not merged with the first.
TEST_F(EngineWebService, ReportsRunOneAfterTheOtherOffTheCallersThread) {
    e->participationId = 3;
    e->account->gradeId = 4;
    // The arguments describe the other player: account 9 goes out as T, participation 4 as PT. The
    // engine supplies its own account 42 as V and its participation 3 as PV.
    startKillReport(*e, 9, 4, true);
    startGradeThread(*e);
    startGradeThread(*e);
    // Queries are sent from the worker, so the list is complete only once it has become idle.
    e->webClient.waitReportsIdle();
    const auto q = service.queries();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].method, "se_faire_tuer");
    EXPECT_EQ(q[0].values.at("V"), "42");
    EXPECT_EQ(q[0].values.at("T"), "9");
    EXPECT_EQ(q[0].values.at("PV"), "3");
    EXPECT_EQ(q[0].values.at("PT"), "4");
    EXPECT_EQ(q[0].values.at("HS"), "1");
    EXPECT_EQ(q[1].method, "get_niveau_grade");
    EXPECT_EQ(q[2].method, "get_niveau_grade");
    EXPECT_EQ(e->account->gradeId.load(), 5);
    // The first grade answer raises the id from 4 to 5 and sets the flag. The second brings the
    // same grade and does not take the flag back.
    EXPECT_EQ(e->account->gradeRose.load(), 1);

    startKillReport(*e, 9, 4, false);
    e->webClient.waitReportsIdle();
    EXPECT_EQ(lastQuery().values.at("HS"), "0");
}

TEST_F(EngineWebService, QueueIsBoundedAndShutDownDoesNotWaitForQueuedReports) {
    service.setFailure(testWebService_t::ANSWER_SLOW);
    service.slowMs = 60000;
    // The service would hold its answer for a minute. The three-second limit is what ends the
    // running request, and so bounds how long stopThreads blocks.
    e->webClient.http.totalTimeoutMs = 3000;
    xml_layer_t::reportJob_t job;
    job.account = e->account;
    ASSERT_TRUE(e->webClient.queueReport(job));
    // Without this wait the first job might still sit in the queue and take up a place, and the
    // count below would come out one short.
    ASSERT_TRUE(service.waitForQueries(1));  // the worker is inside its request
    size_t queued = 0;
    while (e->webClient.queueReport(job)) ++queued;
    EXPECT_EQ(queued, xml_layer_t::REPORT_QUEUE_MAX);
    e->webClient.stopThreads();  // returns once the running request gives up
    // Only the request that was already running reached the service. The queued reports were
    // dropped.
    EXPECT_EQ(service.queries().size(), 1u);
    EXPECT_FALSE(e->webClient.queueReport(job)) << "nothing is queued after shut-down";
}

TEST_F(EngineWebService, AccountAsTheSessionSeesIt) {
    copyField(e->account->name, "R\xe9mi");
    EXPECT_STREQ(accountName(*e), "R\xe9mi");
    e->account->camp = 2;
    EXPECT_EQ(accountCamp(*e), 2);
    setAccountOutfit(*e, 7);
    EXPECT_EQ(e->account->outfit, 7);
    // The score is changed by signed amounts and may fall below zero: 0 + 1 - 3 = -2.
    addAccountScore(*e, 1);
    addAccountScore(*e, -3);
    EXPECT_EQ(e->account->score, -2);
    EXPECT_EQ(localAccountId(), 42);
    // The pointer is set aside and put back at the end, so that TearDown shuts down an engine with
    // its account in place.
    account_t* kept = e->account;
    e->account = nullptr;
    EXPECT_EQ(accountName(*e), nullptr);
    EXPECT_EQ(localAccountId(), 0);
    registerHostedGame(*e);
    joinRegisteredGame(*e);
    startKillReport(*e, 9, 4, true);
    startGradeThread(*e);
    // A report wrongly queued by the calls above would go out late. Waiting for the worker makes
    // sure it would be seen in the list.
    e->webClient.waitReportsIdle();
    EXPECT_TRUE(service.queries().empty()) << "nothing goes out without an account record";
    e->account = kept;
}
}  // namespace
