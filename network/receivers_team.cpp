// receivers_team.cpp - the kick, score and radio receivers.
#include <cstdio>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/player_lookup.h"
#include "graphics/chat_box.h"
#include "network/receivers.h"

namespace {
// Handles kick, score and radio messages, matching the id they carry to a player record under
// playersLock. A kick is announced and may make this player leave, a score overwrites a remote
// player's frags, and a radio call plays a sound for team-mates only.
constexpr int OUTFIT_NEVER_KICKED = 23;
}

void onNetKick(Engine& e, const netKick_t& record) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const uint32_t kicked = uint32_t(record.kickedId);
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i) {
        const Aplayer* p = e.players[size_t(i)];
        if (p->dpnid != kicked || !e.mainChatBox) continue;
        char line[256];
        std::snprintf(line, sizeof line, "%s s'est fait virer de la partie", p->name);
        e.mainChatBox->addLine(line, CCHAT_WHITE);
    }
    const Aplayer* me = e.localPlayer();
    // Only the machine whose own id was kicked reacts, and operator mode or the exempt outfit
    // keeps it in the game. The announcement above is made in either case.
    if (kicked == e.localDpnid && !e.operatorMode && !(me && me->outfit == OUTFIT_NEVER_KICKED)) {
        e.menuMode = true;
        e.leaveRequested = true;
    }
}

void onNetScore(Engine& e, uint32_t sender, const netScore_t& record) {
    // Read without the lock, so an empty session returns without waiting for it.
    if (e.playerCount.load() <= 0) return;
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i) {
        Aplayer* p = e.players[size_t(i)];
        if (i != e.localIndex && p->dpnid == sender) p->frags = record.frags;
    }
}

void onNetRadio(Engine& e, uint32_t sender, const netRadio_t& record) {
    if (e.playerCount.load() <= 0) return;
    // Valid slots run from 0 to NET_SOUND_SLOT_COUNT - 1; the number comes from the network and is
    // used as a slot below.
    if (record.soundSlot < 0 || record.soundSlot >= NET_SOUND_SLOT_COUNT) return;
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const Aplayer* me = e.localPlayer();
    const int index = indexOfPlayer(e, sender);
    // The last test drops the local player's own call.
    if (!me || index < 0 || index == e.localIndex) return;
    const Aplayer& from = *e.players[size_t(index)];
    if (from.team != me->team) return;
    playSoundSlot(record.soundSlot);
    if (e.mainChatBox) {
        char line[256];
        std::snprintf(line, sizeof line, "%s parle a son equipe", from.name);
        e.mainChatBox->addLine(line, CCHAT_WHITE);
    }
}
