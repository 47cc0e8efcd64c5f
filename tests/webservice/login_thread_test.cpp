// login_thread_test.cpp - the login-information thread: what it fills, the result it hands to
// the frames through loginState and loginResult, and the file checks of its answer.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "network/xml_layer.h"

#include "network/file_digest.h"
#include "platform/clock.h"
#include "web_client_fixture.h"

namespace {
// The banner that stays when a login brings no SCROLL text, compared in full with its asterisks.
const std::string OUT_OF_SERVICE =
    std::string(29, '*') + "Brennavolt***Serveur Hors Service ou en Maintenance ou inactif a jamais.. essayez plus tard   " +
    std::string(57, '*');

// Plays the part of the login screen for a thread that fills account and chatHost. Those are plain
// memory, so the tests look at them only after the thread has reported the end of its work.
class LoginThread : public WebClient {
protected:
    // Installed as the clock source, so time for the client's code moves only when login advances
    // it.
    fakeClock_t clock;
    // Starts at -1, a value that shows when no result has been stored yet.
    std::atomic<int> loginResult{-1};
    char chatHost[100] = "chat.before";
    int framesWhileRunning = 0;

    void SetUp() override {
        WebClient::SetUp();
        setClockSource(&clock);
    }
    // The clock is a member of this fixture, so the source must be reset before the fixture is
    // destroyed.
    void TearDown() override { setClockSource(nullptr); }

    // The login screen's part: start in state 0, then one frame after another (16 ms of the fake
    // clock each) until the thread reports 2; then read the result and go back to 0.
    int login() {
        // A login may start only from state 0. The thread then shows 1 while it runs and 2 when
        // its result can be read.
        EXPECT_EQ(client.loginState.load(), 0);
        client.startLoginInfo(&loginResult, &account, chatHost, "0a1b2c3d4e5f");
        framesWhileRunning = 0;
        // Uses the system's steady clock and not the fake one, which this loop itself advances and
        // which therefore cannot tell that the thread hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The acquire load belongs to the hand-over: account and chatHost are not atomic, so what
        // the thread wrote before reporting 2 must be visible to this thread before it reads them.
        for (int state; (state = client.loginState.load(std::memory_order_acquire)) != 2;) {
            EXPECT_EQ(state, 1);
            clock.advanceMs(16);
            // Boxes raised by the thread wait until the frame side shows them, so this call runs
            // in each simulated frame.
            client.showPendingBoxes();
            ++framesWhileRunning;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the login thread never finished";
                return -1;
            }
            std::this_thread::yield();
        }
        const int result = loginResult.load();
        // Returning to 0 is the reader's task and permits the next login.
        client.loginState = 0;
        // Shows a box that was raised after the last frame's check but before the thread reported
        // 2.
        client.showPendingBoxes();
        return result;
    }

    // Creates the folders on the way as needed. The assertion leaves only this helper, so a caller
    // would carry on after a failed write.
    void writeDataFile(const std::string& relative, const std::string& bytes) {
        const std::string path = dir.file("data/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(writeBytes(path, bytes));
    }
};

TEST_F(LoginThread, FillsTheAccountWhileFramesRun) {
    service.setFailure(testWebService_t::ANSWER_SLOW);
    service.slowMs = 200;  // the frames keep running while the answer is on its way
    EXPECT_EQ(login(), LOGIN_OK);
    // More than one pass shows that the frames were not held up by the 200 ms the answer took.
    EXPECT_GT(framesWhileRunning, 1);
    EXPECT_STREQ(account.name, "R\xe9mi");
    EXPECT_EQ(account.outfits, (std::vector<int>{16, 18}));
    EXPECT_EQ(account.trackId, 7);
    EXPECT_STREQ(account.trackName, "dula_2");
    EXPECT_EQ(account.isOp, 1);
    EXPECT_EQ(account.valide, 1);
    EXPECT_STREQ(account.msg4, "quatre");
    EXPECT_EQ(account.score, 1234);
    // The text abc arrives between 49 asterisks on each side, 101 characters in all.
    EXPECT_EQ(std::string(account.banner), std::string(49, '*') + "abc" + std::string(49, '*'));
    EXPECT_STREQ(account.stats, "stats");
    EXPECT_STREQ(account.panel, "panel");
    EXPECT_STREQ(chatHost, "chat.example:3159");
    EXPECT_EQ(account.gradeId.load(), 5);
    EXPECT_EQ(account.gradeNameCopy(), "Sergent");
    EXPECT_EQ(account.weaponLevel.load(), 3);
    EXPECT_EQ(account.level.load(), 12);
    // The grade goes from the default 10 to 5 during this login, yet the flags stay at 0. They are
    // meant for answers to the later grade reports.
    EXPECT_EQ(account.gradeChanged.load() + account.gradeRose.load() + account.gradeUpdated.load(), 0)
        << "a login raises no grade flag";
    EXPECT_EQ(lastQuery().values.at("LAMAC"), "0a1b2c3d4e5f");

    EXPECT_EQ(login(), LOGIN_OK);
    EXPECT_EQ(account.outfits, (std::vector<int>{16, 18, 16, 18})) << "a second login appends again";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginThread, ResultsOfTheAnswer) {
    // The digest of same.wad is used in all the cases. It therefore matches that file and
    // disagrees with other.wad, whose content is different.
    char digest[33];
    writeDataFile("map/same.wad", "same bytes");
    ASSERT_TRUE(md5File(digest, dir.file("data/map/same.wad").c_str()));
    writeDataFile("map/other.wad", "other bytes");
    std::filesystem::create_directories(dir.file("data/folder.wad"));
    const std::string same = std::string("<MD5 ID=\"data/map/same.wad\">") + digest + "</MD5>";
    const std::string other = std::string("<MD5 ID=\"data/map/other.wad\">") + digest + "</MD5>";
    // Differs from the file on disk only in upper and lower case, and must still be found and
    // accepted.
    const std::string sameUpper = std::string("<MD5 ID=\"data/MAP/Same.wad\">") + digest + "</MD5>";
    // Elements take effect in the order of the answer, and a later failure replaces an earlier
    // one. A changed file followed by ERROR oops gives LOGIN_ERROR, and the reverse order gives
    // LOGIN_FILES_CHANGED. ERROR 0 reports nothing and does not clear a failure found before it.
    // One bad file among good ones is enough, and elements other than MD5 inside CONTROLE are
    // ignored.
    const struct {
        std::string answer;
        int result;
    } cases[] = {
        {"<J><ERROR>0</ERROR><NAME>a</NAME></J>", LOGIN_OK},
        {"<J><ERROR>1</ERROR><NAME>a</NAME></J>", LOGIN_ERROR},
        {"<J><CONTROLE>" + same + "</CONTROLE></J>", LOGIN_OK},
        {"<J><CONTROLE>" + sameUpper + "</CONTROLE></J>", LOGIN_OK},
        {"<J><CONTROLE>" + same + other + "</CONTROLE></J>", LOGIN_FILES_CHANGED},
        {"<J><CONTROLE>" + other + "</CONTROLE><ERROR>oops</ERROR></J>", LOGIN_ERROR},
        {"<J><ERROR>oops</ERROR><CONTROLE>" + other + "</CONTROLE></J>", LOGIN_FILES_CHANGED},
        {"<J><CONTROLE>" + other + "</CONTROLE><ERROR>0</ERROR></J>", LOGIN_FILES_CHANGED},
        {"<J><CONTROLE><MD5 ID=\"data/map/missing.wad\">" + std::string(digest) + "</MD5></CONTROLE></J>",
         LOGIN_FILES_CHANGED},
        // Outside the data tree, or not a regular file: counted as changed, never opened.
        {"<J><CONTROLE><MD5 ID=\"data/../data/map/same.wad\">" + std::string(digest) + "</MD5></CONTROLE></J>",
         LOGIN_FILES_CHANGED},
        {"<J><CONTROLE><MD5 ID=\"" + dir.file("data/map/same.wad") + "\">" + digest + "</MD5></CONTROLE></J>",
         LOGIN_FILES_CHANGED},
        {"<J><CONTROLE><MD5 ID=\"data/folder.wad\">" + std::string(digest) + "</MD5></CONTROLE></J>",
         LOGIN_FILES_CHANGED},
        {"<J><CONTROLE><OTHER ID=\"data/map/other.wad\">x</OTHER></CONTROLE></J>", LOGIN_OK},
    };
    for (const auto& c : cases) {
        // The account is carried over from case to case without a reset, which does no harm
        // because only the result code is compared.
        service.setAnswer("info_joueur", c.answer);
        EXPECT_EQ(login(), c.result) << c.answer;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginThread, BoundsOfTheAnswer) {
    // Values outside their range are passed over one by one and do not fail the login: grade 11,
    // weapon level 5 and the outfits 30, -1 and abc leave no trace, while the valid elements
    // beside them are still taken.
    std::string answer = "<J><IDGRADE>11</IDGRADE><LVLARME>5</LVLARME><TENUE_SPEC>30</TENUE_SPEC>"
                         "<TENUE_SPEC>-1</TENUE_SPEC><TENUE_SPEC>abc</TENUE_SPEC><MP3 ID=\"3\">../../x</MP3>";
    // Offers 35 valid outfits, and the list must stop at SPECIAL_OUTFIT_MAX.
    for (int i = 0; i < 35; ++i) answer += "<TENUE_SPEC>16</TENUE_SPEC>";
    service.setAnswer("info_joueur", answer + "<NAME>" + std::string(40, 'n') + "</NAME></J>");
    // Values other than the defaults (10 and 4), so that an ignored element can be told from one
    // that reset the field.
    account.gradeId = 4;
    account.weaponLevel = 2;
    EXPECT_EQ(login(), LOGIN_OK);
    EXPECT_EQ(account.gradeId.load(), 4);
    EXPECT_EQ(account.weaponLevel.load(), 2);
    EXPECT_EQ(account.outfits.size(), size_t(SPECIAL_OUTFIT_MAX));
    for (int o : account.outfits) EXPECT_EQ(o, 16);
    // The track's id and its file name are judged separately: the id 3 is stored although the name
    // beside it is refused.
    EXPECT_EQ(account.trackId, 3);
    EXPECT_STREQ(account.trackName, "dula_1") << "a track name that is no plain file name is not taken";
    // The 40 characters are cut to 29.
    EXPECT_EQ(std::string(account.name), std::string(29, 'n'));
}

TEST_F(LoginThread, FailuresLeaveTheOutOfServiceBanner) {
    // Each kind of failure has its own result and its own boxes. A lost connection raises the
    // request box, an answer that cannot be read raises none, and a missing attribute raises the
    // access box after part of the account has been filled.
    const struct {
        testWebService_t::failure_t mode;
        int result;
        std::vector<std::string> boxes;
    } cases[] = {
        {testWebService_t::ANSWER_CLOSE, LOGIN_NO_CONNECTION, {requestBox()}},
        {testWebService_t::ANSWER_HTML_ERROR, LOGIN_BAD_RESPONSE, {}},
        {testWebService_t::ANSWER_EMPTY, LOGIN_BAD_RESPONSE, {}},
        {testWebService_t::ANSWER_ATTRIBUTE_MISSING, LOGIN_ERROR, {accessBox()}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // A known name put back before each case, so that the partly filled account of the last
        // one stands out.
        copyField(account.name, "before");
        service.setFailure(c.mode);
        EXPECT_EQ(login(), c.result) << int(c.mode);
        EXPECT_EQ(std::string(account.banner), OUT_OF_SERVICE) << int(c.mode);
        EXPECT_EQ(boxes, c.boxes) << "shown by the frame, after the thread released the client";
        if (c.mode == testWebService_t::ANSWER_ATTRIBUTE_MISSING) {
            EXPECT_STREQ(account.name, "R\xe9mi") << "what was filled before the error stays";
        }
    }
    // Back to the normal answers, since setAnswer is meant to be served and not hidden behind a
    // failure mode.
    service.setFailure(testWebService_t::ANSWER_TABLE);
    service.setAnswer("info_joueur", "<J><NAME>x</NAME></J>");
    EXPECT_EQ(login(), LOGIN_OK);
    EXPECT_EQ(std::string(account.banner), OUT_OF_SERVICE) << "no SCROLL";
}

// Five calls from several threads share one client. Each must get the answer to its own request (9
// for the join, 42 for the id), which would go wrong if two requests ran through the client at
// once.
TEST_F(LoginThread, CallersOfOtherThreadsTakeTurnsOnTheClient) {
    service.setFailure(testWebService_t::ANSWER_SLOW);
    service.slowMs = 100;
    // Started directly and not through login, which would wait for the thread to finish and leave
    // nothing for the other calls to overlap with.
    client.startLoginInfo(&loginResult, &account, chatHost, "");
    startGradeThread(&client, &account);
    startKillReport(&client, &account, 9, 1, 2, false);
    std::thread dispatch([&] { EXPECT_EQ(client.joinserver(77, &account), 9); });
    EXPECT_EQ(client.get_id("p", "w"), 42);
    dispatch.join();
    // Three separate waits are needed before the checks: the join of dispatch, the idle report
    // worker, and state 2 of the login thread.
    client.waitReportsIdle();
    for (int state; (state = client.loginState.load()) != 2;) std::this_thread::yield();
    EXPECT_EQ(loginResult.load(), LOGIN_OK);
    // One query each for the login, the grade, the kill, the join and the id.
    EXPECT_EQ(service.queries().size(), 5u);
    const int grade = account.gradeId.load();
    EXPECT_TRUE(grade == 5 || grade == 6) << grade;  // whichever answer was stored last
    client.loginState = 0;
}

// Offline, the thread still goes through its states but sends no query and writes no log line. It
// fills the account with fixed texts and leaves chatHost as the caller set it.
TEST_F(LoginThread, OfflineFillsTheFixedAccount) {
    client.offline = true;
    EXPECT_EQ(login(), LOGIN_OFFLINE);
    EXPECT_STREQ(account.name, "BETA-TESTEUR");
    EXPECT_STREQ(account.msg1, "DEBUG");
    EXPECT_STREQ(account.msg2, "MODE");
    EXPECT_STREQ(account.msg3, "ON");
    EXPECT_STREQ(account.msg4, "-*--*-");
    EXPECT_STREQ(account.panel, "-*--*-");
    EXPECT_STREQ(account.stats, "-*--*-");
    EXPECT_STREQ(account.trackName, "dula_1");
    EXPECT_EQ(account.trackId, 1);
    EXPECT_EQ(account.isOp, 1);
    EXPECT_EQ(account.valide, 1);
    EXPECT_STREQ(chatHost, "chat.before");
    EXPECT_TRUE(service.queries().empty());
    EXPECT_EQ(logLines(), 0u);
}
}  // namespace
