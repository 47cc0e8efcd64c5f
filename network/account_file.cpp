// account_file.cpp - "data/player.ini": the account id and the sealed password.
//
//   [playerid]
//   <id in decimal>
//   [playerpwd]
//   <password sealed for this user (platform/data_protection.h)>
//
// Lines beginning with "//" are comments; the rest split into tokens at blanks, commas, '=' and
// line ends. Older files hold the password in clear: a token no longer than a password is one.
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "network/account.h"
#include "network/text_numbers.h"
#include "platform/data_protection.h"
#include "platform/paths.h"

namespace {
// The limit bounds the memory a wrong or damaged file can take; a file of exactly this size is
// still accepted.
constexpr size_t PLAYER_FILE_MAX_BYTES = 64 * 1024;  // a real file holds four short lines

std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    // Using <= lets the last line be read when it has no line end. Empty text gives one empty line
    // and no tokens.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only lines with the slashes in the very first column are skipped; after a blank or a
        // token they are ordinary text.
        if (line.compare(0, 2, "//") == 0) continue;
        std::string token;
        for (char c : line) {
            // Counting '\r' as a separator lets files with CRLF line ends give the same tokens.
            if (c == ' ' || c == '\t' || c == ',' || c == '=' || c == '\r' || c == '\0') {
                if (!token.empty()) tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

std::string passwordOfToken(const std::string& token) {
    // Length alone tells the two forms apart: up to 19 characters is taken as clear text, 20 or
    // more as sealed.
    if (token.size() <= ACCOUNT_PASSWORD_MAX) return token;  // the clear form of older files
    std::string clear;
    if (!unprotectText(token, clear)) {
        std::cerr << "data/player.ini: the stored password does not open for this user; it is left empty"
                  << std::endl;
        return "";
    }
    return clear;
}
}  // namespace

bool account_t::load() { return loadFrom(PLAYER_FILE_PATH); }

bool account_t::loadFrom(const std::string& path) {
    FILE* f = openFile(path, "rb");
    // A file that cannot be opened counts as success and leaves the record's values alone.
    if (!f) return true;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= PLAYER_FILE_MAX_BYTES) text.append(buf, n);
    std::fclose(f);
    // The loop stops once the limit is passed, so at most 65536 + 4096 bytes are ever held. An
    // oversized file is refused before any of it is applied.
    if (text.size() > PLAYER_FILE_MAX_BYTES) {
        std::cerr << path << ": refused, longer than " << PLAYER_FILE_MAX_BYTES << " bytes" << std::endl;
        return false;
    }
    loadFromText(text);
    return true;
}

void account_t::loadFromText(const std::string& text) {
    // The state says what the next token is: 1 the id, 2 the password, 0 nothing expected. A
    // heading is recognised in any state, so "[playerid]" directly followed by "[playerpwd]"
    // leaves the id unset. When a section is repeated, the last value wins.
    int state = 0;
    bool haveId = false, havePassword = false;
    int newId = 0;
    std::string newPassword;
    for (const std::string& t : tokensOf(text)) {
        if (t == "[playerid]") {
            state = 1;
        } else if (t == "[playerpwd]") {
            state = 2;
        } else if (state == 1) {
            newId = leadingInt(t);
            haveId = true;
            state = 0;
        } else if (state == 2) {
            newPassword = passwordOfToken(t);
            havePassword = true;
            state = 0;
        }
    }
    // Parsing and unsealing are finished by now, so the lock covers just the two assignments. A
    // section absent from the file keeps its current value, while a password that failed to open
    // is stored as empty.
    std::lock_guard<criticalSection_t> hold(lock);
    if (haveId) id = newId;
    if (havePassword) copyField(password, newPassword);
}

bool account_t::save() const { return saveTo(PLAYER_FILE_PATH); }

bool account_t::saveTo(const std::string& path) const {
    std::string text;
    {
        // Held while the id and password are read and sealed, so both come from the same moment;
        // it is released before the disk is touched.
        std::lock_guard<criticalSection_t> hold(lock);
        const std::string sealed = protectText(password);
        // Returning here leaves an existing file untouched rather than replacing its password with
        // nothing.
        if (sealed.empty()) {
            std::cerr << path << ": no key to seal the password with; the file is not written" << std::endl;
            return false;
        }
        text = "[playerid]\n" + std::to_string(id) + "\n[playerpwd]\n" + sealed + "\n";
    }
    if (!writeFileAtomically(path, text, 0600)) {
        std::cerr << path << ": cannot be written" << std::endl;
        return false;
    }
    return true;
}
