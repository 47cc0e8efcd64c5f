// program_frames_test.cpp - the program on a private X server: the home screen with the red cursor
// under the pointer, missing pictures, models and sounds, and a missing font.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "gl_test_context.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "private_display.h"
#include "program_process.h"

namespace {

// Runs the whole program as a child process on a private X server and judges it from outside, by
// window pixels, exit status and error text. Each test first lays out a temporary data directory
// with makeTree, leaving out the entries it names, then starts the program there. Tests that
// expect a window wait for its id before probing it, and end the run with SIGTERM. The error text
// is read back from a file in the same directory.
class ProgramFrames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!x.ok()) GTEST_SKIP() << "no X server of our own";
        ASSERT_FALSE(dir.path().empty());
    }
    void makeTree(const std::vector<std::string>& without = {}) {
        ASSERT_TRUE(linkDataTree(dir.path(), std::string(BV_SOURCE_DIR) + "/data", without));
        ASSERT_TRUE(writeBytes(dir.file("data/config.ini"), "[display]\n400,300,24,60,0,false,false\n"));
    }
    std::string cerrText() {
        std::string text;
        readWholeFile(dir.file("cerr.txt"), text);
        return text;
    }
    privateDisplay x;
    tempDir dir;
};

TEST_F(ProgramFrames, HomeScreenDrawsTheRedCursorWherethePointerIs) {
    makeTree();
    program_t p(dir.path(), programPath());
    const std::string id = waitForWindow(p);
    ASSERT_FALSE(id.empty()) << "no window";
    // Two positions, so a cursor drawn at one fixed place cannot pass.
    for (const auto& at : {std::pair{120, 80}, std::pair{300, 200}}) {
        screenPixel_t tip, away;
        EXPECT_TRUE(waitForCursorAt(p, id, at.first, at.second, tip))
            << at.first << "," << at.second << ": " << tip.r << " " << tip.g << " " << tip.b;
        // The probe lies 20 pixels left of and above the pointer, (100, 60) for the first
        // position. A view that is red all over would satisfy the tip check but fails here.
        ASSERT_TRUE(readWindowPixel(id, at.first - 20, at.second - 20, away));
        EXPECT_LT(away.r, 100) << "the cursor is small";
    }
    EXPECT_TRUE(p.running());
    const int status = p.stop(SIGTERM);
    // An unhandled SIGTERM would kill the process and make WIFEXITED false, so this holds only if
    // the program ends by its own exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ProgramFrames, MissingPicturesModelsAndSoundsLeaveItRunning) {
    makeTree({"img/splash.png", "img/jeep1.bmp", "img/background.png", "model", "weapons", "sound"});
    program_t p(dir.path(), programPath());
    const std::string id = waitForWindow(p);
    ASSERT_FALSE(id.empty()) << "no window: " << cerrText();
    // Frames drawn with all of them missing: the home screen's cursor follows the pointer.
    screenPixel_t tip;
    EXPECT_TRUE(waitForCursorAt(p, id, 200, 150, tip)) << cerrText();
    EXPECT_TRUE(p.running()) << cerrText();
    const int status = p.stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(cerrText().find("frames: "), std::string::npos) << cerrText();
}

TEST_F(ProgramFrames, MissingFontIsReportedInCerrAndEndsTheProgramWithStatusZero) {
    makeTree({"polices/rexlia free.ttf"});
    program_t p(dir.path(), programPath());
    // No stop here: the program has to end by itself, and its status is examined only after the
    // wait succeeds.
    ASSERT_TRUE(p.waitForExit(programDeadlineMs)) << "still running";
    ASSERT_TRUE(WIFEXITED(p.status)) << p.status;
    EXPECT_EQ(WEXITSTATUS(p.status), 0);
    const std::string text = cerrText();
    EXPECT_NE(text.find("rexlia free.ttf"), std::string::npos) << text;
    // The box's text goes to the error stream too when no box can be shown.
    EXPECT_NE(text.find("BRENNAVOLT: "), std::string::npos) << text;
}

}  // namespace
