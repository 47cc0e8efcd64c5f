// session_types.h - the peer-to-peer session layer's identifiers, result codes, flags and messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 128-bit identifier (application, session instance, service provider).
struct sessionGuid_t {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool isNull() const;
    bool operator==(const sessionGuid_t& other) const;
    bool operator!=(const sessionGuid_t& other) const { return !(*this == other); }
    static sessionGuid_t random();
};

// The only service provider: UDP over IPv4.
extern const sessionGuid_t sessionSpUdp;

using sessionResult_t = int32_t;
using sessionHandle_t = uint32_t;  // async operation handle; 0 is none
using sessionPlayerId_t = uint32_t;

// Player id that addresses every player of the session.
constexpr sessionPlayerId_t SESSION_ID_ALL_PLAYERS = 0;
// Count, interval or time-out that never ends.
constexpr uint32_t SESSION_INFINITE = 0xFFFFFFFFu;

// Results: 0 or positive is success, negative is failure.
enum : sessionResult_t {
    SESSION_OK = 0,
    SESSION_PENDING = 1,                   // an asynchronous operation started
    SESSION_E_GENERIC = -1,
    SESSION_E_ALREADY_INITIALIZED = -2,
    SESSION_E_NOT_INITIALIZED = -3,
    SESSION_E_INVALID_PARAM = -4,
    SESSION_E_INVALID_PASSWORD = -5,
    SESSION_E_NO_RESPONSE = -6,            // the host did not answer
    SESSION_E_PLAYER_NOT_REACHABLE = -7,   // a player of the session could not be reached
    SESSION_E_SESSION_FULL = -8,
    SESSION_E_BUFFER_TOO_SMALL = -9,
    SESSION_E_INVALID_PLAYER = -10,
    SESSION_E_NO_CONNECTION = -11,         // no session
    SESSION_E_USER_CANCEL = -12,
    SESSION_E_HOST_REJECTED = -13,
    SESSION_E_INVALID_HANDLE = -14,
    SESSION_E_NOT_HOST = -15,
    SESSION_E_TIMED_OUT = -16,
    SESSION_E_ALREADY_CONNECTED = -17,     // a session or a connect is already running
    SESSION_E_INVALID_APPLICATION = -18,
    SESSION_E_INVALID_INSTANCE = -19,
    SESSION_E_INVALID_ADDRESS = -20,
    SESSION_E_INVALID_PROVIDER = -21,
    SESSION_E_CONNECTION_LOST = -22,
    SESSION_E_HOST_TERMINATED = -23,
    SESSION_E_NOT_ALLOWED = -24,           // not allowed from inside the message handler
    SESSION_E_SEND_TOO_LARGE = -25,
    SESSION_E_OUT_OF_MEMORY = -26,
};
inline bool sessionFailed(sessionResult_t r) { return r < 0; }
// A short English name of a result, for diagnostics.
const char* sessionResultName(sessionResult_t r);

// Application description flags.
enum : uint32_t {
    SESSION_FLAG_MIGRATE_HOST = 0x1,
    SESSION_FLAG_REQUIRE_PASSWORD = 0x2,
};

// Host, EnumHosts and Connect flag: the caller allows the layer to ask for missing addressing.
// Nothing is ever asked here; the flag is accepted for compatibility.
constexpr uint32_t SESSION_OKTOQUERYFORADDRESSING = 0x1;

// SendTo flags.
enum : uint32_t {
    SESSION_SEND_GUARANTEED = 0x1,
    SESSION_SEND_NOLOOPBACK = 0x2,
    SESSION_SEND_PRIORITY_LOW = 0x4,
    SESSION_SEND_PRIORITY_HIGH = 0x8,
    SESSION_SEND_NOCOMPLETE = 0x10,
};

// CancelAsyncOperation flags (with a handle of 0).
enum : uint32_t {
    SESSION_CANCEL_ENUM = 0x1,
    SESSION_CANCEL_CONNECT = 0x2,
    SESSION_CANCEL_ALL_OPERATIONS = 0x3,
};

// Player information flags.
enum : uint32_t {
    SESSION_PLAYER_LOCAL = 0x1,
    SESSION_PLAYER_HOST = 0x2,
};

// Limits of what the layer carries.
constexpr size_t SESSION_MAX_NAME = 255;          // session and player names, passwords (bytes)
constexpr size_t SESSION_MAX_RESERVED = 1024;     // application-reserved data
constexpr size_t SESSION_MAX_REPLY = 1024;        // the host's reply to a joiner
constexpr size_t SESSION_MAX_PAYLOAD = 3072;      // one SendTo

// The description of a session. Texts are bytes as the application gives them.
struct sessionAppDesc_t {
    uint32_t flags = 0;
    sessionGuid_t instanceGuid;        // chosen by the host; kept across host migration
    sessionGuid_t applicationGuid;
    uint32_t maxPlayers = 0;           // 0: no limit
    uint32_t currentPlayers = 0;
    std::string sessionName;
    std::string password;              // empty in enumeration responses
    std::vector<uint8_t> reservedData;
};

// Service-provider capabilities.
struct sessionSpCaps_t {
    uint32_t defaultEnumCount = 0;
    uint32_t defaultEnumRetryInterval = 0;  // milliseconds
    uint32_t defaultEnumTimeout = 0;        // milliseconds
    uint32_t maxEnumPayloadSize = 0;
    uint32_t systemBufferSize = 0;
};

// Filled by GetPeerInfo at the start of the caller's buffer; the name follows it in that buffer.
struct sessionPlayerInfo_t {
    uint32_t size = 0;          // bytes used in the buffer
    const char* name = nullptr; // NUL-terminated, inside the buffer
    uint32_t nameLength = 0;
    uint32_t playerFlags = 0;   // SESSION_PLAYER_LOCAL, SESSION_PLAYER_HOST
};

// Filled by GetConnectionInfo; the caller sets size to sizeof(sessionConnectionInfo_t).
struct sessionConnectionInfo_t {
    uint32_t size = 0;
    uint32_t roundTripLatencyMs = 0;
    uint32_t messagesRetried = 0;
    uint32_t packetsLost = 0;
};

class sessionAddress_t;

// Message ids handed to the handler.
enum sessionMsgId_t : uint32_t {
    SESSION_MSG_CREATE_PLAYER = 1,
    SESSION_MSG_DESTROY_PLAYER,
    SESSION_MSG_HOST_MIGRATE,
    SESSION_MSG_RECEIVE,
    SESSION_MSG_ASYNC_OP_COMPLETE,
    SESSION_MSG_CONNECT_COMPLETE,
    SESSION_MSG_ENUM_HOSTS_RESPONSE,
    SESSION_MSG_INDICATE_CONNECT,
    SESSION_MSG_RETURN_BUFFER,
    SESSION_MSG_SEND_COMPLETE,
    SESSION_MSG_TERMINATE_SESSION,
};

// Why a player was destroyed.
enum : uint32_t {
    SESSION_DESTROY_NORMAL = 0,
    SESSION_DESTROY_CONNECTION_LOST,
    SESSION_DESTROY_SESSION_TERMINATED,
};

struct sessionMsgCreatePlayer_t {
    sessionPlayerId_t playerId;
    void* playerContext;        // the handler sets it; it comes back with every message of that player
};
struct sessionMsgDestroyPlayer_t {
    sessionPlayerId_t playerId;
    void* playerContext;
    uint32_t reason;
};
struct sessionMsgHostMigrate_t {
    sessionPlayerId_t newHostId;
};
struct sessionMsgReceive_t {
    sessionPlayerId_t senderId;   // from the connection the message came on
    void* playerContext;
    const uint8_t* data;          // valid only while the handler runs
    uint32_t size;
};
struct sessionMsgAsyncOpComplete_t {
    sessionHandle_t handle;
    void* userContext;
    sessionResult_t result;
};
struct sessionMsgConnectComplete_t {
    sessionHandle_t handle;
    void* userContext;
    sessionResult_t result;
    const uint8_t* replyData;     // the host's reply; valid only while the handler runs
    uint32_t replySize;
};
struct sessionMsgEnumHostsResponse_t {
    const sessionAppDesc_t* appDesc;
    const sessionAddress_t* senderAddress;   // where the host answered from
    const sessionAddress_t* deviceAddress;   // the local address the answer came to
    uint32_t roundTripMs;
    void* userContext;
};
struct sessionMsgIndicateConnect_t {
    const sessionAddress_t* playerAddress;
    const sessionAddress_t* deviceAddress;
    const void* replyData;        // set by the handler; kept until RETURN_BUFFER
    uint32_t replySize;
    void* replyContext;           // set by the handler; comes back with RETURN_BUFFER
};
struct sessionMsgReturnBuffer_t {
    sessionResult_t result;
    const void* buffer;
    void* userContext;
};
struct sessionMsgSendComplete_t {
    sessionHandle_t handle;
    void* userContext;
    sessionResult_t result;
};
struct sessionMsgTerminateSession_t {
    sessionResult_t reason;
};

// The message handler: runs on the layer's one dispatch thread. Its result matters for
// INDICATE_CONNECT (a failure refuses the joiner) and is otherwise ignored.
using sessionHandler_t = sessionResult_t (*)(void* userContext, uint32_t msgId, void* msg);
