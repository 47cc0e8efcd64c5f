// web_login.cpp - account creation, identification and the login-information thread.
#include <cstdio>
#include <cstring>

#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

namespace {
// The out-of-service banner the login leaves when no answer replaces it.
const char* const OUT_OF_SERVICE_BANNER =
    "*****************************Brennavolt***Serveur Hors Service ou en Maintenance ou inactif a jamais.. "
    "essayez plus tard   *********************************************************";

// The number, password and banner are left alone, so an offline login keeps the out-of-service
// banner set before this call.
void fillOfflineAccount(account_t& a) {
    copyField(a.name, "BETA-TESTEUR");
    copyField(a.msg1, "DEBUG");
    copyField(a.msg2, "MODE");
    copyField(a.msg3, "ON");
    copyField(a.msg4, "-*--*-");
    copyField(a.panel, "-*--*-");
    copyField(a.stats, "-*--*-");
    a.outfit = 0;
    copyField(a.trackName, "dula_1");
    a.trackId = 1;
    a.isOp = 1;
    a.valide = 1;
}
}  // namespace

int xml_layer_t::nouveaujoueur(char* password, char* message, const char* name, const char* email) {
    // Cleared first so that a message from an earlier attempt does not survive a request that
    // brings no ERROR.
    if (message) message[0] = '\0';
    keyValueText_t kv;
    kv.add("LENUM", 0).add("LESOFT", 2).add("LENOM", name).add("LEVERSION", 100).add("LEMAIL", email);
    // The chosen password goes out in the URL, which is built before the answer is read; PWDPLAYER
    // can therefore overwrite the same buffer.
    kv.add("LEPASS", password);
    int id = 0;
    // An answer without a root, or any reading error, gives 0 without a box.
    requestAndRead(buildUrl(kv.text(), "nouveaujoueur"),
                   [&](const domElement_t& root) {
                       if (!root.isNull()) id = readNewPlayerAnswer(root, password, message);
                   },
                   true);
    return id;
}

int xml_layer_t::get_id(const char* pseudo, const char* password) {
    keyValueText_t kv;
    kv.add("LELOGIN", pseudo).add("LEPASS", password).add("LESOFT", 2);
    int id = 0;
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), "get_id"), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else id = readPlayerIdAnswer(root);
    });
    if (noRoot) accessErrorBox();
    return id;
}

void xml_layer_t::startLoginInfo(std::atomic<int>* result, account_t* account, char* chatHost,
                                 const char* macAddress) {
    // Assigning to a std::thread that is still joinable would end the program, so the old one is
    // joined first. If it were still running, this call would block until it finished.
    if (loginThread.joinable()) loginThread.join();  // the previous login has ended (state 2 or 0)
    // Set before the thread exists, so a caller polling right after this call does not see the
    // previous login's 2.
    loginState.store(1);
    // The thread works on its own copy of these arguments, but the result, account and chat host
    // are pointers, so what they point to must outlive the thread.
    loginArgs_t args{result, account, chatHost, macAddress ? macAddress : ""};
    loginThread = std::thread([this, args] { loginInfoThread(args); });
}

void xml_layer_t::loginInfoThread(loginArgs_t args) {
    loginState.store(1);
    // The thread fills a record of its own, handed over in one piece when it ends.
    account_t mine(*args.account);
    char chatHost[100];
    // Starting from the caller's text means an answer without RUVOVORO hands the same host back.
    std::snprintf(chatHost, sizeof chatHost, "%s", args.chatHost ? args.chatHost : "");
    // Only a SCROLL element replaces this, so a login that fails before reading one shows the
    // banner.
    copyField(mine.banner, OUT_OF_SERVICE_BANNER);
    int result = LOGIN_OFFLINE;
    if (offline) {
        fillOfflineAccount(mine);
    } else {
        keyValueText_t kv;
        kv.add("LENUM", mine.id).add("LEPASS", mine.password).add("LAMAC", args.macAddress);
        bool noRoot = false, readFailed = false;
        const bool answered = requestAndRead(
            buildUrl(kv.text(), "info_joueur"),
            [&](const domElement_t& root) {
                if (root.isNull()) noRoot = true;
                else result = readLoginAnswer(root, mine, chatHost, dataRoot);
            },
            false, &readFailed);
        // The order matters: a result from the reader counts only if the request was answered, had
        // a root and was read to the end. A reader that throws returns nothing, leaving
        // LOGIN_OFFLINE in result, and readFailed turns that into LOGIN_ERROR.
        if (!answered) result = LOGIN_NO_CONNECTION;
        else if (noRoot) result = LOGIN_BAD_RESPONSE;
        else if (readFailed) result = LOGIN_ERROR;
    }
    args.account->publishLogin(mine);
    // The full 100 bytes are copied, so the caller's buffer must be that large.
    if (args.chatHost) std::memcpy(args.chatHost, chatHost, sizeof chatHost);
    // The account and chat host are written before these release stores, so a thread that sees the
    // new result or state 2 through an acquire load also sees them complete.
    if (args.result) args.result->store(result, std::memory_order_release);
    loginState.store(2, std::memory_order_release);
}
