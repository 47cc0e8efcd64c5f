// receivers.cpp - the chat, player-state, impact and projectile receivers.
#include "network/receivers.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/effects.h"
#include "core/player_lookup.h"
#include "graphics/chat_box.h"

namespace {
// Applies other players' chat, state, impact and projectile messages to the engine, holding
// playersLock while the sender's id is matched to a player record. State and impact records are
// checked against the newest tick already queued for that player and then appended to its queues
// in e.remoteQueues, so they are kept for later use and not played out here. Chat and projectile
// messages act at once, through the chat box, the sounds and the projectile system.
constexpr std::string_view TEAM_LINE_PREFIX = "(equipe)";
}

void onNetChat(Engine& e, std::string_view text, uint32_t sender, const char* senderName) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int n = playerLimit(e);
    int senderIndex = e.localIndex;  // the local player's own line comes back by loopback
    // The local record is passed over, so an id that matches no other record leaves the line as
    // the local player's.
    for (int i = 0; i < n; ++i)
        if (i != e.localIndex && e.players[size_t(i)]->dpnid == sender) senderIndex = i;
    const Aplayer* me = e.localPlayer();
    // The index is tested against both ends because localIndex may not name a record within the
    // limit.
    const Aplayer* from = senderIndex >= 0 && senderIndex < n ? e.players[size_t(senderIndex)] : nullptr;
    // Without both records the line is coloured as a team-mate's.
    const bool sameTeam = !me || !from || from->team == me->team;
    // substr stops at the end of the text, so a message shorter than the prefix just compares
    // unequal. With the prefix, "(equipe)go" is shown as "go".
    const bool teamLine = text.substr(0, TEAM_LINE_PREFIX.size()) == TEAM_LINE_PREFIX;
    if (teamLine) text.remove_prefix(TEAM_LINE_PREFIX.size());
    std::string line = std::string(senderName ? senderName : "") + ": " + std::string(text);
    // The name and the ": " count toward the cap, so a long name leaves less room for the text.
    if (line.size() > CHAT_MAX_TEXT) line.resize(CHAT_MAX_TEXT);
    if (!e.mainChatBox) return;
    // An open line is shown to both teams, coloured by side. A team line is filtered here, on the
    // receiving side: the other team's is dropped without a trace.
    if (!teamLine)
        e.mainChatBox->addLine(line.c_str(), sameTeam ? CCHAT_GREEN : CCHAT_RED);
    else if (sameTeam)
        e.mainChatBox->addLine(line.c_str(), CCHAT_BLUE);
}

namespace {
playerSnapshot_t snapshotOf(const netPlayerState_t& r) {
    playerSnapshot_t s;
    s.tick = r.tick;
    s.position[0] = r.position.x;
    s.position[1] = r.position.y;
    s.position[2] = r.position.z;
    s.angles[0] = 0;
    s.angles[1] = decodeAngleByte(r.yaw);
    s.angles[2] = decodeAngleByte(r.roll);
    s.headPitch = decodeHeadPitch(r.headPitch);
    s.frameA = r.frameA;
    s.sequenceA = r.sequenceA;
    s.frameB = r.frameB;
    s.sequenceB = r.sequenceB;
    s.crouching = (r.flags & NET_STATE_CROUCHING) != 0;
    s.airborne = (r.flags & NET_STATE_AIRBORNE) != 0;
    s.stateBit3 = (r.flags & NET_STATE_BIT3) != 0;
    s.running = (r.flags & NET_STATE_RUNNING) != 0;
    // The record carries an alive bit, so the sense is turned round: flags of 0 read as dead, and
    // as moveDirection -1 below.
    s.dead = (r.flags & NET_STATE_ALIVE) == 0;
    s.moveDirection = (r.flags & NET_STATE_FORWARD) ? 1 : -1;
    return s;
}
}  // namespace

void onNetPlayerState(Engine& e, const netPlayerState_t& record, uint32_t sender) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i) {
        Aplayer* p = e.players[size_t(i)];
        // Fetched before the sender test so that, in menu mode, any state message cuts every
        // player's queue down to its newest snapshot, not just the sender's.
        auto& snapshots = e.remoteQueues[p].snapshots;
        if (e.menuMode)
            while (snapshots.size() > 1) snapshots.pop_front();
        if (!p->ready || p->dpnid != sender) continue;
        // Stays unset while the queue is empty, so a player's first record has no earlier tick to
        // be compared with.
        std::optional<uint32_t> newest;
        if (!snapshots.empty()) newest = snapshots.back().tick;
        // The outfit's model poses the snapshot: its sequences bound the record's. Without them (the
        // model did not load) the snapshot takes sequence 0 and the rest of the record still counts.
        const int sequences = e.outfitModels[record.outfit].sequenceCount();
        const netRefusal_t refusal = validatePlayerState(record, sequences, newest);
        if (refusal != NET_ACCEPTED) return;  // stale or out of range: dropped, nothing changed
        p->inVehicle = false;
        playerSnapshot_t s = snapshotOf(record);
        if (sequences == 0) s.sequenceA = s.sequenceB = 0;
        // Smoke is for the passage from alive to dead, so a record already marked dead gives none.
        if (s.dead && !p->dead) emitPlayerSmoke(*p);
        p->team = (record.flags & NET_STATE_TERRO) ? 1 : 0;
        // Weapon and outfit are only noted as pending; the models in use are not changed here.
        p->pendingWeapon = record.weapon;
        p->pendingOutfit = record.outfit;
        p->deaths = record.deaths;
        p->stateReceived = true;
        // New snapshots join at the back and the trimming below takes from the front, so a full
        // queue loses its oldest entry and keeps this one.
        snapshots.push_back(s);
        while (snapshots.size() > SNAPSHOT_QUEUE_MAX) snapshots.pop_front();
    }
}

void onNetImpact(Engine& e, uint32_t sender, const netImpact_t& record) {
    // Tested before the lock is taken, so a miss never waits for it.
    if (record.point.x == 0.0f) return;  // the shot hit nothing
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i) {
        Aplayer* p = e.players[size_t(i)];
        if (i == e.localIndex || p->dpnid != sender) continue;
        auto& events = e.remoteQueues[p].shotEvents;
        std::optional<uint32_t> newest;
        if (!events.empty()) newest = events.back().tick;
        // A refused record leaves the queue as it was, so the newest accepted tick remains the one
        // to beat.
        if (validateImpact(record, newest) != NET_ACCEPTED) continue;
        events.push_back(record);
        while (events.size() > SHOT_EVENT_QUEUE_MAX) events.pop_front();
    }
}

int projectileSystemType(int32_t recordKind) {
    switch (recordKind) {
    case 1: return 0;  // grenade
    case 2: return 1;  // missile
    case 3: return 2;  // smoke grenade
    default: return 3; // laser mine
    }
}

void onNetProjectile(Engine& e, const netProjectile_t& record, uint32_t sender) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int index = indexOfPlayer(e, sender);
    if (index >= 0 && index != e.localIndex) {
        Aplayer& p = *e.players[size_t(index)];
        if (p.isLocal)
            playSoundRelative(p.fireSound);
        else
            playSoundAt(p.fireSound, p.position);
    }
    // Outside the test above: an unknown sender's projectile is still added, since only the firing
    // sound needs a record.
    addRemoteProjectile(projectileSystemType(record.kind), record.start, record.direction, sender);
}
