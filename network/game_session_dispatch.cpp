// game_session_dispatch.cpp - the session's message handler: players entering and leaving, host
// migration, and the game messages passed to their receivers once decoded and checked.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/damage.h"
#include "core/engine.h"
#include "core/game_events.h"
#include "network/game_messages.h"
#include "network/game_session.h"
#include "network/player_join.h"
#include "network/receivers.h"
#include "network/session_records.h"
#include "platform/clock.h"
#include "platform/session/session_peer.h"

namespace {

// The player's name and flags from the session layer; false when it cannot say.
bool readPeerInfo(Engine& e, sessionPlayerId_t id, std::string& name, uint32_t& flags) {
    if (!e.dplayPeer) return false;
    uint32_t size = 0;
    // Asked without a buffer, the peer reports SESSION_E_BUFFER_TOO_SMALL and puts the needed byte
    // count in size; another answer, or a count below the fixed part of the record, ends the read.
    sessionResult_t r = e.dplayPeer->GetPeerInfo(id, nullptr, &size, 0);
    if (r != SESSION_E_BUFFER_TOO_SMALL || size < sizeof(sessionPlayerInfo_t)) return false;
    // Whole 64-bit words give the record its alignment, and the division rounds up so that size
    // bytes fit: 41 gives (41 + 7) / 8 = 6 words, 48 bytes.
    std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    auto* info = reinterpret_cast<sessionPlayerInfo_t*>(buffer.data());
    r = e.dplayPeer->GetPeerInfo(id, info, &size, 0);
    if (sessionFailed(r) || !info->name) return false;
    name.assign(info->name, info->nameLength);
    flags = info->playerFlags;
    return true;
}

// The players icon of the head-up display wobbles again whenever a player enters or leaves.
void restartPlayersPulse(Engine& e) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    if (e.hud) e.hud->playersPulse = 0;
}

// Makes the context that comes back with the player's later messages, then registers the player
// under playersLock. When the peer cannot describe the player, the context holds the id alone and
// the player is neither registered nor counted.
void onCreatePlayerMessage(Engine& e, sessionMsgCreatePlayer_t& m) {
    auto* context = new (std::nothrow) playerContext_t;
    if (context) context->dpnid = m.playerId;
    std::string name;
    uint32_t flags = 0;
    if (readPeerInfo(e, m.playerId, name, flags)) {
        if (context) *context = makePlayerContext(m.playerId, name.data(), name.size());
        std::lock_guard<criticalSection_t> hold(e.playersLock);
        // hostSession and connectSession zero both ids; these flags fill them in again, and one
        // player can carry both.
        if (flags & SESSION_PLAYER_LOCAL) e.localDpnid = m.playerId;
        if (flags & SESSION_PLAYER_HOST) e.hostDpnid = m.playerId;
        // Without memory for a context the player is still registered, under an empty name, but
        // onReceiveMessage drops what it sends.
        const char* cut = context ? context->name : "";
        if (onCreatePlayer(e, cut, m.playerId)) interlockedIncrement(e.playerCount);
    }
    m.playerContext = context;
    restartPlayersPulse(e);
}

// Takes the player out of the game and gives up one reference to its context. onDestroyPlayer
// needs the name held there, so the context is released last.
void onDestroyPlayerMessage(Engine& e, sessionMsgDestroyPlayer_t& m) {
    auto* context = static_cast<playerContext_t*>(m.playerContext);
    if (const uint32_t left = e.refusedMessages.forget(m.playerId))
        std::cerr << "game messages from " << m.playerId << ": " << left << " more dropped" << std::endl;
    // Held to the end of the function. restartPlayersPulse locks playersLock again on this thread,
    // so criticalSection_t has to allow re-entry.
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    if (onDestroyPlayer(e, context ? context->name : "", m.playerId)) interlockedDecrement(e.playerCount);
    restartPlayersPulse(e);
    if (!context) return;
    bool last = false;
    if (playerContextLock) {
        // The decrement and the test are one step under the lock, so two holders cannot both find
        // themselves last: from 2 the context stays, from 1 it reaches 0 and is deleted below.
        std::lock_guard<criticalSection_t> count(*playerContextLock);
        last = --context->refCount <= 0;
    } else {
        last = --context->refCount <= 0;
    }
    if (last) delete context;
    m.playerContext = nullptr;
}

// Passes a decoded record to its receiver; kick and flag sync only from the host.
void dispatchRecord(Engine& e, const netMessage_t& message, sessionPlayerId_t sender, const char* senderName) {
    // The lambda is compiled once per record type, and if constexpr keeps the matching call. A
    // type without a branch still compiles and is silently ignored, so a new record type needs its
    // own line here.
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, netChat_t>) onNetChat(e, r.text, sender, senderName);
            else if constexpr (std::is_same_v<T, netPlayerState_t>) onNetPlayerState(e, r, sender);
            else if constexpr (std::is_same_v<T, netImpact_t>) onNetImpact(e, sender, r);
            else if constexpr (std::is_same_v<T, netDamage_t>) onNetDamage(e, sender, r);
            else if constexpr (std::is_same_v<T, netDeath_t>) onNetDeath(e, sender, r);
            else if constexpr (std::is_same_v<T, netProjectile_t>) onNetProjectile(e, r, sender);
            else if constexpr (std::is_same_v<T, netGameEvent_t>) onNetGameEvent(e, sender, r);
            else if constexpr (std::is_same_v<T, netFlagSync_t>) { if (sender == e.hostDpnid) onNetFlagSync(e, r); }
            else if constexpr (std::is_same_v<T, netKick_t>) { if (sender == e.hostDpnid) onNetKick(e, r); }
            else if constexpr (std::is_same_v<T, netScore_t>) onNetScore(e, sender, r);
            else if constexpr (std::is_same_v<T, netRadio_t>) onNetRadio(e, sender, r);
        },
        message);
}

void onReceiveMessage(Engine& e, const sessionMsgReceive_t& m) {
    const auto* context = static_cast<const playerContext_t*>(m.playerContext);
    // Only a player of the session, on its own connection, is heard.
    if (!context || context->dpnid != m.senderId || !m.data) return;
    netMessage_t message;
    const netRefusal_t refusal = decodeAnyNetMessage(m.data, m.size, message);
    if (refusal != NET_ACCEPTED) {
        uint32_t count = 0;
        // note records the refusal and says whether a line is due now, which keeps a run of bad
        // messages from filling the log. What is still unreported when the player leaves is
        // printed by onDestroyPlayerMessage.
        if (e.refusedMessages.note(m.senderId, nowMs(), count)) {
            std::cerr << "game message from " << m.senderId << " dropped: " << netRefusalText(refusal);
            if (count > 1) std::cerr << " (" << count << " dropped since the last line)";
            std::cerr << std::endl;
        }
        return;
    }
    dispatchRecord(e, message, m.senderId, context->name);
}

}  // namespace

// Handles player, host and game messages here, then gives the same message to onSystemMessage and
// returns its result. Without an engine or a message it does nothing and answers SESSION_OK.
sessionResult_t handleDplayMessage(void* userContext, uint32_t msgId, void* msg) {
    Engine* e = userContext ? static_cast<Engine*>(userContext) : engine;
    if (!e || !msg) return SESSION_OK;
    switch (msgId) {
    case SESSION_MSG_CREATE_PLAYER: onCreatePlayerMessage(*e, *static_cast<sessionMsgCreatePlayer_t*>(msg)); break;
    case SESSION_MSG_DESTROY_PLAYER: onDestroyPlayerMessage(*e, *static_cast<sessionMsgDestroyPlayer_t*>(msg)); break;
    case SESSION_MSG_HOST_MIGRATE: {
        const auto& m = *static_cast<const sessionMsgHostMigrate_t*>(msg);
        bool becameHost = false;
        {
            std::lock_guard<criticalSection_t> hold(e->playersLock);
            e->hostDpnid = m.newHostId;
            // Compared while the lock still guards both ids; the answer is kept for use after the
            // release.
            becameHost = m.newHostId == e->localDpnid;
        }
        // Without the lock: registering the game again waits on the web service.
        if (becameHost) onHostMigrate(*e);
        break;
    }
    case SESSION_MSG_RECEIVE: onReceiveMessage(*e, *static_cast<const sessionMsgReceive_t*>(msg)); break;
    default: break;
    }
    return onSystemMessage(*e, msgId, msg);
}
