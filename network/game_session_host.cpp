// game_session_host.cpp - hosting a game, connecting to one, the join reply and host migration.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "core/engine.h"
#include "network/engine_web_service.h"
#include "graphics/chat_box.h"
#include "graphics/option_bouton.h"
#include "network/game_session.h"
#include "network/session_records.h"
#include "platform/message_box.h"
#include "platform/session/session_peer.h"

namespace {

// The addresses Engine initialisation makes; a default one while it has not.
const sessionAddress_t& addressOr(void* address) {
    // One shared empty address, static so that the returned reference stays valid after the call.
    static const sessionAddress_t none;
    return address ? *static_cast<const sessionAddress_t*>(address) : none;
}

void whiteLine(Engine& e, const char* text) {
    if (e.mainChatBox) e.mainChatBox->addLine(text, CCHAT_WHITE);
}

// Fills a fixed text from bytes that hold their NUL (checked by the reply's decoder).
template <size_t N>
void copyText(char (&to)[N], const char* from) {
    // A longer text is cut to N - 1 characters and still ends in NUL. The "%s" keeps a percent
    // sign in the received text from being read as a format.
    std::snprintf(to, N, "%s", from);
}

// The create-game screen's weapon toggles: checked "*", unchecked "-", then one more "*".
void refreshWeaponAvailability(Engine& e) {
    // With too few toggles the string keeps its earlier value. Otherwise LENGTH - 1 toggles, the
    // fixed "*" and the NUL fill LENGTH + 1 characters: checked, unchecked, checked gives "*-**".
    if (e.weaponToggles.size() < WEAPON_AVAILABILITY_LENGTH - 1) return;
    for (size_t i = 0; i + 1 < WEAPON_AVAILABILITY_LENGTH; ++i)
        e.weaponAvailability[i] = e.weaponToggles[i] && e.weaponToggles[i]->checked() ? '*' : '-';
    e.weaponAvailability[WEAPON_AVAILABILITY_LENGTH - 1] = '*';
    e.weaponAvailability[WEAPON_AVAILABILITY_LENGTH] = 0;
}

const char* connectFailureText(sessionResult_t r) {
    switch (r) {
    case SESSION_E_INVALID_PASSWORD: return "mot de passe invalide";
    case SESSION_E_NO_RESPONSE: return "DPNERR_NORESPONSE";
    case SESSION_E_PLAYER_NOT_REACHABLE: return "DPNERR_PLAYERNOTREACHABLE";
    default: return "error dplay";
    }
}

// Ends the connect begun by connectSession, with sessionLock held by onSystemMessage. A good reply
// supplies the map name and download host and moves to screen 63; a failed one shows a line,
// cancels the running enumeration and goes back to screen 990 in LAN mode or 1 otherwise.
void onConnectComplete(Engine& e, const sessionMsgConnectComplete_t& m) {
    e.connectResult = m.result;
    // reply is filled by the decoder alone, and the && chain stops before it on a failed result or
    // a missing reply, so its fields are read just when replyRead is true.
    joinReply_t reply;
    // A reply shorter than its record or with a text past its field is a failed join.
    const bool replyRead = !sessionFailed(m.result) && m.replyData && decodeJoinReply(m.replyData, m.replySize, reply);
    if (!replyRead) {
        whiteLine(e, sessionFailed(m.result) ? connectFailureText(m.result) : "error dplay");
        // enumHandle is left as it is here; the SESSION_MSG_ASYNC_OP_COMPLETE carrying this handle
        // clears it and frees the list.
        if (e.dplayPeer && e.enumHandle) e.dplayPeer->CancelAsyncOperation(e.enumHandle, 0);
        e.screenState = e.lanMode ? 990 : 1;
        return;
    }
    copyText(e.mapName, reply.mapName);
    copyText(e.downloadHost, reply.mapHost);
    e.screenState = 63;
}

// Answers a player who asks to connect with the map name and download host. The reply lives on the
// heap because it must outlast this handler; without memory the message goes back with no reply
// set.
void onIndicateConnect(Engine& e, sessionMsgIndicateConnect_t& m) {
    auto* reply = new (std::nothrow) std::array<uint8_t, JOIN_REPLY_SIZE>;
    if (!reply) return;
    {
        // Keeps both texts from changing while they are encoded, since onConnectComplete writes
        // them under the same lock.
        std::lock_guard<criticalSection_t> hold(e.sessionLock);
        *reply = encodeJoinReply(makeJoinReply(e.mapName, e.downloadHost));
    }
    m.replyData = reply->data();
    m.replySize = uint32_t(reply->size());
    // Ownership leaves with the message: the pointer returns as userContext in
    // SESSION_MSG_RETURN_BUFFER, where it is deleted.
    m.replyContext = reply;
}

}  // namespace

sessionResult_t onSystemMessage(Engine& e, uint32_t msgId, void* msg) {
    switch (msgId) {
    case SESSION_MSG_ASYNC_OP_COMPLETE: {
        const auto& m = *static_cast<const sessionMsgAsyncOpComplete_t*>(msg);
        std::lock_guard<criticalSection_t> hold(e.sessionLock);
        // Zero means that no enumeration is running, so a zero handle must not match an idle
        // enumHandle. Completions of other operations, such as a connect, leave the list alone.
        if (m.handle != 0 && m.handle == e.enumHandle) {
            freeSessionList(e);
            e.enumPending = false;
            e.enumHandle = 0;
        }
        break;
    }
    case SESSION_MSG_CONNECT_COMPLETE: {
        std::lock_guard<criticalSection_t> hold(e.sessionLock);
        onConnectComplete(e, *static_cast<const sessionMsgConnectComplete_t*>(msg));
        break;
    }
    case SESSION_MSG_ENUM_HOSTS_RESPONSE:
        onEnumHostsResponse(e, *static_cast<const sessionMsgEnumHostsResponse_t*>(msg));
        break;
    case SESSION_MSG_INDICATE_CONNECT: onIndicateConnect(e, *static_cast<sessionMsgIndicateConnect_t*>(msg)); break;
    case SESSION_MSG_RETURN_BUFFER:
        // The cast has to name the exact type allocated in onIndicateConnect. A buffer sent with
        // another kind of context would need its own way to be told apart here.
        delete static_cast<std::array<uint8_t, JOIN_REPLY_SIZE>*>(static_cast<sessionMsgReturnBuffer_t*>(msg)->userContext);
        break;
    default: break;
    }
    return SESSION_OK;
}

sessionResult_t setupServiceProvider(Engine& e) {
    if (!e.dplayPeer) return SESSION_E_NOT_INITIALIZED;
    sessionSpCaps_t caps;
    const sessionResult_t r = e.dplayPeer->GetSPCaps(e.serviceProviderGuid, &caps, 0);
    if (sessionFailed(r)) return r;
    // A listed session may miss a few answers before expireSessions drops it: a retry interval of
    // 1000 ms gives 3000 ms.
    e.sessionListExpiry = 3 * caps.defaultEnumRetryInterval;
    for (void* a : {e.deviceAddress, e.hostAddress})
        if (a) static_cast<sessionAddress_t*>(a)->SetSP(e.serviceProviderGuid);
    return SESSION_OK;
}

// Starts the search and returns at once; the answers arrive in onEnumHostsResponse. sessionLock is
// held across EnumHosts, so a completion on another thread waits until enumHandle has been written
// and can be compared with it.
sessionResult_t SessionsDlgEnumHosts(Engine& e) {
    if (!e.dplayPeer) return SESSION_E_NOT_INITIALIZED;
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    e.sessionListChanged = true;
    sessionAppDesc_t filter;
    filter.applicationGuid = e.applicationGuid;
    const auto* host = static_cast<const sessionAddress_t*>(e.hostAddress);
    const sessionResult_t r = e.dplayPeer->EnumHosts(filter, host, addressOr(e.deviceAddress), nullptr, 0,
                                                     SESSION_INFINITE, 0, SESSION_INFINITE, nullptr, &e.enumHandle,
                                                     SESSION_OKTOQUERYFORADDRESSING);
    if (!sessionFailed(r)) e.enumPending = true;
    return sessionFailed(r) ? r : SESSION_OK;
}

// Publishes the game: player name, description and rules are prepared first, because Host takes
// them as they stand. Returns the session layer's error, or SESSION_OK with the screen moved to
// 51.
sessionResult_t hostSession(Engine& e, const std::string& password) {
    if (!e.dplayPeer) return SESSION_E_NOT_INITIALIZED;
    {
        // Ids of an earlier session are cleared before Host, so they cannot overwrite those that
        // onCreatePlayerMessage stores for the new one.
        std::lock_guard<criticalSection_t> hold(e.playersLock);
        e.localDpnid = 0;
        e.hostDpnid = 0;
    }
    e.isHost = true;
    const char* account = accountName(e);
    sessionResult_t r = e.dplayPeer->SetPeerInfo(account ? account : "toto", 0);
    if (sessionFailed(r)) return r;

    sessionAppDesc_t desc;
    desc.applicationGuid = e.applicationGuid;
    // A negative limit becomes 0; converted directly, -1 would become 4294967295 players.
    desc.maxPlayers = uint32_t(e.maxPlayers < 0 ? 0 : e.maxPlayers);
    desc.sessionName = account ? account : "DEBUG";
    desc.flags = SESSION_FLAG_MIGRATE_HOST;
    if (e.privateGame) {
        desc.password = password;
        desc.flags |= SESSION_FLAG_REQUIRE_PASSWORD;
    }
    // Has to run before the rules are gathered, since weaponAvailability is copied into them
    // below.
    refreshWeaponAvailability(e);
    sessionRulesFields_t rules;
    rules.modeCode = sessionModeCode(e.modeCtf, e.modeDuel, e.modeSniper, e.modeTeam);
    rules.damageMode = e.damageMode;
    rules.weaponAvailability.assign(e.weaponAvailability, strnlen(e.weaponAvailability, sizeof e.weaponAvailability));
    rules.lanMode = e.lanMode;
    rules.thirdPersonAllowed = e.thirdPersonAllowed;
    rules.headshotOnly = e.headshotOnly;
    rules.autoBalance = e.autoBalance;
    const auto text = formatSessionRules(rules);
    // The rules travel as text inside the description; joinListedSession parses them again on the
    // joining side.
    desc.reservedData.assign(text.begin(), text.end());

    r = e.dplayPeer->Host(desc, addressOr(e.deviceAddress), SESSION_OKTOQUERYFORADDRESSING);
    if (sessionFailed(r)) {
        char line[64];
        std::snprintf(line, sizeof line, "hr=0x%08" PRIX32, uint32_t(r));
        messageBox("Impossible de creer la partie ... ", line, MB_OK);
        return r;
    }
    e.screenState = 51;
    return SESSION_OK;
}

// Starts an asynchronous connect. 0 means started, 1 that the entry has no host address, and other
// values are session errors; the outcome arrives later in onConnectComplete, which waits for
// sessionLock and so runs after this call has stored connectHandle.
int connectSession(Engine& e, sessionEntry_t* entry, const std::string& password) {
    if (!e.dplayPeer) return SESSION_E_NOT_INITIALIZED;
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    {
        // The order is sessionLock first, then playersLock; code that needs both should keep it,
        // or two threads can block each other.
        std::lock_guard<criticalSection_t> players(e.playersLock);
        e.localDpnid = 0;
        e.hostDpnid = 0;
    }
    e.isHost = false;
    if (!entry || !entry->hostAddress) return 1;
    e.connecting = true;
    const char* account = accountName(e);
    sessionResult_t r = e.dplayPeer->SetPeerInfo(account ? account : "110", 0);
    if (sessionFailed(r)) return r;
    e.connectEvent.reset();
    // The password goes into the list entry's own description, which Connect reads; an empty one
    // leaves the description unchanged.
    if (!password.empty()) entry->desc.password = password;
    r = e.dplayPeer->Connect(entry->desc, *entry->hostAddress, entry->deviceAddress ? *entry->deviceAddress
                                                                                      : addressOr(e.deviceAddress),
                             nullptr, 0, nullptr, &e.connectHandle, SESSION_OKTOQUERYFORADDRESSING);
    return sessionFailed(r) ? r : 0;
}

// Turns this player into the host after a migration. The web registration is made outside LAN mode
// and with an account name; the caller must not hold playersLock, because that step can wait.
void onHostMigrate(Engine& e) {
    if (!e.lanMode && accountName(e)) registerHostedGame(e);
    e.isHost = true;
    e.screenState = 51;
    whiteLine(e, "Tu es devenu le serveur");
}
