// web_answers.cpp - fuzz target: every reader of the web service's answers. The first byte picks
// the reader, the rest is the answer's text as the service would send it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/web_answers.h"
#include "platform/com_error.h"
#include "platform/dom_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int reader = data[0] % 10;
    domDocument_t doc;
    doc.loadXML(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const domElement_t root = doc.documentElement();
    if (root.isNull()) return 0;
    static account_t account;
    static gameServer_t servers[GAME_SERVER_SLOTS];
    static mediaList_t list;
    try {
        switch (reader) {
        case 0: {
            char password[20] = "pw", message[WEB_MESSAGE_SIZE] = "";
            readNewPlayerAnswer(root, password, message);
            break;
        }
        case 1: readPlayerIdAnswer(root); break;
        case 2: {
            char chatHost[100] = "";
            account_t fresh;
            readLoginAnswer(root, fresh, chatHost, "/nonexistent-data-root");
            break;
        }
        case 3: readMediaAnswer(root, list, true); break;
        case 4: readMediaAnswer(root, list, false); break;
        case 5: {
            int count = 0;
            readServerAnswer(root, servers, count);
            break;
        }
        case 6: readNumberAnswer(root); break;
        case 7: readGradeAnswer(root, account); break;
        case 8: {
            std::vector<tournament_t> tournaments;
            readTournamentAnswer(root, tournaments);
            std::vector<team_t> teams;
            readTeamsAnswer(root, account, teams);
            break;
        }
        default: {
            std::vector<mapObject_t> objects;
            readMapObjectsAnswer(root, objects);
            break;
        }
        }
    } catch (const comError_t&) {
        // a required attribute missing: the callers stop reading there
    }
    return 0;
}
