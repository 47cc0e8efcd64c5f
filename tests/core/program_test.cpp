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
#include "program_process.h"

namespace {
std::string run(const std::string& command) { return runCommand(command); }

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
        // The shipped tree without its configuration: the fonts must be there for the program to run.
        ASSERT_TRUE(linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data"));
    }
    privateDisplay x;  // the program and xdotool run on it
    tempDir dir;
};

TEST_F(Program, OpensTheConfiguredWindowKeepsRunningOnEscapeAndEndsCleanlyOnSigterm) {
    ASSERT_TRUE(writeBytes(dir.file("data/config.ini"), "[display]\n400,300,24,30,0,false,false\n"));
    program_t p(dir.path(), programPath());
    std::string id = waitForWindow(p);
    ASSERT_FALSE(id.empty()) << "no window";
    std::string info = run("xdotool getwindowgeometry " + id);
    EXPECT_NE(info.find("Geometry: 400x300"), std::string::npos) << info;

    int64_t started = nowMs();
    screenPixel_t seen;
    // A frame with the cursor drawn: the frames run before anything is asked of the program.
    ASSERT_TRUE(waitForCursorAt(p, id, 120, 80, seen)) << seen.r << " " << seen.g << " " << seen.b;
    run("xdotool key " + xdotoolKey(9));  // Escape (keycode 9)
    // The cursor drawn where the pointer went after Escape: the key was handled, and frames go on.
    EXPECT_TRUE(waitForCursorAt(p, id, 300, 200, seen)) << seen.r << " " << seen.g << " " << seen.b;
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
    program_t p(dir.path(), programPath());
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
    program_t p(dir.path(), programPath());
    ASSERT_TRUE(p.waitForExit(programDeadlineMs)) << "still running";
    ASSERT_TRUE(WIFEXITED(p.status)) << "status " << p.status;
    EXPECT_EQ(WEXITSTATUS(p.status), 1);
    std::string cerr;
    ASSERT_TRUE(readWholeFile(dir.file("cerr.txt"), cerr));
    EXPECT_NE(cerr.find("fullscreen failed"), std::string::npos) << cerr;
}
