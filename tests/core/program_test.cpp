// program_test.cpp - the brennavolt program under Xvfb: its window, cerr.txt, data/config.ini, SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_test_context.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "private_display.h"

namespace {
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The program started in its own working directory; killed if the test leaves it running.
class program_t {
public:
    explicit program_t(const std::string& dir) {
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::setenv("BV_NO_MESSAGE_BOX", "1", 1);  // a box would wait for a click
            std::string bin = std::string(BV_BINARY_DIR) + "/brennavolt";
            ::execl(bin.c_str(), "brennavolt", (char*)nullptr);
            ::_exit(127);
        }
    }
    ~program_t() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool running() {
        if (ended) return false;
        int st = 0;
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            ended = true;
            status = st;
        }
        return !ended;
    }
    // Sends the signal and waits up to ten seconds for the exit; the wait status, or -1.
    int stop(int sig) {
        ::kill(pid, sig);
        for (int i = 0; i < 1000 && running(); ++i) sleepMs(10);
        return ended ? status : -1;
    }
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};

// The window id of the program's "BRENNAVOLT" window, waiting up to ten seconds.
std::string waitForWindow(program_t& p) {
    for (int i = 0; i < 200 && p.running(); ++i) {
        std::string id = run("xdotool search --all --pid " + std::to_string(p.pid) + " --name '^BRENNAVOLT$' 2>/dev/null");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        sleepMs(50);
    }
    return {};
}

int numberAfter(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}
}  // namespace

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0755), 0);
    }
    privateDisplay x;  // the program and xdotool run on it
    tempDir dir;
};

TEST_F(Program, OpensTheConfiguredWindowKeepsRunningOnEscapeAndEndsCleanlyOnSigterm) {
    ASSERT_TRUE(writeBytes(dir.file("data/config.ini"), "[display]\n400,300,24,30,0,false,false\n"));
    program_t p(dir.path());
    std::string id = waitForWindow(p);
    ASSERT_FALSE(id.empty()) << "no window";
    std::string info = run("xdotool getwindowgeometry " + id);
    EXPECT_NE(info.find("Geometry: 400x300"), std::string::npos) << info;

    int64_t started = nowMs();
    run("xdotool key 9");  // Escape, by keycode
    sleepMs(1000);
    EXPECT_TRUE(p.running()) << "Escape ended the program";
    int status = p.stop(SIGTERM);
    int64_t ranMs = nowMs() - started + 10000;  // generous: the count also covers start-up
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string cerr;
    ASSERT_TRUE(readWholeFile(dir.file("cerr.txt"), cerr)) << "no cerr.txt";
    int frames = numberAfter(cerr, "frames: ");
    int ms = numberAfter(cerr, " in ");
    EXPECT_GT(frames, 0) << cerr;
    // Held to 30 frames a second since the Engine was made: never more frames than the time
    // allows (after start-up the limiter lets frames catch up within the counting second).
    EXPECT_LE(frames, 30 * (ms / 1000.0) + 3) << cerr;
    EXPECT_LE(ms, ranMs);
    // The file was there: it is left as it was.
    std::string config;
    ASSERT_TRUE(readWholeFile(dir.file("data/config.ini"), config));
    EXPECT_EQ(config, "[display]\n400,300,24,30,0,false,false\n");
}

TEST_F(Program, WritesTheDefaultConfigurationWhenMissingAndStopsOnSigint) {
    program_t p(dir.path());
    std::string id = waitForWindow(p);
    ASSERT_FALSE(id.empty()) << "no window";
    std::string info = run("xdotool getwindowgeometry " + id);
    EXPECT_NE(info.find("Geometry: 640x480"), std::string::npos) << info;
    int status = p.stop(SIGINT);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string config;
    ASSERT_TRUE(readWholeFile(dir.file("data/config.ini"), config));
    EXPECT_EQ(config.substr(0, 44), "[debug]\nfalse\n[gamma]\n5\n[display]\n640,480,16");
}

TEST_F(Program, WindowThatCannotOpenIsReportedAndTheProgramEnds) {
    // No display mode is 1000 x 700: full screen fails before any window opens.
    ASSERT_TRUE(writeBytes(dir.file("data/config.ini"), "[display]\n1000,700,24,60,0,false,true\n"));
    program_t p(dir.path());
    for (int i = 0; i < 1000 && p.running(); ++i) sleepMs(10);
    ASSERT_FALSE(p.running()) << "still running";
    ASSERT_TRUE(WIFEXITED(p.status)) << "status " << p.status;
    EXPECT_EQ(WEXITSTATUS(p.status), 1);
    std::string cerr;
    ASSERT_TRUE(readWholeFile(dir.file("cerr.txt"), cerr));
    EXPECT_NE(cerr.find("fullscreen failed"), std::string::npos) << cerr;
}
