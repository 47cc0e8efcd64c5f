// session_peer.cpp - the session object's calls: checks on the caller's thread, work on the I/O thread.
#include "platform/session/session_internal.h"

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace {
// Stand in for zero arguments in EnumHosts and are reported by GetSPCaps, so both must keep using
// the same constants.
constexpr uint32_t kDefaultEnumCount = 5;
constexpr uint32_t kDefaultEnumRetryMs = 1500;
constexpr uint32_t kDefaultEnumTimeoutMs = 1500;

// Shared by every peer in the process: however many peers call Initialize, also at the same time,
// enet_initialize runs once.
std::once_flag enetOnce;

// Limits are inclusive: a 255-byte name passes, 256 is refused. The check has to come before any
// record is built, because the wire format stores these lengths in one byte and its writer cuts
// longer text silently.
bool validDesc(const sessionAppDesc_t& d) {
    return d.sessionName.size() <= SESSION_MAX_NAME && d.password.size() <= SESSION_MAX_NAME &&
           d.reservedData.size() <= SESSION_MAX_RESERVED;
}
}  // namespace

// Runs a job on the I/O thread and blocks the caller until its result is there. It must not be
// called on the I/O thread itself, which would then wait for a job only it can run.
sessionResult_t sessionCore_t::onIo(std::function<sessionResult_t()> job) {
    // std::function requires a copyable callable and a promise can only be moved, hence the shared
    // pointer.
    auto done = std::make_shared<std::promise<sessionResult_t>>();
    std::future<sessionResult_t> result = done->get_future();
    {
        std::lock_guard<std::mutex> lock(m);
        // Check and hand-over happen under one lock, so Close cannot set closing between them and
        // an admitted job is handed over before shutdownIo.
        if (!initialized || closing) return SESSION_E_NOT_INITIALIZED;
        command([done, job = std::move(job)] { done->set_value(job()); });
    }
    // Waits with m released; otherwise a job that takes m would never finish, and other calls
    // would stall for as long as it runs.
    return result.get();
}

// A constructor has no result to return, so a descriptor that could not be created stays negative
// here and makes Initialize fail with SESSION_E_GENERIC.
sessionCore_t::sessionCore_t()
    : dispatchWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      rewatchFd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// The descriptors belong to the core, not to one session: Close leaves them open so that the same
// peer can be initialized again.
sessionCore_t::~sessionCore_t() {
    if (wakeFd >= 0) ::close(wakeFd);
    if (dispatchWakeFd >= 0) ::close(dispatchWakeFd);
    if (rewatchFd >= 0) ::close(rewatchFd);
}

// The core exists from the start, so a call made before Initialize finds a mutex and a false
// initialized flag instead of a null pointer.
sessionPeer_t::sessionPeer_t() : core(std::make_shared<sessionCore_t>()) {}

// On a peer that is not initialized Close just returns an error, which is ignored. Destroy the
// peer outside the message handler: Close refuses to run on the dispatch thread and would join
// nothing.
sessionPeer_t::~sessionPeer_t() { Close(0); }

// Initialize copies these settings into the core, while Host, EnumHosts and Connect read
// defaultPort from this object. No lock is taken, so don't call it alongside them.
void sessionPeer_t::setTuning(const sessionTuning_t& t) { tuning = t; }

sessionResult_t sessionPeer_t::Initialize(void* userContext, sessionHandler_t handler, uint32_t flags) {
    if (!handler) return SESSION_E_INVALID_PARAM;
    std::call_once(enetOnce, [] { enet_initialize(); });
    sessionCore_t& c = *core;
    {
        std::lock_guard<std::mutex> lock(c.m);
        if (c.initialized) return SESSION_E_ALREADY_INITIALIZED;
        // Checked before initialized is set, so a failure leaves the peer closed and no thread
        // started.
        if (c.wakeFd < 0 || c.dispatchWakeFd < 0 || c.rewatchFd < 0) return SESSION_E_GENERIC;
        c.initialized = true;
        c.closing = false;
        c.tuning = tuning;
        c.userContext = userContext;
        c.handler = handler;
        c.phase = sessionCore_t::IDLE;
        // The core is reused after a Close, so whatever an earlier session left behind is reset
        // here, before either thread starts.
        c.hosting = false;
        c.announced.clear();
        c.announcedLocal = 0;
        c.rttMs.clear();
        c.pendingOps.clear();
        c.dstop = false;
        c.dwaiting = false;
        c.skipSocket = false;
        c.handBackArmed = true;  // a timer left from a previous session is disarmed at the first watch
        c.activeUntil = {};
        c.ioStop = false;
        c.lossState = 0;
    }
    {
        // The command and send queues have their own mutex, cm; m does not guard them.
        std::lock_guard<std::mutex> lock(c.cm);
        c.commands.clear();
        for (auto& q : c.sends) q.clear();
    }
    // Capturing the core by reference is enough: Close joins both threads before the peer lets go
    // of it.
    c.dispatcher = std::thread([&c] { c.dispatchLoop(); });
    c.io = std::thread([&c] { c.ioLoop(); });
    return SESSION_OK;
}

sessionResult_t sessionPeer_t::GetSPCaps(const sessionGuid_t& sp, sessionSpCaps_t* caps, uint32_t flags) {
    {
        std::lock_guard<std::mutex> lock(core->m);
        if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
    }
    // The provider is checked before the pointer, so an unknown provider with null caps gives
    // SESSION_E_INVALID_PROVIDER.
    if (sp != sessionSpUdp) return SESSION_E_INVALID_PROVIDER;
    if (!caps) return SESSION_E_INVALID_PARAM;
    caps->defaultEnumCount = kDefaultEnumCount;
    caps->defaultEnumRetryInterval = kDefaultEnumRetryMs;
    caps->defaultEnumTimeout = kDefaultEnumTimeoutMs;
    caps->maxEnumPayloadSize = 0;  // enumerations carry no user data
    caps->systemBufferSize = 0;
    return SESSION_OK;
}

sessionResult_t sessionPeer_t::SetPeerInfo(std::string_view name, uint32_t flags) {
    if (name.size() > SESSION_MAX_NAME) return SESSION_E_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(core->m);
    if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
    // Copies the text, so the caller's view need not outlive the call.
    core->localName.assign(name);
    return SESSION_OK;
}

sessionResult_t sessionPeer_t::Host(const sessionAppDesc_t& desc, const sessionAddress_t& device, uint32_t flags) {
    if (!validDesc(desc)) return SESSION_E_INVALID_PARAM;
    if (!device.hasSP()) return SESSION_E_INVALID_ADDRESS;
    // A host without a port takes the default one, where enumerating hosts can look for it.
    // EnumHosts and Connect instead turn a missing device port into 0.
    uint16_t port = device.hasPort() ? device.port() : tuning.defaultPort;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(core->m);
        // Copied under the lock because SetPeerInfo may change the name from another thread.
        // Whether the peer is initialized is left to onIo.
        name = core->localName;
    }
    sessionCore_t* c = core.get();
    // The job owns copies of all it needs. Host returns what startHost returned, not merely that
    // it was queued.
    return c->onIo([c, desc, port, name] { return c->startHost(desc, port, name); });
}

sessionResult_t sessionPeer_t::EnumHosts(const sessionAppDesc_t& filter, const sessionAddress_t* hostAddress,
                                         const sessionAddress_t& device, const void* userData,
                                         uint32_t userDataSize, uint32_t count, uint32_t retryIntervalMs,
                                         uint32_t timeoutMs, void* userContext, sessionHandle_t* handle,
                                         uint32_t flags) {
    // Matches the maxEnumPayloadSize of 0 from GetSPCaps: a query record has no field for user
    // data.
    if (userData || userDataSize) return SESSION_E_INVALID_PARAM;
    if (!device.hasSP() || (hostAddress && !hostAddress->hasSP())) return SESSION_E_INVALID_ADDRESS;
    auto e = std::make_unique<sessionEnum_t>();
    e->context = userContext;
    e->application = filter.applicationGuid;
    // Zero selects the default for each value separately: count 0 with retry 200 gives left = 5
    // and retryMs = 200.
    e->left = count ? count : kDefaultEnumCount;
    e->retryMs = retryIntervalMs ? retryIntervalMs : kDefaultEnumRetryMs;
    e->timeoutMs = timeoutMs ? timeoutMs : kDefaultEnumTimeoutMs;
    e->device = device.Duplicate();
    {
        std::lock_guard<std::mutex> lock(core->m);
        if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
        e->handle = core->nextHandle++;
    }
    // Saved now, because e is moved away before the handle is given to the caller.
    sessionHandle_t h = e->handle;
    // An empty name stands for both a null hostAddress and one without a host name.
    std::string hostName = hostAddress && hostAddress->hasHostname() ? hostAddress->hostname() : std::string();
    uint16_t port = hostAddress && hostAddress->hasPort() ? hostAddress->port() : tuning.defaultPort;
    uint16_t devicePort = device.hasPort() ? device.port() : 0;
    sessionCore_t* c = core.get();
    // The shared pointer makes the lambda copyable, as std::function demands; the job then moves
    // the operation out, so it can run only once.
    auto shared = std::make_shared<std::unique_ptr<sessionEnum_t>>(std::move(e));
    sessionResult_t r = c->onIo([c, shared, hostName, port, devicePort] {
        return c->startEnum(std::move(*shared), hostName, port, devicePort);
    });
    // Written only when the operation started; after an error the caller's variable keeps its old
    // value.
    if (r == SESSION_PENDING && handle) *handle = h;
    return r;
}

sessionResult_t sessionPeer_t::Connect(const sessionAppDesc_t& desc, const sessionAddress_t& hostAddress,
                                       const sessionAddress_t& device, const void* userConnectData,
                                       uint32_t userConnectDataSize, void* userContext, sessionHandle_t* handle,
                                       uint32_t flags) {
    if (userConnectData || userConnectDataSize || !validDesc(desc)) return SESSION_E_INVALID_PARAM;
    // Unlike EnumHosts, there is no broadcast to fall back on, so a host name is required.
    if (!device.hasSP() || !hostAddress.hasSP() || !hostAddress.hasHostname()) return SESSION_E_INVALID_ADDRESS;
    auto op = std::make_unique<sessionConnect_t>();
    op->context = userContext;
    // Only the fields a joiner sends are taken over. The session's name, flags and limits come
    // back in the host's accept record.
    op->desc.applicationGuid = desc.applicationGuid;
    op->desc.instanceGuid = desc.instanceGuid;
    op->desc.password = desc.password;
    {
        std::lock_guard<std::mutex> lock(core->m);
        if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
        // Handle and player name are taken under one lock, so a SetPeerInfo running meanwhile
        // cannot change the name half-way through the copy.
        op->handle = core->nextHandle++;
        op->name = core->localName;
    }
    sessionHandle_t h = op->handle;
    std::string hostName = hostAddress.hostname();
    uint16_t port = hostAddress.hasPort() ? hostAddress.port() : tuning.defaultPort;
    uint16_t devicePort = device.hasPort() ? device.port() : 0;
    sessionCore_t* c = core.get();
    auto shared = std::make_shared<std::unique_ptr<sessionConnect_t>>(std::move(op));
    sessionResult_t r = c->onIo([c, shared, hostName, port, devicePort] {
        return c->startConnect(std::move(*shared), hostName, port, devicePort);
    });
    if (r == SESSION_PENDING && handle) *handle = h;
    return r;
}

sessionResult_t sessionPeer_t::CancelAsyncOperation(sessionHandle_t handle, uint32_t flags) {
    sessionCore_t* c = core.get();
    std::lock_guard<std::mutex> lock(c->m);
    if (!c->initialized || c->closing) return SESSION_E_NOT_INITIALIZED;
    // A handle whose operation has already left pendingOps is refused like one that never existed.
    if (handle != 0 && !c->pendingOps.count(handle)) return SESSION_E_INVALID_HANDLE;
    // At least one known kind must be named: flags 0x1 passes the 0x3 mask, 0 or 0x4 does not.
    // With a non-zero handle the flags are not checked.
    if (handle == 0 && !(flags & SESSION_CANCEL_ALL_OPERATIONS)) return SESSION_E_INVALID_PARAM;
    // The completion comes later, on the dispatch thread, never inside this call.
    c->command([c, handle, flags] { c->cancelOps(handle, flags); });
    return SESSION_OK;
}

sessionResult_t sessionPeer_t::GetPeerInfo(sessionPlayerId_t id, sessionPlayerInfo_t* info, uint32_t* size,
                                           uint32_t flags) {
    if (!size) return SESSION_E_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(core->m);
    if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
    auto it = core->announced.find(id);
    if (it == core->announced.end()) return SESSION_E_INVALID_PLAYER;
    const sessionAnnounced_t& a = it->second;
    // Record, name and terminating NUL: with 8-byte pointers the record is 24 bytes, so the name
    // "Tom" needs 24 + 3 + 1 = 28.
    uint32_t need = uint32_t(sizeof(sessionPlayerInfo_t) + a.name.size() + 1);
    if (!info || *size < need) {
        *size = need;
        return SESSION_E_BUFFER_TOO_SMALL;
    }
    char* text = reinterpret_cast<char*>(info) + sizeof(sessionPlayerInfo_t);
    std::memcpy(text, a.name.data(), a.name.size());
    text[a.name.size()] = '\0';
    info->size = need;
    // Points into the caller's own buffer, so a copy of that buffer still refers to the name in
    // the first one.
    info->name = text;
    info->nameLength = uint32_t(a.name.size());
    info->playerFlags = a.flags;
    return SESSION_OK;
}

// Decides under the lock where the message goes, then delivers without it: to the local player as
// a receive job, to others through the I/O side, or both. Either way the data is copied before
// returning, so the caller may reuse its buffer at once.
sessionResult_t sessionPeer_t::SendTo(sessionPlayerId_t id, const void* data, uint32_t size, uint32_t timeoutMs,
                                      void* userContext, sessionHandle_t* handle, uint32_t flags) {
    if (!data || size == 0) return SESSION_E_INVALID_PARAM;
    if (size > SESSION_MAX_PAYLOAD) return SESSION_E_SEND_TOO_LARGE;
    sessionCore_t* c = core.get();
    bool loop = false, remote = false;
    sessionHandle_t h = 0;
    uint32_t self = 0;
    {
        std::lock_guard<std::mutex> lock(c->m);
        if (!c->initialized || c->closing) return SESSION_E_NOT_INITIALIZED;
        if (c->phase != sessionCore_t::IN_SESSION) return SESSION_E_NO_CONNECTION;
        self = c->announcedLocal;
        if (id == SESSION_ID_ALL_PLAYERS) {
            // With self = 7, a send to everyone sets both loop and remote; SESSION_SEND_NOLOOPBACK
            // leaves remote alone.
            loop = self != 0 && !(flags & SESSION_SEND_NOLOOPBACK);
            remote = true;
        } else if (id == self) {
            // A message addressed to oneself is delivered even with SESSION_SEND_NOLOOPBACK, which
            // matters only for sends to everyone.
            loop = true;
        } else if (c->announced.count(id)) {
            remote = true;
        } else {
            return SESSION_E_INVALID_PLAYER;
        }
        // Without a place to store the handle, or with SESSION_SEND_NOCOMPLETE, h stays 0 and no
        // completion is asked for.
        if (handle && !(flags & SESSION_SEND_NOCOMPLETE)) h = c->nextHandle++;
    }
    if (loop) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        c->post(c->receiveJob(self, std::vector<uint8_t>(p, p + size)));  // its own: no bound
    }
    if (remote) {
        sessionSend_t s;
        s.target = id;
        // The record is the payload behind one kind byte: 100 bytes of data become 101.
        s.record = sessionData(data, size);
        s.flags = flags;
        // The relative time-out becomes a point in time, so waiting in the queue counts against
        // it. 0 means no deadline.
        s.deadlineMs = timeoutMs ? sessionNowMs() + timeoutMs : 0;
        s.handle = h;
        s.context = userContext;
        // Tries the direct way first and queues only on failure, so sendNow must leave s whole
        // when it returns false.
        if (!c->sendNow(s)) c->queueSend(std::move(s));
    } else if (h) {
        // A purely local send has no sessionSend_t to carry the handle, so its completion is
        // posted here, after the receive job.
        c->postSendComplete(h, userContext, SESSION_OK);
    }
    if (handle) *handle = h;
    return SESSION_PENDING;
}

sessionResult_t sessionPeer_t::GetConnectionInfo(sessionPlayerId_t id, sessionConnectionInfo_t* info,
                                                 uint32_t flags) {
    // The caller fills in size beforehand; a default-constructed record has 0 there and is
    // refused.
    if (!info || info->size < sizeof(sessionConnectionInfo_t)) return SESSION_E_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(core->m);
    if (!core->initialized) return SESSION_E_NOT_INITIALIZED;
    if (core->phase != sessionCore_t::IN_SESSION) return SESSION_E_NO_CONNECTION;
    // The local player is announced too but has no connection to measure.
    if (id == core->announcedLocal || !core->announced.count(id)) return SESSION_E_INVALID_PLAYER;
    auto it = core->rttMs.find(id);
    // No measurement for the player yet reads as 0, which is not a real round trip of 0 ms.
    info->roundTripLatencyMs = it == core->rttMs.end() ? 0 : it->second;
    info->messagesRetried = 0;
    info->packetsLost = 0;
    return SESSION_OK;
}

sessionResult_t sessionPeer_t::TerminateSession(const void* data, uint32_t size, uint32_t flags) {
    if (data || size) return SESSION_E_INVALID_PARAM;  // no termination data is carried
    sessionCore_t* c = core.get();
    std::lock_guard<std::mutex> lock(c->m);
    if (!c->initialized || c->closing) return SESSION_E_NOT_INITIALIZED;
    if (c->phase != sessionCore_t::IN_SESSION) return SESSION_E_NO_CONNECTION;
    if (!c->hosting) return SESSION_E_NOT_HOST;
    // Handed over with m still held, so Close cannot slip in after the checks. SESSION_OK means
    // the termination was requested, not that it is over.
    c->command([c] { c->terminateFromHost(); });
    return SESSION_OK;
}

// Stops the threads in order, I/O first and dispatch second, then empties the core for a later
// Initialize.
sessionResult_t sessionPeer_t::Close(uint32_t flags) {
    sessionCore_t* c = core.get();
    // The handler runs on the dispatch thread, and a thread cannot join itself.
    if (std::this_thread::get_id() == c->dispatchId.load()) return SESSION_E_NOT_ALLOWED;
    {
        std::lock_guard<std::mutex> lock(c->m);
        if (!c->initialized || c->closing) return SESSION_E_NOT_INITIALIZED;
        // From here on, calls that start work are refused, and a second Close returns
        // SESSION_E_NOT_INITIALIZED instead of joining the same threads again.
        c->closing = true;
        c->command([c] { c->shutdownIo(); });
    }
    // Joined without holding m, which the I/O thread may need to finish. It ends before the
    // dispatcher is told to stop, so what it posts while shutting down still has a thread to run
    // on.
    c->io.join();
    {
        std::lock_guard<std::mutex> lock(c->dm);
        c->dstop = true;
    }
    c->wakeDispatch();
    c->dispatcher.join();
    // The system may give a finished thread's id to a new one; left in place, the old id could
    // make a later Close fail with SESSION_E_NOT_ALLOWED.
    c->dispatchId.store(std::thread::id());
    {
        std::lock_guard<std::mutex> lock(c->cm);
        c->commands.clear();
        for (auto& q : c->sends) q.clear();
    }
    std::lock_guard<std::mutex> lock(c->m);
    // Stays true until both threads are gone, so an Initialize during the shutdown gets
    // SESSION_E_ALREADY_INITIALIZED rather than starting new threads on a core still in use.
    c->initialized = false;
    c->closing = false;
    c->phase = sessionCore_t::IDLE;
    c->hosting = false;
    c->announced.clear();
    c->announcedLocal = 0;
    c->rttMs.clear();
    c->pendingOps.clear();
    return SESSION_OK;
}
