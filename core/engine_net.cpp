// engine_net.cpp - the game messages of the local player's shots, sent through the Engine's sender.
#include "core/engine.h"
#include "core/player_seams.h"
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
