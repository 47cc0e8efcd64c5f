// downloader.cpp - Engine::downloadStep, the downloader's one step per frame, and its progress.
#include "network/downloader.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/data_files.h"
#include "core/engine.h"
#include "graphics/bouton.h"
#include "graphics/chat_box.h"
#include "graphics/font.h"
#include "network/chat_client.h"
#include "network/map_package.h"
#include "platform/message_box.h"

// Carries a map or track download through its states, with Engine::downloadStep running one
// state's handler per call. stepConnect drives the engine's downloadFetch until a body begins and
// opens the part file, stepReceive appends to that file, and finish moves it into place and passes
// it on to the music player or the map installer. A failure sets DL_ERROR, and the following step
// cleans up through closeDownload. The progress display only reads this state.
int downloadPercent(int64_t received, int64_t length) {
    if (length <= 0 || received <= 0) return 0;
    if (received >= length) return 100;
    // Multiplying before dividing keeps the fraction: 50 of 200 bytes gives 5000 / 200 = 25, and
    // 199 of 200 is cut to 99, so 100 appears only for a whole body.
    return int(received * 100 / length);  // both below HTTP_BODY_MAX: no overflow
}

namespace {
// Expects a format with a single %s. The buffer holds the format, the value and the NUL, which is
// enough because the %s itself is replaced. A formatting error gives an empty text.
std::string formatted(const char* format, const std::string& value) {
    std::string out(std::strlen(format) + value.size() + 1, '\0');
    const int n = std::snprintf(out.data(), out.size(), format, value.c_str());
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string partPath(const Engine& e) { return std::string(e.downloadLocalPath) + ".part"; }

// The local file's own name passes the data tree's name rule and its folder never steps up: a
// name from the service or a joined host can neither leave its folder nor carry a byte that
// splits a line.
bool localPathUsable(const char* path) {
    // Without a slash the whole path counts as the name. The search for ".." covers the full path,
    // so a name such as "a..b" is refused too.
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    return std::strstr(path, "..") == nullptr && !dataPath(DATA_MUSIC, name).empty();
}

// A text for cerr.txt on one line: control bytes shown as '?'.
std::string oneLine(const char* text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

const mediaEntry_t* currentTrackEntry(const Engine& e) {
    // The count is capped at the array's capacity, so an index below n stays inside entries even
    // if the list reports more.
    const int n = std::min(e.trackList.count, MEDIA_LIST_MAX);
    if (e.currentTrack < 0 || e.currentTrack >= n) return nullptr;
    return &e.trackList.entries[e.currentTrack];
}

// Null when the map is not in the list. The comparison is bounded by the entry's field size, and
// the result points into the engine's own list.
const mediaEntry_t* listedMap(const Engine& e, const std::string& mapName) {
    const int n = std::min(e.mapList.count, MEDIA_LIST_MAX);
    for (int i = 0; i < n; ++i)
        if (std::strncmp(e.mapList.entries[i].name, mapName.c_str(), sizeof e.mapList.entries[i].name) == 0)
            return &e.mapList.entries[i];
    return nullptr;
}

// Only marks the failure, and an empty line keeps it out of the chat. The file and the connection
// stay open until the next downloadStep handles DL_ERROR.
void failDownload(Engine& e, const std::string& chatLine) {
    if (!chatLine.empty()) sendChatLine(e, chatLine.c_str(), false);
    e.downloadState = DL_ERROR;
}

// The chat line of a fetch that failed before its body began.
std::string connectFailureLine(const httpFetch_t& fetch) {
    switch (fetch.failure()) {
    case httpFetch_t::FAILED_STATUS: return formatted(DL_LINE_BAD_STATUS, fetch.request());
    case httpFetch_t::FAILED_NO_LENGTH: return formatted(DL_LINE_NO_LENGTH, fetch.address());
    case httpFetch_t::FAILED_HEADER: return DL_LINE_BAD_HEADER;
    default: return DL_LINE_NO_CONNECTION;
    }
}

// Writes the step's body bytes; false when the file refuses them.
bool writeBody(Engine& e, const std::string& body) {
    // A step that brought no bytes is not a failure.
    if (body.empty()) return true;
    if (std::fwrite(body.data(), 1, body.size(), e.downloadFile) != body.size()) return false;
    // Counted only after a complete write, since stepReceive compares this total with the length
    // to decide that the body is whole.
    e.downloadReceived += int(body.size());
    return true;
}

void stepConnect(Engine& e) {
    httpFetch_t& fetch = e.downloadFetch;
    // A fetch that is not under way belongs to no download yet: this one starts it.
    const auto phase = fetch.phase();
    // DONE and FAILED can be left over from an earlier download, so they start a new fetch just as
    // IDLE does. In any other phase this download's fetch is already running and is only stepped.
    if (phase == httpFetch_t::FETCH_IDLE || phase == httpFetch_t::FETCH_DONE || phase == httpFetch_t::FETCH_FAILED) {
        const std::string host = lockedText(e.sessionLock, e.downloadHost);
        if (!localPathUsable(e.downloadLocalPath) || !fetch.start(host, e.downloadRemotePath)) {
            std::cerr << "download: refused host or path \"" << oneLine(host.c_str()) << "\" \""
                      << oneLine(e.downloadRemotePath) << "\" \"" << oneLine(e.downloadLocalPath) << "\"" << std::endl;
            return failDownload(e, DL_LINE_NO_CONNECTION);
        }
    }
    std::string body;
    fetch.step(body);
    if (fetch.phase() == httpFetch_t::FETCH_FAILED) return failDownload(e, connectFailureLine(fetch));
    // Still connecting or reading the header: the state stays DL_CONNECT and the next frame steps
    // again. DONE is let through because a short body may arrive whole in this same step.
    if (fetch.phase() != httpFetch_t::FETCH_BODY && fetch.phase() != httpFetch_t::FETCH_DONE) return;
    e.downloadLength = int(fetch.length());
    e.downloadReceived = 0;
    e.downloadFile = std::fopen(partPath(e).c_str(), "wb");
    if (!e.downloadFile) return failDownload(e, DL_LINE_NO_FILE);
    // The step that completes the header can already deliver body bytes; without this write the
    // file would lack its beginning.
    if (!writeBody(e, body)) return failDownload(e, "");
    e.downloadState = DL_RECEIVE;
}

void stepReceive(Engine& e) {
    // Tested before stepping, so the fetch is not stepped again once all bytes are in. The step
    // that writes the last byte stays in DL_RECEIVE and the next one moves on; a length of 0
    // finishes at once with an empty file.
    if (e.downloadReceived >= e.downloadLength) {
        e.downloadState = DL_FINISH;
        return;
    }
    std::string body;
    e.downloadFetch.step(body);
    if (!writeBody(e, body) || e.downloadFetch.phase() == httpFetch_t::FETCH_FAILED) failDownload(e, "");
}

void announceTrack(Engine& e) {
    const mediaEntry_t* track = currentTrackEntry(e);
    if (!track) return;
    if (e.mainChatBox) e.mainChatBox->addLine((std::string(track->name) + " " + track->info).c_str(), CCHAT_WHITE);
    if (!e.musicPlayer) return;
    // Stops the current track even when music is switched off; the setting only decides whether
    // the new one starts.
    e.musicPlayer->stop();
    if (e.config.musicOn) e.musicPlayer->play(track->name);
}

bool installMap(Engine& e) {
    mapInstall_t install;
    install.packagePath = e.downloadLocalPath;
    install.mapName = lockedText(e.sessionLock, e.mapName);
    install.mapFolder = DATA_MAP_FOLDER;
    // The digests come from the map list, so a map that is not listed leaves them as mapInstall_t
    // initialises them.
    if (const mediaEntry_t* listed = listedMap(e, install.mapName)) {
        install.digests[MAP_FILE_BSP] = listed->bspMd5;
        install.digests[MAP_FILE_WAD] = listed->wadMd5;
    }
    install.confirm = [](const std::string& question) {
        return messageBox("BRENNAVOLT", question.c_str(), MB_YESNO) == IDYES;
    };
    std::string why;
    if (installMapPackage(install, why)) return true;
    std::cerr << "download: map " << install.mapName << " not installed: " << why << std::endl;
    return false;
}

void finish(Engine& e) {
    std::FILE* f = e.downloadFile;
    // Cleared before closing, so that closeDownload cannot close the same file again if this step
    // ends in DL_ERROR.
    e.downloadFile = nullptr;
    // fclose writes out what is still buffered, so a full disk may show only here; its result
    // decides whether the file may take its final name.
    const bool closed = f && std::fclose(f) == 0;
    e.downloadFetch.close();
    // Set first as the normal outcome; the failure branches below replace it with DL_ERROR.
    e.downloadState = DL_IDLE;
    if (!closed || std::rename(partPath(e).c_str(), e.downloadLocalPath) != 0) {
        std::cerr << "download: " << e.downloadLocalPath << " could not be written" << std::endl;
        std::remove(partPath(e).c_str());
        e.downloadState = DL_ERROR;
        return;
    }
    // By now the file has its final name and downloadFile is null, so the cleanup after a failed
    // install leaves the package on disk.
    if (e.downloadKind == DL_MUSIC) announceTrack(e);
    else if (!installMap(e)) e.downloadState = DL_ERROR;
}
}  // namespace

// Abandons an unfinished download and deletes its part file. With no file open it only closes the
// fetch, and it leaves downloadState to the caller.
void Engine::closeDownload() {
    if (downloadFile) {
        std::fclose(downloadFile);
        downloadFile = nullptr;
        std::remove(partPath(*this).c_str());
    }
    downloadFetch.close();
}

void Engine::downloadStep() {
    switch (downloadState) {
    case DL_CONNECT: stepConnect(*this); break;
    case DL_RECEIVE: stepReceive(*this); break;
    case DL_FINISH: finish(*this); break;
    case DL_ERROR:
        closeDownload();
        downloadState = DL_IDLE;
        break;
    default: break;
    }
}

void Engine::drawDownloadProgress() {
    if (downloadState == DL_IDLE) return;
    // States without a measurable progress show a full bar; only DL_RECEIVE replaces this value.
    int percent = 100;
    std::string text;
    switch (downloadState) {
    case DL_CONNECT: text = "CONNEXION"; break;
    case DL_RECEIVE: {
        percent = downloadPercent(downloadReceived, downloadLength);
        const mediaEntry_t* track = currentTrackEntry(*this);
        const std::string name =
            downloadKind == DL_MUSIC ? (track ? track->name : "") : lockedText(sessionLock, mapName);
        text = (downloadKind == DL_MUSIC ? "MP3: " : "MAP: ") + name + " " + std::to_string(percent) + "/100";
        break;
    }
    case DL_FINISH: text = "DECONNEXION"; break;
    default: text = "ERREUR CONNEXION"; break;
    }
    const float w = float(clientWidth / 4), y = float(clientHeight / 5);
    glColor4f(0.7f, 0.4f, 0.5f, 0.7f);
    if (fonts[0]) fonts[0]->print(int(w), int(y), text.c_str());
    // The bar starts at a quarter of the window and grows by up to two quarters. For a width of
    // 800, w is 200: 0 percent ends at 200, 50 at 400 and 100 at 600.
    drawPanelRect(w, y - 16, w + float(percent) * w / 50, y + 32);
}
