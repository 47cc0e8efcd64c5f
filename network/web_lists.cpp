// web_lists.cpp - the map, music and server lists, from the web service or, offline, from the
// data tree and three fixed local entries.
#include <dirent.h>

#include <cstring>
#include <string>

#include "core/data_files.h"
#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

namespace {
// The files of a folder ending with the extension, in the order the file system gives them.
void listLocalMedia(const std::string& folder, const char* extension, mediaList_t& list, bool maps) {
    // A folder that cannot be opened leaves the list as the caller prepared it, which mediaList
    // has already set to count 0.
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const size_t extLength = std::strlen(extension);
    while (dirent* entry = ::readdir(d)) {
        if (list.count >= MEDIA_LIST_MAX) break;
        const std::string file = entry->d_name;
        // The strict size test refuses a file called just ".wad", which would give an empty name,
        // and keeps the pointer arithmetic inside the string. Case is ignored: "arena.WAD" is 9
        // characters, less 4 for the extension, giving "arena".
        if (file.size() <= extLength || ::strcasecmp(file.c_str() + file.size() - extLength, extension) != 0) continue;
        const std::string name = file.substr(0, file.size() - extLength);
        // Local names pass the same dataPath test as names from the web service, so both sources
        // yield entries that resolve.
        if (dataPath(maps ? DATA_MAP_WAD : DATA_MUSIC, name).empty()) continue;
        mediaEntry_t& e = list.entries[list.count];
        std::memset(&e, 0, sizeof e);
        copyField(e.name, name);
        ++list.count;
    }
    ::closedir(d);
}

}  // namespace

keyValueText_t credentialsOf(account_t* account) {
    keyValueText_t kv;
    // Without an account the request still carries both parameters, as number 0 and an empty
    // password. The comma operator makes kv the returned value.
    if (!account) return kv.add("LENUM", 0).add("LEPASS", ""), kv;
    // Holding the lock across both reads keeps the number and password a matching pair. It is
    // released on return, before the caller starts its request.
    std::lock_guard<criticalSection_t> hold(account->lock);
    kv.add("LENUM", account->id).add("LEPASS", account->password);
    return kv;
}

void xml_layer_t::mediaList(account_t* account, mediaList_t* list, bool maps) {
    if (!list) return;
    // Clearing the count first means a failed request leaves an empty list, not the previous one.
    list->count = 0;
    if (offline) {
        listLocalMedia(dataRoot + (maps ? "/map" : "/mp3"), maps ? ".wad" : ".mp3", *list, maps);
        return;
    }
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2);
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), maps ? "get_map" : "get_mp3"), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else readMediaAnswer(root, *list, maps);
    });
    if (noRoot) accessErrorBox();
}

void xml_layer_t::get_map(account_t* account, mediaList_t* list) { mediaList(account, list, true); }
void xml_layer_t::get_mp3(account_t* account, mediaList_t* list) { mediaList(account, list, false); }

int xml_layer_t::get_server(gameServer_t* servers, account_t* account, int tournamentKey, int tournamentRound,
                            int* count) {
    // The count goes to the argument if given, else to serverCount, else to a local scratch
    // variable, so n can be written without further tests.
    if (!count) count = serverCount;
    int scratch = 0;
    int& n = count ? *count : scratch;
    n = 0;
    if (!servers) return 1;
    if (offline) {
        // The array must hold at least three entries. The tournament arguments play no part
        // offline, and the address doubles as the comment.
        for (int i = 0; i < 3; ++i) {
            gameServer_t& s = servers[i];
            std::memset(&s, 0, sizeof s);
            s.playerId = 1;
            s.serverId = 1;
            copyField(s.name, "LOCALPLAYER");
            copyField(s.version, "1");
            copyField(s.desc, "NO RULES !");
            copyField(s.ip, offlineServerIps[i]);
            copyField(s.comment, offlineServerIps[i]);
        }
        n = 3;
        return 0;
    }
    keyValueText_t kv = credentialsOf(account);
    kv.add("LESOFT", 2).add("CLE_TOURNOIS", tournamentKey).add("ROUND", tournamentRound);
    bool noRoot = false;
    const bool answered = requestAndRead(buildUrl(kv.text(), "get_server"), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else readServerAnswer(root, servers, n);
    });
    // Success means that an answer with a root was read, not that it listed any games: 0 can come
    // with a count of 0. Unlike mediaList, a missing root opens no box here and is reported
    // through the return value.
    return answered && !noRoot ? 0 : 1;
}
