// game_events.cpp - the game-event and flag-sync receivers: flags taken and scored, the host's
// answer to a sync request, duel wins, and a late joiner adopting the host's carriers and scores.
// Both run on the session's dispatch thread, under playersLock.
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/flag.h"
#include "core/game_events.h"
#include "core/player_lookup.h"
#include "core/teams.h"
#include "graphics/chat_box.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"

namespace {
constexpr int SOUND_ROUND_WON = 36;

// The index of the ready player with that id, or -1 (under playersLock).
int readyIndex(const Engine& e, uint32_t id) {
    const int i = indexOfPlayer(e, id);
    return i >= 0 && e.players[size_t(i)]->ready ? i : -1;
}

// index: the sender's place in the array.
void onFlagEvent(Engine& e, int index, int code) {
    Aplayer& p = *e.players[size_t(index)];
    if (code == GAMEEVENT_FLAG_TAKEN) {
        const bool terro = p.team == TEAM_TERRO;
        AFlag& f = e.flags[terro ? FLAG_GIGN : FLAG_TERRO];
        f.carrier = int32_t(p.dpnid);
        playGameEventSound(f.takeSound);
        e.announce(terro ? "a capture le flag des GIGN" : "a capture le flag des TERRO", index);
    } else if (code == GAMEEVENT_FLAG_SCORED) {
        ++p.captures;
        e.announce(p.team == TEAM_TERRO ? "MARQUE pour les TERRO" : "MARQUE pour les GIGN", index);
        playGameEventSound(e.flags[FLAG_GIGN].scoreSound);
        if (p.team == TEAM_TERRO) ++e.scoreTerro;
        else ++e.scoreGign;
        e.roundPhase = 0;
        e.startNewRound();
    }
}

void onDuelEvent(Engine& e, int code) {
    if (code == GAMEEVENT_GIGN_WINS || code == GAMEEVENT_TERRO_WINS) {
        const bool gign = code == GAMEEVENT_GIGN_WINS;
        if (e.mainChatBox) e.mainChatBox->addLine(gign ? "GIGN gagne la partie" : "TERRO gagne la partie", CCHAT_WHITE);
        if (gign) ++e.scoreGign;
        else ++e.scoreTerro;
        playGameEventSound(e.sounds[SOUND_ROUND_WON]);
        // The frame's round countdown, seeing phase 0, starts the countdown's clock and shows the
        // information line: this thread touches none of the frame's own round values.
        e.roundPhase = 0;
    }
    e.respawnPlayer(e.localIndex);
    if (Aplayer* me = e.localPlayer()) me->velocity = vec3_t();
    e.clearEffects();
}

// The carrier a sync names, as this game can hold it: a player not in the game carries nothing.
int32_t carrierInGame(const Engine& e, int32_t id) { return id == 0 || readyIndex(e, uint32_t(id)) >= 0 ? id : 0; }

void adoptCarrier(Engine& e, AFlag& f, int32_t named, const char* announcement) {
    const int32_t id = carrierInGame(e, named);
    if (id == f.carrier) return;
    f.carrier = id;
    playGameEventSound(f.takeSound);
    if (id != 0) e.announce(announcement, readyIndex(e, uint32_t(id)));
}
}  // namespace

void onNetGameEvent(Engine& e, uint32_t sender, const netGameEvent_t& record) {
    const int code = record.code;
    if (code < GAMEEVENT_FLAG_TAKEN || code > GAMEEVENT_GIGN_WINS) return;
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int index = readyIndex(e, sender);
    if (index < 0) return;
    if (code == GAMEEVENT_SYNC_REQUEST) {
        if (e.isHost && e.netSender) {
            const netFlagSync_t state{e.flags[FLAG_GIGN].carrier, e.flags[FLAG_TERRO].carrier, e.scoreGign,
                                      e.scoreTerro};
            sendNetFlagSync(*e.netSender, e.playerCount.load(), true, state);
        }
        return;
    }
    if (e.modeCtf) {
        onFlagEvent(e, index, code);
    } else if (e.modeDuel) {
        // Only the host settles a round.
        if (sender == e.hostDpnid) onDuelEvent(e, code);
    }
}

void onNetFlagSync(Engine& e, const netFlagSync_t& record) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    adoptCarrier(e, e.flags[FLAG_TERRO], record.terroCarrier, "a capture le flag des TERRO");
    adoptCarrier(e, e.flags[FLAG_GIGN], record.gignCarrier, "a capture le flag des COUNTER");
    e.scoreGign = record.scoreGign;
    e.scoreTerro = record.scoreTerro;
}
