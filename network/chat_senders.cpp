// chat_senders.cpp - the chat line, the private copy and the status, sent without waiting.
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "network/chat_client.h"
#include "network/chat_messages.h"
#include "platform/tcp_socket.h"
#include "core/frame_trace.h"

namespace {
// The account's name, read under its lock; empty without an account record.
std::string accountNameOf(const Engine& e) {
    if (!e.account) return {};
    std::lock_guard<criticalSection_t> hold(e.account->lock);
    return e.account->name;
}

// Queues one message with its NUL behind what waits, then gives the socket what it takes. A
// connection that is gone drops everything; a message that does not fit is dropped whole.
void sendFrame(Engine& e, const std::string& text) {
    if (e.chatSocket == SOCKET_NONE) return;
    if (e.chatOutgoing.size() + text.size() + 1 <= CHAT_OUTGOING_MAX) {
        e.chatOutgoing += text;
        e.chatOutgoing += '\0';
    }
    while (!e.chatOutgoing.empty()) {
        const long n = sendSome(e.chatSocket, e.chatOutgoing.data(), e.chatOutgoing.size());
        if (n < 0) {
            e.chatOutgoing.clear();
            return;
        }
        if (n == 0) return;  // the socket is full: the rest goes with the next send
        e.chatOutgoing.erase(0, size_t(n));
    }
}
}  // namespace

int sendChatLine(Engine& e, const char* text, bool privateCopy) {
    if (!text || text[0] == '\0' || e.chatSocket == SOCKET_NONE) return 1;
    const std::string name = accountNameOf(e);
    if (name.empty()) return 1;
    sendFrame(e, chatLineText(name, text, privateCopy));
    return 1;
}

int sendChatLine(const char* text) { return engine ? sendChatLine(*engine, text, false) : 1; }
int sendPrivateChatLine(const char* text) { return engine ? sendChatLine(*engine, text, true) : 1; }
int sendChatStatus() { return engine ? sendChatStatus(*engine) : 1; }

int sendChatStatus(Engine& e) {
    if (e.lanMode || e.chatSocket == SOCKET_NONE || !e.account) return 1;
    chatStatusFacts_t f;
    f.name = accountNameOf(e);
    if (f.name.empty()) return 1;
    {
        std::lock_guard<criticalSection_t> hold(e.account->lock);
        f.accountScore = e.account->score;
        f.accountId = e.account->id;
    }
    f.screenState = e.screenState.load();
    f.downloading = e.downloadState == DL_RECEIVE;
    f.downloadPercent = downloadPercent(e.downloadReceived, e.downloadLength);
    f.mapName = lockedText(e.sessionLock, e.mapName);
    f.version = e.webClient.version;
    f.serverKey = e.serverKey;
    const int selected = e.selectedMap;
    if (selected >= 0 && selected < e.mapList.count && selected < MEDIA_LIST_MAX)
        f.selectedMap = e.mapList.entries[selected].name;
    f.modeCtf = e.modeCtf;
    f.modeDuel = e.modeDuel;
    f.modeSniper = e.modeSniper;
    f.modeTeam = e.modeTeam;
    f.host = e.isHost;
    f.disarmed = e.disarmed;
    f.listening = e.listening;
    f.lightningFlash = e.lightningFlash;
    {
        playersSection_t section(e.playersLock);
        f.playerCount = e.playerCount.load();
        if (f.playerCount > 0) {
            if (!e.players.empty() && e.players[0]) f.firstTeam = e.players[0]->team;
            if (const Aplayer* me = e.localPlayer()) f.health = me->health;
            f.scoreGign = e.scoreGign;
            f.scoreTerro = e.scoreTerro;
        }
    }
    sendFrame(e, chatStatusText(f));
    return 1;
}
