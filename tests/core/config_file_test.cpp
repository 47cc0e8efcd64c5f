// config_file_test.cpp - reading data/config.ini (cases, clamping), the saved text, round trip, killed save.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "core/config.h"
#include "gl_test_context.h"
#include "platform/paths.h"

namespace {
// Exercises config_t from three sides: text handed to readText, files named to the constructor,
// and the output of savedText and saveTo. A null path gives a config holding only the defaults,
// which is the starting point here and for the save tests. defaultFile is the common yardstick,
// since an empty text, a missing file and a fresh save must all agree with it. Tests that write
// files do so in a tempDir of their own.
config_t fromText(const std::string& text) {
    config_t c(nullptr);
    c.readText(text.data(), text.size());
    return c;
}

// Compared byte for byte, so a change of default, section order or separator in the writer must be
// made here too. Only 35 keys appear, although the array is longer, and the chat port is absent
// because it is not saved.
const char* defaultFile =
    "[debug]\nfalse\n[gamma]\n5\n[display]\n640,480,16,60,0,false,false\n[keys]\n"
    "90,83,68,81,32,17,1,34,35,36,33,45,46,75,2,79,16,114,115,113,112,122,82,49,50,51,52,53,54,55,13,9,84,48,117\n"
    "[server_xml]\nwww.brennavolt.local\n[server_tchat]\nchat.brennavolt.local\n[mouse]\n120\n[music_on]\ntrue\n"
    "[viseur]\n10,0,false,true\n[armes]\n3,3,3,3,3,3,3\n[sound]\n0,0\n[tenues]\n0,0\n";
}  // namespace

// The check gets the config after reading, so a case can test neighbouring fields as well as the
// one it names.
struct readCase {
    const char* name;
    const char* text;
    std::function<bool(const config_t&)> holds;
};

// Out-of-range values follow two rules. Some go to the nearest bound, as gamma 12 to 8 or fps 5000
// to 1000; others drop to a fixed value, as key code 300 to that action's default. A switch leaves
// its default only for the opposite word in all small or all capital letters.
TEST(ConfigRead, Cases) {
    const readCase cases[] = {
        {"empty file gives the defaults", "", [](const config_t& c) { return c.savedText() == defaultFile; }},
        {"gamma above 8 reads as 8", "[gamma]\n12\n", [](const config_t& c) { return c.gamma == 8; }},
        {"gamma below 0 reads as 0", "[gamma]\n-3\n", [](const config_t& c) { return c.gamma == 0; }},
        {"display with two values keeps the other defaults", "[display]\n800\n600\n",
         [](const config_t& c) { return c.width == 800 && c.height == 600 && c.colorBits == 16 && c.fps == 60; }},
        {"music stays on for a word that is not false", "[music_on]\nno\n", [](const config_t& c) { return c.musicOn; }},
        {"FALSE turns the music off", "[music_on]\nFALSE\n", [](const config_t& c) { return !c.musicOn; }},
        {"True with one capital leaves debug off", "[debug]\nTrue\n", [](const config_t& c) { return !c.debug; }},
        {"TRUE turns debug on", "[debug]\nTRUE\n", [](const config_t& c) { return c.debug; }},
        {"a line starting with // is skipped, section name included", "//[gamma]\n[mouse]\n// 7\n300\n",
         [](const config_t& c) { return c.gamma == 5 && c.mouseSensitivity == 300; }},
        {"a line starting with one / is read", "[mouse]\n/7\n[gamma]\n/x 2\n",
         [](const config_t& c) { return c.mouseSensitivity == 0 && c.gamma == 2; }},
        {"single-value sections keep the last value", "[gamma]\n1 2 3\n", [](const config_t& c) { return c.gamma == 3; }},
        {"a section seen twice goes on counting", "[display]\n800\n[gamma]\n1\n[display]\n600\n24\n",
         [](const config_t& c) { return c.width == 800 && c.height == 600 && c.colorBits == 24 && c.gamma == 1; }},
        {"values before the first section are ignored", "1024 768\n[gamma]\n2\n",
         [](const config_t& c) { return c.width == 640 && c.gamma == 2; }},
        // "width" is a value too: it reads as 0, which the size check turns into the default.
        {"= and , separate values", "[display]\nwidth=800,600\n",
         [](const config_t& c) { return c.width == 640 && c.height == 800 && c.colorBits == 16; }},
        {"section names are case-sensitive", "[GAMMA]\n2\n", [](const config_t& c) { return c.gamma == 5; }},
        {"CRLF lines", "[viseur]\r\n3,1,true,false\r\n", [](const config_t& c) {
             // All four values differ from their defaults, so a carriage return left on the
             // section name or on the last word would show.
             return c.crosshairCell == 3 && c.crosshairSize == 1 && c.smoothZoom && !c.zoomToggle;
         }},
        {"more than 7 weapon levels change only the seven", "[armes]\n0 1 2 0 1 2 0 1 1 1\n[tenues]\n2 5\n",
         [](const config_t& c) {
             // The seventh level is 0 and the three surplus ones are 1, so a wrong stop would show
             // in index 6 or spill into the outfits.
             return c.weaponLevels[0] == 0 && c.weaponLevels[6] == 0 && c.outfitGign == 2 && c.outfitTerro == 5;
         }},
        {"chatPort stays 3159 whatever the file holds", "[server_tchat]\nhost 4000\n",
         [](const config_t& c) { return c.chatPort == 3159 && std::strcmp(c.chatHost, "4000") == 0; }},
        // Values the game would index, divide or size with are brought into range.
        {"garbage numbers read as 0 and zero sizes take the defaults", "[display]\nabc,xyz,1,0\n",
         [](const config_t& c) { return c.width == 640 && c.height == 480 && c.colorBits == 16 && c.fps == 0; }},
        {"negative sizes take the defaults", "[display]\n-800,-600\n", [](const config_t& c) { return c.width == 640 && c.height == 480; }},
        {"negative fps means unlimited, huge fps is capped", "[display]\n640,480,32,-5\n",
         [](const config_t& c) { return c.fps == 0 && c.colorBits == 32; }},
        {"fps above 1000 is 1000", "[display]\n640,480,24,5000,-60\n", [](const config_t& c) { return c.fps == 1000 && c.displayFrequency == 0; }},
        {"key codes outside 0..255 take the action's default", "[keys]\n300,-1,68\n",
         [](const config_t& c) { return c.keys[0] == 90 && c.keys[1] == 83 && c.keys[2] == 68; }},
        {"crosshair cell outside 1..16 takes the default", "[viseur]\n40,-2\n",
         [](const config_t& c) { return c.crosshairCell == 10 && c.crosshairSize == 0; }},
        {"weapon levels, outfits and volume are clamped", "[armes]\n9 -1\n[tenues]\n7 -3\n[sound]\n150 4\n",
         [](const config_t& c) {
             // Weapon level 9 comes down to 3, but outfit 7 becomes 0 and not 6, the highest
             // outfit that the round trip below keeps.
             return c.weaponLevels[0] == 3 && c.weaponLevels[1] == 0 && c.outfitGign == 0 && c.outfitTerro == 0 &&
                    c.volume == 100 && c.soundOption == 4;
         }},
    };
    for (const auto& k : cases) EXPECT_TRUE(k.holds(fromText(k.text))) << k.name;
}

TEST(ConfigRead, LongHostIsCutAndNulEndsItsLine) {
    std::string longHost(150, 'h');
    config_t c = fromText("[server_xml]\n" + longHost + "\n");
    EXPECT_EQ(std::string(c.webHost), std::string(99, 'h'));
    // The explicit length carries the text past the NUL up to the 7. A single-value section keeps
    // its last value, so reading on would give 7 instead of 3.
    std::string withNul("[gamma]\n3\0 7\n", 12);
    EXPECT_EQ(fromText(withNul).gamma, 3);
}

TEST(ConfigRead, MoreThanHundredKeysChangeOnlyTheHundred) {
    std::string text = "[keys]\n";
    // The values run from 1 to 120, all valid key codes, so the range check changes none and key i
    // must hold i + 1. The gamma section behind them shows that reading goes on after the surplus.
    for (int i = 0; i < 120; ++i) text += std::to_string(i % 200 + 1) + " ";
    text += "\n[gamma]\n1\n";
    config_t c = fromText(text);
    for (int i = 0; i < CONFIG_KEY_COUNT; ++i) EXPECT_EQ(c.keys[i], i + 1) << i;
    EXPECT_EQ(c.gamma, 1);
}

TEST(ConfigSave, DefaultFileAsSaveWritesIt) {
    tempDir dir;
    config_t c(nullptr);
    ASSERT_TRUE(c.saveTo(dir.file("config.ini").c_str()));
    std::string text;
    ASSERT_TRUE(readWholeFile(dir.file("config.ini"), text));
    EXPECT_EQ(text, defaultFile);
}

TEST(ConfigSave, SaveThenReadGivesTheSameValues) {
    tempDir dir;
    config_t a(nullptr);
    // Apart from weaponLevels[3], the values set here differ from the defaults, so a field lost in
    // writing or reading cannot pass unnoticed. They also stay within the accepted ranges, since
    // reading would otherwise alter them.
    a.width = 1024; a.height = 768; a.colorBits = 32; a.fps = 144; a.displayFrequency = 75;
    a.gamma = 7; a.crosshairCell = 3; a.crosshairSize = 2; a.volume = 80; a.soundOption = 1;
    for (int i = 0; i < CONFIG_WEAPON_CATEGORIES; ++i) a.weaponLevels[i] = i % 4;
    a.outfitGign = 4; a.outfitTerro = 6;
    std::strcpy(a.chatHost, "chat.example");
    std::strcpy(a.webHost, "web.example");
    a.mouseSensitivity = 250;
    a.displayOption = a.fullscreen = a.debug = a.smoothZoom = true;
    a.zoomToggle = a.musicOn = false;
    // Distinct codes, 200 downwards, reveal two keys that changed places.
    for (int i = 0; i < CONFIG_SAVED_KEYS; ++i) a.keys[i] = 200 - i;
    a.keys[50] = 77;  // never written
    ASSERT_TRUE(a.saveTo(dir.file("config.ini").c_str()));
    config_t b(dir.file("config.ini").c_str());
    a.keys[50] = 0;
    EXPECT_EQ(b.savedText(), a.savedText());
    // The 77 stayed behind in a: keys beyond the saved ones start at 0 in a newly read config.
    EXPECT_EQ(b.keys[50], 0);
    EXPECT_EQ(b.chatPort, 3159);

    a.gamma = 11;  // the gamma keys go past 8; it reads back as 8
    ASSERT_TRUE(a.saveTo(dir.file("config.ini").c_str()));
    EXPECT_EQ(config_t(dir.file("config.ini").c_str()).gamma, 8);
}

TEST(ConfigSave, UnwritablePlaceIsIgnored) {
    config_t c(nullptr);
    // Failure is reported by the return value alone, with no exception to catch.
    EXPECT_FALSE(c.saveTo("/nonexistent-dir/config.ini"));
}

// The old file survives only if the new text is not written over it in place. A child process does
// the save, because the signal that interrupts it ends the whole process.
TEST(ConfigSave, SaveKilledPartWayLeavesThePreviousFileWhole) {
    tempDir dir;
    std::string path = dir.file("config.ini");
    config_t before(nullptr);
    before.gamma = 2;
    ASSERT_TRUE(before.saveTo(path.c_str()));
    std::string previous;
    ASSERT_TRUE(readWholeFile(path, previous));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit kills the writer with SIGXFSZ after 64 bytes of the new text.
        struct rlimit lim {64, 64};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // An ignored signal would be inherited through fork, and the write would then merely fail
        // with an error and let the child exit normally.
        std::signal(SIGXFSZ, SIG_DFL);
        config_t after(nullptr);
        after.gamma = 7;
        after.saveTo(path.c_str());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without this a save that ran to its end, or never reached the limit, could pass for an
    // interrupted one.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::string now;
    ASSERT_TRUE(readWholeFile(path, now));
    EXPECT_EQ(now, previous);
    // Gamma 2 is neither the default 5 nor the child's 7, so it can only come from the first save.
    EXPECT_EQ(config_t(path.c_str()).gamma, 2);
}

TEST(ConfigRead, MissingFileGivesDefaultsAndFileNamesFallBackOnCase) {
    tempDir dir;
    EXPECT_EQ(config_t(dir.file("missing.ini").c_str()).savedText(), defaultFile);
    // Only the capital name exists, so on a case-sensitive file system the exact name fails and
    // the value 4 proves that the fallback found the file.
    ASSERT_TRUE(writeBytes(dir.file("CONFIG.INI"), "[gamma]\n4\n"));
    EXPECT_EQ(config_t(dir.file("config.ini").c_str()).gamma, 4);
}
