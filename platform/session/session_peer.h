// session_peer.h - the peer-to-peer session object: host, find and join sessions, send to players.
#pragma once

#include "platform/session/session_address.h"
#include "platform/session/session_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Settings of the transport; defaults suit the game. Set them before Initialize.
struct sessionTuning_t {
    std::string broadcastAddress = "255.255.255.255";  // where an enumeration without a host name goes
    // A host's port, and the enumeration's, when the address has none; peers without a port take it
    // when it is free. 0: none (any free port).
    uint16_t defaultPort = 2302;
    uint32_t joinTimeoutMs = 10000;       // a whole Connect, links to every player included
    uint32_t leaveFlushMs = 2000;         // how long Close and TerminateSession wait for last messages
    size_t duplicatePeers = 16;           // connections accepted from one IP address
    // A connection whose handshake does not finish, or that sends no first record, is dropped after this.
    uint32_t silentLinkMs = 5000;
    // A connection whose reliable records go unacknowledged this long is lost. 0: ENet's own rule,
    // which gives up after 5 to 30 seconds depending on the round trip.
    uint32_t peerTimeoutMs = 0;
    // A joiner without a link to an older player after meshReportMs asks the host to check that player;
    // the host drops a player that does not answer its check within checkAnswerMs.
    uint32_t meshReportMs = 3000;
    uint32_t checkAnswerMs = 5000;
    // Records of one player waiting for the message handler: unsequenced ones are dropped once half of
    // either bound is used; a reliable one past a bound ends that player's connection.
    size_t queuedRecordsPerPlayer = 4096;
    size_t queuedBytesPerPlayer = 1u << 20;
    // Enumeration answers to one source address: a burst, then so many a second.
    uint32_t enumAnswerBurst = 32;
    uint32_t enumAnswersPerSecond = 16;
    // Test hooks: the fraction of received datagrams the layer drops, and the seed of that draw.
    double receiveLoss = 0.0;
    uint32_t lossSeed = 1;
    // Test hook: datagrams from these UDP ports are dropped as if that peer could not be reached.
    std::vector<uint16_t> deafToPorts;
};

struct sessionCore_t;

// Use: Initialize with the handler, then Host, or EnumHosts and Connect; SendTo from any thread.
// The handler runs on the peer's one dispatch thread, one message at a time, never inside a call of
// the caller's (a completion asked for by a call always comes afterwards). Players are announced by
// SESSION_MSG_CREATE_PLAYER, whose playerContext the handler sets; that context comes back with every
// receive and the destroy of that player. The sender of a receive is the player whose connection
// carried it. Close ends everything: every player is destroyed and no handler runs once it returns.
class sessionPeer_t {
public:
    sessionPeer_t();
    ~sessionPeer_t();  // closes the peer
    sessionPeer_t(const sessionPeer_t&) = delete;
    sessionPeer_t& operator=(const sessionPeer_t&) = delete;

    void setTuning(const sessionTuning_t& tuning);

    // Starts the dispatch and I/O threads. A second call answers SESSION_E_ALREADY_INITIALIZED.
    sessionResult_t Initialize(void* userContext, sessionHandler_t handler, uint32_t flags);
    sessionResult_t GetSPCaps(const sessionGuid_t& sp, sessionSpCaps_t* caps, uint32_t flags);
    // The local player's name, used by the next Host or Connect.
    sessionResult_t SetPeerInfo(std::string_view name, uint32_t flags);
    sessionResult_t Host(const sessionAppDesc_t& desc, const sessionAddress_t& device, uint32_t flags);
    // hostAddress null or without a host name: a broadcast. count, retry and time-out 0: the defaults.
    sessionResult_t EnumHosts(const sessionAppDesc_t& filter, const sessionAddress_t* hostAddress,
                              const sessionAddress_t& device, const void* userData, uint32_t userDataSize,
                              uint32_t count, uint32_t retryIntervalMs, uint32_t timeoutMs, void* userContext,
                              sessionHandle_t* handle, uint32_t flags);
    sessionResult_t Connect(const sessionAppDesc_t& desc, const sessionAddress_t& hostAddress,
                            const sessionAddress_t& device, const void* userConnectData, uint32_t userConnectDataSize,
                            void* userContext, sessionHandle_t* handle, uint32_t flags);
    // Handle 0 with SESSION_CANCEL_* flags cancels every operation of those kinds.
    sessionResult_t CancelAsyncOperation(sessionHandle_t handle, uint32_t flags);
    // info null or *size too small: SESSION_E_BUFFER_TOO_SMALL with the size needed in *size. The buffer
    // must be aligned for sessionPlayerInfo_t; the name is copied into it after the record.
    sessionResult_t GetPeerInfo(sessionPlayerId_t id, sessionPlayerInfo_t* info, uint32_t* size, uint32_t flags);
    sessionResult_t SendTo(sessionPlayerId_t id, const void* data, uint32_t size, uint32_t timeoutMs,
                           void* userContext, sessionHandle_t* handle, uint32_t flags);
    sessionResult_t GetConnectionInfo(sessionPlayerId_t id, sessionConnectionInfo_t* info, uint32_t flags);
    sessionResult_t TerminateSession(const void* data, uint32_t size, uint32_t flags);
    // Every player gets its destroy message; no handler runs once it returns.
    sessionResult_t Close(uint32_t flags);

private:
    sessionTuning_t tuning;
    std::shared_ptr<sessionCore_t> core;
};
