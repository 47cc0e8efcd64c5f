// damage.cpp - the damage and death receivers: the local player's health, its death, frags and the kill feed.
#include "core/damage.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/effects.h"
#include "core/engine_flags.h"
#include "network/engine_web_service.h"
#include "core/hit_scan.h"
#include "core/player_lookup.h"
#include "core/random.h"
#include "graphics/chat_box.h"
#include "network/game_message_senders.h"

namespace {

// Unit vector of v, or zero when v has no length (two players at one point).
vec3_t unitOrZero(const vec3_t& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? v * (1.0f / len) : vec3_t();
}

// Advances a kill-sound counter (1, 2, 3, 0, ...) and gives its slot, 20 to 23.
int nextKillSound(int& counter) {
    counter = (counter + 1) % 4;
    return 20 + counter;
}

bool reportsToWebService(const Engine& e) { return !e.lanMode && !e.config.debug; }

void addLine(Cchat* box, const char* text, int colour) {
    if (box) box->addLine(text, colour);
}

// What the three local deaths share: the respawn delay, dead, the camera's target, then the flag or
// the round. The delay comes first, so that whoever sees the player dead sees its wait too.
void startLocalDeath(Engine& e, Aplayer& me, float respawnDelay) {
    e.respawnDelay = respawnDelay;
    me.dead = true;
    e.localRespawnPending = false;  // a respawn asked for before this death is not carried out
    e.followDpnid = e.pickFollowTarget();
    if (e.modeCtf)
        returnCarriedFlagHome(e.localDpnid);
    else if (e.modeDuel)
        e.roundPhase = -2;
}

}  // namespace

float damageIndicatorAngle(const vec3_t& victim, const vec3_t& source) {
    const vec3_t flat = unitOrZero(vec3_t(source.x - victim.x, source.y - victim.y, 0));
    if (flat.x == 0 && flat.y == 0) return 0;
    const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, flat.x)));
    return flat.y < 0 ? -angle : angle;
}

void onNetDamage(Engine& e, uint32_t sender, const netDamage_t& record) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i) {
        Aplayer* p = e.players[size_t(i)];
        if (!p || !p->ready || p->deaths != int(record.victimDeaths) || p->dpnid != uint32_t(record.victimId))
            continue;
        emitPlayerBlood(*p);
        playSoundSlotAt(54 + int((gameRand() & 0x7FFF) / 32767), p->position);
        if (i != e.localIndex || e.operatorMode || (e.modeCtf && e.roundPhase == 1)) continue;

        const bool headshot = record.damage == HEADSHOT_DAMAGE;
        const int damage = e.headshotOnly && !headshot ? 0 : int(record.damage);
        p->health = p->health - damage < 0 ? 0 : p->health - damage;

        const int shooterIndex = indexOfPlayer(e, sender);
        const Aplayer* shooter = shooterIndex >= 0 ? e.players[size_t(shooterIndex)] : nullptr;
        // Unit, shooter to victim; zero without a shooter or when both stand at one point, which
        // gives no push.
        vec3_t fromShooter;
        if (shooter) {
            e.addDamageIndicator(damageIndicatorAngle(p->position, shooter->position));  // shown for 10 seconds
            fromShooter = unitOrZero(p->position - shooter->position);
        }
        const bool hasDirection = fromShooter.x != 0 || fromShooter.y != 0 || fromShooter.z != 0;
        const bool derivePush = record.knockback.x == 0 && record.knockback.y == 0;
        if (p->health > 0) {
            if (derivePush) p->knockback += fromShooter * 40.0f;
            if (!p->dead && damage > 10) playSoundSlotAt(29, p->position);
            continue;
        }
        vec3_t push;
        if (derivePush) {
            if (hasDirection) push = vec3_t(2 * fromShooter.x, 2 * fromShooter.y, 1);
            if (headshot && !p->dead) playSoundSlotAt(16, p->position);
        }
        if (!p->dead) {
            e.sendDeath(sender, float(record.damage));
            e.onLocalPlayerKilled();
            if (reportsToWebService(e))
                startKillReport(e, record.shooterAccountId, record.shooterParticipation, headshot);
        }
        p->velocity = push;
    }
}

void onNetDeath(Engine& e, uint32_t sender, const netDeath_t& record) {
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    const bool headshot = record.damage == float(HEADSHOT_DAMAGE);
    Aplayer* me = e.localPlayer();
    if (me && uint32_t(record.killerId) == me->dpnid) {
        if (headshot) playSoundSlotAt(16, me->position);
        if (sender != me->dpnid) {
            const bool teamKill = e.damageMode == DAMAGE_NORMAL && (e.modeDuel || e.modeCtf || e.modeSniper) && teamHit;
            const int delta = teamKill ? -1 : 1;
            addAccountScore(e, delta);
            e.localFrags += delta;
            if (teamKill) addLine(e.mainChatBox, "C'est pas bien de tuer ses coll\xe8gues !", CCHAT_PINK);
            me->frags = e.localFrags;
            if (e.netSender) sendNetScore(*e.netSender, e.playerCount.load(), e.localFrags);
            if (reportsToWebService(e)) startGradeThread(e);
        }
        playSoundSlotAt(nextKillSound(e.deathSoundCounter), me->position);
    }
    const char* suffix = headshot ? "(headshot)" : "";
    const int victimIndex = indexOfPlayer(e, sender);
    if (victimIndex < 0) return;
    Aplayer& victim = *e.players[size_t(victimIndex)];
    const int killerIndex = indexOfPlayer(e, uint32_t(record.killerId));
    // The victim is dead before the camera chooses again, so that it never chooses the victim.
    victim.dead = true;
    e.remoteQueues[&victim].keepDead = true;
    char line[256];
    if (killerIndex < 0 || uint32_t(record.killerId) == sender) {
        std::snprintf(line, sizeof line, "%s est mort", victim.name);
        addLine(e.feedChatBox, line, CCHAT_GREEN);
    } else {
        const Aplayer& killer = *e.players[size_t(killerIndex)];
        std::snprintf(line, sizeof line, "%s a tu\xe9 %s %s", killer.name, victim.name, suffix);
        addLine(e.feedChatBox, line, killer.team);
        if (e.followDpnid == sender) e.followDpnid = e.pickFollowTarget();
    }
    if (e.modeCtf) returnCarriedFlagHome(sender);
}

// The three local deaths run with playersLock held by their caller.
// The velocity is the caller's death push (an explosion sets it before, the damage receiver after).
void Engine::onLocalPlayerKilled() {
    Aplayer* me = localPlayer();
    if (!me) return;
    startLocalDeath(*this, *me, modeCtf ? 5.0f : 1.0f);
    playSoundSlotAt(nextKillSound(killedSoundCounter), me->position);
}

void Engine::killLocalPlayerForTeamChange() {
    Aplayer* me = localPlayer();
    if (!me) return;
    me->velocity = vec3_t();
    startLocalDeath(*this, *me, modeCtf ? 7.0f : 1.0f);
    playSoundSlotAt(nextKillSound(teamChangeSoundCounter), me->position);
}

void Engine::killLocalPlayer() {
    Aplayer* me = localPlayer();
    if (!me) return;
    me->velocity = vec3_t();
    startLocalDeath(*this, *me, 5.0f);
}

DPNID Engine::pickFollowTarget() {
    const int r = int(float(gameRand() & 0x7FFF) / 32767.0f * 2.0f);
    if (r == 1) return localDpnid;
    const Aplayer* me = localPlayer();
    const Aplayer* kept = nullptr;
    const int n = playerLimit(*this);
    for (int i = 0; i < n; ++i) {
        const Aplayer* p = players[size_t(i)];
        if (p && !p->dead && me && p->team == me->team) kept = p;
    }
    return kept ? kept->dpnid : localDpnid;
}
