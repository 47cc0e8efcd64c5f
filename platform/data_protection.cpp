// data_protection.cpp - protectText and unprotectText on libsodium's secretbox.
#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
// Prefers XDG_CONFIG_HOME when it is set and not empty, then falls back to .config under HOME. An
// empty result means there is nowhere to keep a key, and userKey fails on it.
std::string keyDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/brennavolt";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    return std::string(home) + "/.config/brennavolt";
}

// Succeeds only on a full-length read, so a file shorter than the key counts as no key. The buffer
// may be partly filled on failure and must not be used then.
bool readKey(const std::string& path, unsigned char* key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    return n == ssize_t(crypto_secretbox_KEYBYTES);
}

// This user's key: read, or made once with mode 0600. Two processes racing make one key:
// the second creation fails on O_EXCL and reads the first's.
bool userKey(unsigned char* key) {
    static std::mutex m;
    // Held until return, so threads of this process look for and create the key one at a time.
    // Other processes are kept apart by O_EXCL below.
    std::lock_guard<std::mutex> hold(m);
    // Calling this again is fine: a repeated call returns 1, and only a negative result is a
    // failure.
    if (sodium_init() < 0) return false;
    const std::string dir = keyDirectory();
    if (dir.empty()) return false;
    const std::string path = dir + "/protect.key";
    if (readKey(path, key)) return true;
    // mkdir makes one level at a time, so the parent goes first: "/home/u/.config/brennavolt"
    // gives "/home/u/.config". The results are ignored because the directories usually exist; a
    // real failure shows when the key file is opened.
    const std::string parent = dir.substr(0, dir.rfind('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return readKey(path, key);
    crypto_secretbox_keygen(key);
    const bool written = ::write(fd, key, crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES);
    const bool closed = ::close(fd) == 0;
    // A partly written file must go: it would fail every later read, and O_EXCL would stop a new
    // key from taking its place.
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

constexpr int BASE64_VARIANT = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
}  // namespace

std::string protectText(const std::string& clear) {
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!userKey(key)) return "";
    // Layout: 24 bytes of nonce, 16 of MAC, then as many cipher bytes as clear bytes. A 5-byte
    // secret makes 45 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), box.data(), key);
    sodium_memzero(key, sizeof key);
    // The encoded length counts a closing NUL: 45 bytes need 60 characters plus 1. The resize
    // below cuts that NUL off again.
    std::string text(sodium_base64_ENCODED_LEN(box.size(), BASE64_VARIANT), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), BASE64_VARIANT);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

bool unprotectText(const std::string& sealed, std::string& clear) {
    std::vector<unsigned char> box(sealed.size());
    size_t length = 0;
    if (sodium_init() < 0) return false;
    // With no end pointer given, decoding fails unless the whole text is consumed, so stray
    // trailing characters are refused.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          BASE64_VARIANT) != 0)
        return false;
    // Keeps the unsigned subtraction below from wrapping. Exactly 40 bytes pass and stand for an
    // empty secret.
    if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!userKey(key)) return false;
    std::vector<unsigned char> plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
    const int r = crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                             length - crypto_secretbox_NONCEBYTES, box.data(), key);
    sodium_memzero(key, sizeof key);
    // The MAC did not match: another key or altered text. The caller's clear is still untouched
    // here.
    if (r != 0) return false;
    clear.assign(reinterpret_cast<const char*>(plain.data()), plain.size());
    return true;
}
