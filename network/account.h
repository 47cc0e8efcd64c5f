// account.h - account_t: the local player's account, and its file "data/player.ini".
//
// Threads: the main thread writes the record from the menus; the login thread fills a copy of
// its own and publishes it with publishLogin; the report worker stores grades with setGrade;
// the session's dispatch thread reads the name and camp and changes the outfit and score.
// Every field those threads touch is read and written under `lock`, or is atomic (the grade
// id, levels and the three grade flags, read by the frame and the head-up display).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sync.h"

constexpr int ACCOUNT_PASSWORD_MAX = 19;  // characters of account_t::password
constexpr const char* PLAYER_FILE_PATH = "data/player.ini";

struct account_t {
    int id = 0;  // web-service player id; 0: no account
    int score = 0;
    char name[30] = {};
    char trackName[102] = "dula_1";
    int trackId = 0;
    int outfit = 0;
    char email[30] = {};
    char password[20] = {};
    char msg1[50] = {}, msg2[50] = {}, msg3[50] = {}, msg4[50] = {};
    char banner[600] = {};
    char panel[1000] = "**";
    char stats[1002] = {};
    int camp = 0;  // side in the current tournament
    uint8_t isOp = 0;
    uint8_t valide = 0;
    std::vector<int> outfits;  // special outfits owned
    uint8_t specialOutfit = 0;
    std::atomic<int> weaponLevel{4};
    std::atomic<int> level{0};
    std::atomic<int> gradeId{10};  // 1 to 10, also the grade icon
    char gradeName[50] = "MODE LAN";
    std::atomic<uint8_t> gradeChanged{0};
    std::atomic<uint8_t> gradeRose{0};
    std::atomic<uint8_t> gradeUpdated{0};
    mutable criticalSection_t lock;

    account_t();
    // Copies every field (the other record's lock held while it is read).
    account_t(const account_t& other);
    account_t& operator=(const account_t& other);

    // Reads "data/player.ini" (or the given file): true unless the file was refused. A missing
    // file changes nothing.
    bool load();
    bool loadFrom(const std::string& path);
    // Applies the tokens of a player file's text.
    void loadFromText(const std::string& text);
    // Writes the four lines, the password sealed, to a temporary file of mode 0600 that is then
    // renamed over the file. True unless the file could not be written.
    bool save() const;
    bool saveTo(const std::string& path) const;

    // Stores a grade answer, then raises the flags: updated always, changed when the id differs,
    // rose when it is greater.
    void setGrade(const char* gradeName, int gradeId, int level, int weaponLevel);
    // The grade name, read under the lock.
    std::string gradeNameCopy() const;
    // Copies what a login fills (names, texts, score, track, outfits, rights, grade fields set
    // directly) from the login thread's record, under this record's lock.
    void publishLogin(const account_t& filled);
};

// Copies text into a fixed field, cut to the field's size less one, always ending with a NUL.
template <size_t N>
void copyField(char (&field)[N], const char* text) {
    size_t i = 0;
    if (text)
        for (; i + 1 < N && text[i]; ++i) field[i] = text[i];
    field[i] = '\0';
}
template <size_t N>
void copyField(char (&field)[N], const std::string& text) {
    copyField(field, text.c_str());
}
