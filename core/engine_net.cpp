// engine_net.cpp - the game messages of the local player, its state and its shots, sent through the
// Engine's sender.
#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_trace.h"
#include "core/sound_loading.h"
#include "core/engine_flags.h"
#include "network/engine_web_service.h"
#include "core/random.h"
#include "network/game_message_senders.h"
#include "platform/clock.h"

namespace {
// What the impact and death senders do to the game besides sending.
class engineSenderHooks_t final : public gameSenderHooks_t {
public:
    void playSoundAt(int slot, const vec3_t& at) override { playSoundSlotAt(slot, at); }
    void returnFlagHome(int32_t dpnid) override { returnCarriedFlagHome(uint32_t(dpnid)); }
};
engineSenderHooks_t senderHooks;
}  // namespace

void Engine::sendDamage(uint32_t victim, const vec3_t& knockback, int damage, int victimDeaths) {
    if (netSender)
        sendNetDamage(*netSender, playerCount.load(), int32_t(victim), knockback, damage, victimDeaths,
                      participationId, localAccountId());
}

void Engine::sendImpact(const vec3_t& point, const vec3_t& direction, const vec3_t& origin, int hitFlag) {
    if (netSender)
        sendNetImpact(*netSender, senderHooks, playerCount.load(), gameRand(), point, direction, origin, hitFlag,
                      tickCount());
}

void Engine::sendProjectile(int kind, const vec3_t& start, const vec3_t& direction) {
    if (netSender) sendNetProjectile(*netSender, playerCount.load(), kind, start, direction);
}

void Engine::sendDeath(uint32_t killer, float damage) {
    if (netSender) sendNetDeath(*netSender, senderHooks, playerCount.load(), int32_t(localDpnid), int32_t(killer), damage);
}

namespace {
// The record's view of a player: what the state message carries.
netLocalPlayer_t stateOf(const Aplayer& p) {
    netLocalPlayer_t s;
    s.dead = p.dead;
    s.crouching = p.bodyModel.crouching;
    s.onGround = p.onGround;
    s.stateBit3 = p.stateBit3;
    s.running = p.running;
    s.moveDirection = p.moveDirection;
    s.team = p.team;
    s.headPitch = p.bodyModel.headPitch;
    for (int i = 0; i < 3; ++i) s.angles[i] = p.angles[i];
    s.position = p.position;
    s.frameA = p.bodyModel.frameA;
    s.frameB = p.bodyModel.frameB;
    s.sequenceA = p.bodyModel.sequenceA;
    s.sequenceB = p.bodyModel.sequenceB;
    s.deaths = p.deaths;
    s.weapon = p.weapon;
    s.outfit = p.outfit;
    return s;
}
}  // namespace

void Engine::sendPlayerState() {
    playersSection_t stateSection(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    // The player keeps the wrapped angles that the record carries.
    me->angles[1] = wrapAngle360(me->angles[1]);
    me->angles[2] = wrapAngle360(me->angles[2]);
    if (!netSender) return;
    netLocalPlayer_t state = stateOf(*me);
    sendNetPlayerState(*netSender, playerCount.load(), state, tickCount());
}
