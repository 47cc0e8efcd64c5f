// downloader.h - the downloader's states and kinds, and what Engine::downloadStep reports.
//
// DL_IDLE -> DL_CONNECT (set by a starter) -> DL_RECEIVE -> DL_FINISH -> DL_IDLE; a failure goes
// to DL_ERROR, which lasts one step. The body is written to "<local path>.part" and renamed to
// the local path once whole, so that a file under the final name is always complete. A map
// comes as a package (a ZIP archive) whose map files are installed into data/map once the
// player agrees (network/map_package.h); a track is announced and played.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "network/http_fetch.h"
#include "platform/sync.h"

enum { DL_IDLE = 0, DL_CONNECT = 1, DL_RECEIVE = 2, DL_FINISH = 3, DL_ERROR = 4 };
enum { DL_MAP = 0, DL_MUSIC = 1 };

// The percent received, 0 while the length is unknown (0); computed without overflow.
int downloadPercent(int64_t received, int64_t length);

// The chat lines of the failures.
constexpr const char* DL_LINE_NO_CONNECTION = "Connexion au serveur impossible !!!";
constexpr const char* DL_LINE_BAD_STATUS = "download : URL invalide %s ";
constexpr const char* DL_LINE_NO_LENGTH =
    "URL invalide !!!\nAucune taille de fichier n'est sp\xe9" "cifi\xe9" "e dans la r\xe9ponse du serveur : %s ";
constexpr const char* DL_LINE_BAD_HEADER = "URL invalide !!!\nR\xe9ponse du serveur incorrecte !";
constexpr const char* DL_LINE_NO_FILE = "Fichier local impossible \xe0 cr\xe9" "er !";

// A copy of a text field that the session's dispatch thread also writes (mapName, downloadHost),
// taken under its lock (sessionLock).
template <size_t N>
std::string lockedText(criticalSection_t& lock, const char (&field)[N]) {
    std::lock_guard<criticalSection_t> hold(lock);
    return std::string(field, strnlen(field, N));
}
// Sets such a field under its lock: the main thread's writes, which the dispatch thread and the
// downloader read.
template <size_t N>
void setLockedText(criticalSection_t& lock, char (&field)[N], const char* text) {
    std::lock_guard<criticalSection_t> hold(lock);
    const size_t length = text ? strnlen(text, N - 1) : 0;
    std::memcpy(field, text ? text : "", length);
    field[length] = '\0';
}
