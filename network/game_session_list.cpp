// game_session_list.cpp - the sessions found by enumeration, their expiry, and joining one of them.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/engine.h"
#include "graphics/chat_box.h"
#include "network/game_session.h"
#include "network/session_records.h"
#include "platform/clock.h"

namespace {

// The list is a ring closed by a sentinel inside Engine. Linking the sentinel to itself on first
// use makes an empty list a ring of one, so the loops need no null test.
sessionEntry_t* head(Engine& e) {
    if (!e.sessionSentinel.next) e.sessionSentinel.next = &e.sessionSentinel;
    return &e.sessionSentinel;
}

// Looks for the same instance first, even an expired one, so that a session does not get two rows.
// Next it reuses an invalid entry, and allocates last; null means no memory. The caller holds
// sessionLock.
sessionEntry_t* findOrMakeEntry(Engine& e, const sessionGuid_t& instance) {
    sessionEntry_t* sentinel = head(e);
    for (sessionEntry_t* n = sentinel->next; n != sentinel; n = n->next)
        if (n->desc.instanceGuid == instance) return n;
    e.sessionListChanged = true;
    for (sessionEntry_t* n = sentinel->next; n != sentinel; n = n->next)
        if (!n->valid) return n;
    auto* made = new (std::nothrow) sessionEntry_t;
    if (!made) return nullptr;
    made->next = sentinel->next;
    sentinel->next = made;
    return made;
}

void whiteLine(Engine& e, const char* text) {
    if (e.mainChatBox) e.mainChatBox->addLine(text, CCHAT_WHITE);
}

}  // namespace

void onEnumHostsResponse(Engine& e, const sessionMsgEnumHostsResponse_t& response) {
    if (!response.appDesc) return;
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    sessionEntry_t* node = findOrMakeEntry(e, response.appDesc->instanceGuid);
    if (!node) return;  // no memory: the response is dropped
    // Each entry keeps its own private flag (in its description); the list's poll reads it.
    const bool privateSession = (response.appDesc->flags & SESSION_FLAG_REQUIRE_PASSWORD) != 0;
    const bool wasValid = node->valid;
    // Invalid while it is being refilled: if an address cannot be duplicated, the early return
    // leaves an entry that the list's readers skip.
    node->valid = false;
    node->hostAddress = response.senderAddress ? response.senderAddress->Duplicate() : nullptr;
    node->deviceAddress = response.deviceAddress ? response.deviceAddress->Duplicate() : nullptr;
    if (!node->hostAddress || !node->deviceAddress) return;
    node->desc = *response.appDesc;
    node->lastSeenMs = mediaTime();
    // A copy, because formatSessionEntryText overwrites displayText and the old text is compared
    // afterwards.
    const std::string before = node->displayText;
    std::string name = response.appDesc->sessionName.substr(0, sizeof node->displayText - 1);
    formatSessionEntryText(*node, name, response.appDesc->currentPlayers, response.appDesc->maxPlayers,
                           response.roundTripMs, privateSession);
    // An answer that changes nothing visible does not raise the flag; a new or revived entry, or
    // another text such as a changed player count, does.
    if (!wasValid || before != node->displayText) e.sessionListChanged = true;
    node->valid = true;
}

// nowMs has to come from the same clock as lastSeenMs, mediaTime. With an expiry of 3000, a
// session seen at 10000 is still listed at 13000 and dropped at 13001. Entries are marked, not
// deleted, so pointers to them survive and findOrMakeEntry can reuse them.
void expireSessions(Engine& e, uint32_t nowMs) {
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    sessionEntry_t* sentinel = head(e);
    for (sessionEntry_t* n = sentinel->next; n != sentinel; n = n->next)
        if (n->valid && nowMs - n->lastSeenMs > e.sessionListExpiry) {
            n->valid = false;
            e.sessionListChanged = true;
        }
}

void freeSessionList(Engine& e) {
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    sessionEntry_t* sentinel = head(e);
    for (sessionEntry_t* n = sentinel->next; n != sentinel;) {
        // Read before the delete, since n can no longer be followed afterwards.
        sessionEntry_t* next = n->next;
        delete n;
        n = next;
    }
    sentinel->next = sentinel;
}

// The lock ends with this call, but freeSessionList may delete the entry later; a caller that goes
// on using the pointer should hold sessionLock around both.
sessionEntry_t* firstValidSession(Engine& e) {
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    sessionEntry_t* sentinel = head(e);
    for (sessionEntry_t* n = sentinel->next; n != sentinel; n = n->next)
        if (n->valid) return n;
    return nullptr;
}

// Takes over the host's rules, then connects. Unreadable rules or a LAN mode unlike ours refuse
// the join before a setting is touched. On success the screen stays at 62 until onConnectComplete,
// which needs the same lock, moves it on.
bool joinListedSession(Engine& e, sessionEntry_t& entry, const std::string& password) {
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    e.screenState = 62;
    sessionRulesFields_t rules;
    const auto& data = entry.desc.reservedData;
    const bool read = parseSessionRules(data.data(), data.size(), rules);
    if (!read || rules.lanMode != e.lanMode) {
        whiteLine(e, "Interdit");
        e.screenState = e.lanMode ? 990 : 2;
        return false;
    }
    e.damageMode = rules.damageMode;
    std::snprintf(e.weaponAvailability, sizeof e.weaponAvailability, "%s", rules.weaponAvailability.c_str());
    e.thirdPersonAllowed = rules.thirdPersonAllowed;
    e.headshotOnly = rules.headshotOnly;
    e.autoBalance = rules.autoBalance;
    // The rules are set before the connect starts: its completion creates the local record on the
    // session's thread, whose weapon choice reads the mode.
    const std::string& code = rules.modeCode;
    // At most one mode can be true; a code matching none of the four clears them all, including a
    // mode left from an earlier game.
    e.modeCtf = code == "CTF";
    e.modeDuel = code == "DUEL";
    e.modeSniper = code == "SNI";
    e.modeTeam = code == "EQU";
    if (connectSession(e, &entry, password) != 0) {
        // connectSession may have set connecting before it failed.
        e.connecting = false;
        e.screenState = e.lanMode ? 990 : 2;
        return false;
    }
    if (e.modeCtf) whiteLine(e, "Mode capture du drapeau");
    if (e.modeDuel) {
        e.joinedDuel = true;
        whiteLine(e, "Mode duel");
    }
    if (e.modeSniper) whiteLine(e, "Mode sniper ");
    // \xe9 is a single byte, the Latin-1 e acute; the escape ends there because q is not a hex
    // digit.
    if (e.modeTeam) whiteLine(e, "Mode \xe9quipe ");
    if (e.damageMode == DAMAGE_FRIENDLY) whiteLine(e, "Tirs Friendly");
    if (e.damageMode == DAMAGE_SELF) whiteLine(e, "Self fire");
    e.localFrags = 0;
    return true;
}
