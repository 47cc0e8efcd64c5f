// account_file_test.cpp - data/player.ini: the sealed password, older clear files, the file's
// mode and its replacement in one piece; the grade flags.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

#include "gl_test_context.h"
#include "network/account.h"

namespace {
// Reads in binary so that a carriage return or a byte such as 0xE9 comes back unchanged. A file
// that cannot be opened gives an empty string and no error, so callers see a missing file as a
// difference in text.
std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Gives each test its own folder and points XDG_CONFIG_HOME into it. The key that seals passwords
// is then created there, and the user's own configuration is not touched.
class PlayerFile : public ::testing::Test {
protected:
    tempDir dir;
    std::string file;
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        file = dir.file("player.ini");
    }
};

TEST_F(PlayerFile, SealedPasswordRoundTripsInAFileOfMode0600) {
    account_t a;
    a.id = 1234;
    // The password contains the characters at which the loader splits tokens (blank, comma, equals
    // sign) and one byte outside ASCII. Stored as it is, it would be cut at the blank when read
    // back.
    copyField(a.password, "s3cr\xe9t pass,=");
    ASSERT_TRUE(a.saveTo(file));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = readText(file);
    EXPECT_EQ(text.find("s3cr"), std::string::npos) << "the password is never stored in clear";
    std::istringstream lines(text);
    // The file is exactly four lines, two tags each followed by its value. The fifth read has to
    // fail, which shows that nothing is written after the password.
    std::string l1, l2, l3, l4, extra;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    std::getline(lines, l4);
    EXPECT_EQ(l1, "[playerid]");
    EXPECT_EQ(l2, "1234");
    EXPECT_EQ(l3, "[playerpwd]");
    EXPECT_EQ(l4.find_first_of(" ,=\t"), std::string::npos) << "the sealed form is one token";
    EXPECT_FALSE(std::getline(lines, extra));

    // A second record is used so that the values can only have come from the file and the key, not
    // from memory left by the save.
    account_t b;
    ASSERT_TRUE(b.loadFrom(file));
    EXPECT_EQ(b.id, 1234);
    EXPECT_STREQ(b.password, "s3cr\xe9t pass,=");
    struct stat key;
    ASSERT_EQ(::stat(dir.file("config/brennavolt/protect.key").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
}

TEST_F(PlayerFile, ReadsFilesAsTheyComeAndAsEarlierRunsWroteThem) {
    // Each text is paired with the id and password it must give. A number is read up to its first
    // other character, so 12abc gives 12, and a field that the file does not mention keeps its
    // default, 0 or empty.
    const struct {
        std::string text;
        int id;
        const char* password;
    } cases[] = {
        {"[playerid]\n77\n[playerpwd]\nclear\n", 77, "clear"},
        {"[playerid]\n77\n", 77, ""},                               // no password line
        {"[playerid]\n1\n[playerid]\n2\n", 2, ""},                  // the last id wins
        {"// [playerid] 9\n[playerid]=5,[playerpwd] pw\r\n", 5, "pw"},
        {"[playerpwd]\nab cd\n", 0, "ab"},                          // blanks split tokens
        {"[playerid]\n12abc\n", 12, ""},
        {"[playerpwd]\n" + std::string(60, 'A') + "\n", 0, ""},      // sealed but not ours: empty
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeBytes(file, c.text));
        // A fresh record for each case, since loading leaves absent fields alone and values from
        // the previous case would otherwise remain.
        account_t a;
        EXPECT_TRUE(a.loadFrom(file)) << c.text;
        EXPECT_EQ(a.id, c.id) << c.text;
        EXPECT_STREQ(a.password, c.password) << c.text;
    }
    // A missing file counts as success and changes nothing, so the id set beforehand survives.
    account_t missing;
    missing.id = 3;
    EXPECT_TRUE(missing.loadFrom(dir.file("none.ini")));
    EXPECT_EQ(missing.id, 3);

    ASSERT_TRUE(writeBytes(file, std::string(100000, 'x')));
    account_t big;
    EXPECT_FALSE(big.loadFrom(file)) << "a file no game wrote is refused";
}

// Kills a process in the middle of repeated saves and then loads the file. This holds only if a
// save swaps in a finished file: writing in place could leave an empty or half-written one at the
// moment of the kill.
TEST_F(PlayerFile, ASaveKilledPartWayLeavesAWholeFile) {
    account_t a;
    a.id = 1;
    copyField(a.password, "first");
    ASSERT_TRUE(a.saveTo(file));
    const std::string before = readText(file);
    // A child saves over and over; it is killed wherever it is once its saves have begun to land.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        account_t b;
        copyField(b.password, "second");
        // The id alternates 2, 3, 2, 3, so successive saves differ from each other and from the
        // parent's id 1. The loop has no exit on purpose: the child must not return into the test
        // framework and is ended only by the signal.
        for (int i = 2;; i = i == 2 ? 3 : 2) {
            b.id = i;
            b.saveTo(file);
        }
    }
    // Limits the wait for the first save. If none lands within 60 seconds the test goes on, and
    // the id check below fails because the file still holds 1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readText(file) == before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    for (int i = 0; i < 50; ++i) readText(file);  // let it be anywhere in a later save
    ::kill(child, SIGKILL);
    // Waiting for the child removes the dead process and makes sure that it has stopped writing
    // before the file is loaded.
    int status = 0;
    ::waitpid(child, &status, 0);
    account_t c;
    ASSERT_TRUE(c.loadFrom(file));
    EXPECT_TRUE(c.id == 2 || c.id == 3) << readText(file);
    EXPECT_STREQ(c.password, "second");
}

TEST(AccountRecord, DefaultsAndGradeFlags) {
    account_t a;
    EXPECT_EQ(a.gradeId.load(), 10);
    EXPECT_EQ(a.gradeNameCopy(), "MODE LAN");
    EXPECT_EQ(a.weaponLevel.load(), 4);
    EXPECT_STREQ(a.trackName, "dula_1");
    EXPECT_STREQ(a.panel, "**");
    // The default banner is 56 + 9 + 56 = 121 characters long.
    EXPECT_EQ(std::string(a.banner), std::string(56, '*') + "dEBUGMODE" + std::string(56, '*'));

    // The default grade id is already 10, so this answer sets only gradeUpdated. Going from 10 to
    // 8 then counts as a change but not as a rise, and going from 8 to 9 counts as a rise.
    a.setGrade("x", 10, 1, 2);
    EXPECT_EQ(a.gradeUpdated.load(), 1);
    EXPECT_EQ(a.gradeChanged.load(), 0) << "the same grade id only says an answer came";
    a.setGrade("y", 8, 1, 2);
    EXPECT_EQ(a.gradeChanged.load(), 1);
    EXPECT_EQ(a.gradeRose.load(), 0);
    // Of the 60 characters only 49 are kept: a longer grade name is cut, not refused.
    a.setGrade(std::string(60, 'g').c_str(), 9, 3, 4);
    EXPECT_EQ(a.gradeRose.load(), 1);
    EXPECT_EQ(a.gradeNameCopy(), std::string(49, 'g'));
}
}  // namespace
