// game_message_senders.h - the senders of the game messages, over a small sender interface.
//
// The senders read the game's state from their arguments (the player count, the local player's
// values, whether this peer hosts); the caller takes `playersLock` where the game needs it.
#pragma once

#include "core/math3d.h"
#include "network/game_messages.h"
#include "platform/session/session_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class sessionPeer_t;

// Where a record goes. `to` is a player id or SESSION_ID_ALL_PLAYERS; extraFlags are the
// SESSION_SEND_* flags other than SESSION_SEND_GUARANTEED; timeoutMs 0 is none.
class gameSender_t {
public:
    virtual ~gameSender_t() = default;
    virtual void sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool guaranteed, uint32_t extraFlags,
                        uint32_t timeoutMs) = 0;
};

// The session layer behind gameSender_t: asynchronous sends whose results are ignored.
class sessionGameSender_t : public gameSender_t {
public:
    explicit sessionGameSender_t(sessionPeer_t& peer) : peer(peer) {}
    void sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool guaranteed, uint32_t extraFlags,
                uint32_t timeoutMs) override;

private:
    sessionPeer_t& peer;
};

// What two senders do to the game besides sending.
class gameSenderHooks_t {
public:
    virtual ~gameSenderHooks_t() = default;
    virtual void playSoundAt(int slot, const vec3_t& at) = 0;
    virtual void returnFlagHome(int32_t dpnid) = 0;
};

// Send options of the kinds that may be lost: low priority, never looped back, 100 ms in the queue.
constexpr uint32_t NET_UNRELIABLE_FLAGS = SESSION_SEND_NOLOOPBACK | SESSION_SEND_PRIORITY_LOW | SESSION_SEND_NOCOMPLETE;
constexpr uint32_t NET_UNRELIABLE_TIMEOUT_MS = 100;

// The local player as the player-state record reads it.
struct netLocalPlayer_t {
    bool dead = true;
    bool crouching = false;   // the body model's
    bool onGround = true;
    bool stateBit3 = false;
    bool running = false;
    float moveDirection = 1;
    int team = 0;             // 0 GIGN, else TERRO
    double headPitch = 0;     // the body model's, degrees
    float angles[3] = {0, 0, 0};
    vec3_t position;
    float frameA = 0, frameB = 0;
    int sequenceA = 0, sequenceB = 0;
    int deaths = 0;
    int weapon = 0;
    int outfit = 0;
};

// Wraps player.angles[1] and [2] into [0, 360] in place, then builds the record.
netPlayerState_t buildNetPlayerState(netLocalPlayer_t& player, uint32_t tick);

// Each sender sends nothing unless its condition on playerCount (which counts the local player) holds.
void sendNetChat(gameSender_t& out, int playerCount, std::string_view text);
void sendNetPlayerState(gameSender_t& out, int playerCount, netLocalPlayer_t& player, uint32_t tick);
// Plays the wall-impact sound (slot 56 + trunc(3 x draw / 32767)) at the point first, alone or not.
void sendNetImpact(gameSender_t& out, gameSenderHooks_t& hooks, int playerCount, int randDraw, const vec3_t& point,
                   const vec3_t& direction, const vec3_t& origin, int32_t hitFlag, uint32_t tick);
void sendNetDamage(gameSender_t& out, int playerCount, int32_t victimId, const vec3_t& knockback, int damage,
                   int victimDeaths, int32_t participationId, int32_t accountId);
// Returns a flag the local player carries to its base first.
void sendNetDeath(gameSender_t& out, gameSenderHooks_t& hooks, int playerCount, int32_t localId, int32_t killerId,
                  float damage);
void sendNetProjectile(gameSender_t& out, int playerCount, int32_t kind, const vec3_t& start,
                       const vec3_t& direction);
void sendNetGameEvent(gameSender_t& out, int playerCount, int32_t code);
void sendNetFlagSync(gameSender_t& out, int playerCount, bool isHost, const netFlagSync_t& state);
void sendNetScore(gameSender_t& out, int playerCount, int32_t frags);
void sendNetRadio(gameSender_t& out, int playerCount, int32_t soundSlot);

// The kick command: a word of up to four non-blank characters, one more non-blank character
// (blanks before it skipped), then a decimal number n. Gives n - 1 when the word is "KILL" in any
// case and 1 <= n <= playerCount.
std::optional<int> parseKickCommand(std::string_view text, int playerCount);
// Sends the kick of the n-th player in join order when this peer hosts; playerIds in join order.
void runKickCommand(gameSender_t& out, std::string_view text, std::span<const int32_t> playerIds, bool isHost);
