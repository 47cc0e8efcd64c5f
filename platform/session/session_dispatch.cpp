// session_dispatch.cpp - the one thread that runs the message handler, and the messages it delivers.
#include "platform/session/session_internal.h"

#include <poll.h>
#include <unistd.h>

namespace {
// Payload buffers kept for reuse: enough for a frame's records of every player; a larger one is freed.
constexpr size_t kSpareBuffers = 256;
constexpr size_t kSpareCapacity = 512;
}  // namespace

void sessionCore_t::post(std::function<void()> job) {
    bool waits;
    {
        std::lock_guard<std::mutex> lock(dm);
        dqueue.emplace_back().run = std::move(job);
        waits = dispatchWaits;
    }
    if (waits) wakeDispatch();
}

void sessionCore_t::wakeDispatch() {
    uint64_t one = 1;
    if (dispatchFd >= 0) (void)!write(dispatchFd, &one, sizeof one);
}

void sessionCore_t::waitForDispatch() {
    int socketFd = -1;
    if (watchSocket && ioLock.try_lock()) {
        if (ioRunning && host) socketFd = host->socket;
        ioLock.unlock();
    }
    {
        std::lock_guard<std::mutex> lock(dm);
        if (!dqueue.empty() || dstop) return;
        dispatchWaits = true;
    }
    pollfd fds[2] = {{dispatchFd, POLLIN, 0}, {socketFd, POLLIN, 0}};
    const int n = socketFd >= 0 ? 2 : 1;
    // A bounded wait when the socket was left to the I/O thread, so that the next wait watches it again.
    const int r = poll(fds, nfds_t(n), watchSocket ? 100 : 5);
    {
        std::lock_guard<std::mutex> lock(dm);
        dispatchWaits = false;
    }
    if (r > 0 && (fds[0].revents & POLLIN)) {
        uint64_t v;
        (void)!read(dispatchFd, &v, sizeof v);
    }
    // The I/O thread busy with the host services the datagram itself: the next wait is on the
    // queue alone (no spin on a socket that stays readable until it is read).
    watchSocket = true;
    if (n == 2 && r > 0 && (fds[1].revents & POLLIN)) watchSocket = serviceFromDispatch();
}

// Takes every waiting entry at once and runs them in order; a received record leaves its sender's
// bounds, and hands its buffer back, once the handler has returned.
void sessionCore_t::dispatchLoop() {
    dispatchId.store(std::this_thread::get_id());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(dm);
            if (dqueue.empty() && !dstop) {
                lock.unlock();
                waitForDispatch();
                lock.lock();
            }
            if (dqueue.empty()) {
                if (dstop) break;  // stopped and drained
                continue;
            }
            dbatch.swap(dqueue);
        }
        for (sessionJob_t& job : dbatch) {
            if (job.run) {
                job.run();
                job.run = nullptr;
                continue;
            }
            runReceive(job);
            std::lock_guard<std::mutex> lock(dm);
            if (job.counted) {
                auto it = queuedBy.find(job.sender);
                if (it != queuedBy.end() && --it->second.records == 0) queuedBy.erase(it);
                else if (it != queuedBy.end()) it->second.bytes -= job.payload.size();
            }
            if (spareBuffers.size() < kSpareBuffers && job.payload.capacity() <= kSpareCapacity) {
                job.payload.clear();
                spareBuffers.push_back(std::move(job.payload));
            }
        }
        dbatch.clear();
    }
}

sessionResult_t sessionCore_t::callHandler(uint32_t msgId, void* msg) {
    return handler ? handler(userContext, msgId, msg) : SESSION_OK;
}

void sessionCore_t::postCreate(const sessionMember_t& mem, bool isHostPlayer) {
    uint32_t id = mem.id;
    sessionAnnounced_t a;
    a.name = mem.name;
    a.flags = (mem.local ? uint32_t(SESSION_PLAYER_LOCAL) : 0u) | (isHostPlayer ? uint32_t(SESSION_PLAYER_HOST) : 0u);
    bool local = mem.local;
    post([this, id, a, local] {
        {
            std::lock_guard<std::mutex> lock(m);
            announced[id] = a;
            if (local) announcedLocal = id;
        }
        sessionMsgCreatePlayer_t msg{id, nullptr};
        callHandler(SESSION_MSG_CREATE_PLAYER, &msg);
        std::lock_guard<std::mutex> lock(m);
        auto it = announced.find(id);
        if (it != announced.end()) it->second.context = msg.playerContext;
    });
}

void sessionCore_t::postDestroy(uint32_t id, uint32_t reason) {
    post([this, id, reason] {
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(m);
            auto it = announced.find(id);
            if (it == announced.end()) return;
            context = it->second.context;
        }
        sessionMsgDestroyPlayer_t msg{id, context, reason};
        callHandler(SESSION_MSG_DESTROY_PLAYER, &msg);
        std::lock_guard<std::mutex> lock(m);
        announced.erase(id);
        rttMs.erase(id);
        if (announcedLocal == id) announcedLocal = 0;
    });
}

void sessionCore_t::runReceive(const sessionJob_t& job) {
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m);
        auto it = announced.find(job.sender);
        if (it == announced.end()) return;  // never before its create, never after its destroy
        context = it->second.context;
    }
    sessionMsgReceive_t msg{job.sender, context, job.payload.data(), uint32_t(job.payload.size())};
    callHandler(SESSION_MSG_RECEIVE, &msg);
}

std::vector<uint8_t> sessionCore_t::payloadBuffer(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer;
    if (!spareBuffers.empty()) {
        buffer = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    }
    buffer.assign(data, data + size);
    return buffer;
}

void sessionCore_t::postLoopback(uint32_t self, const uint8_t* data, size_t size) {
    bool waits;
    {
        std::lock_guard<std::mutex> lock(dm);
        sessionJob_t& job = dqueue.emplace_back();
        job.sender = self;
        job.payload = payloadBuffer(data, size);
        waits = dispatchWaits;
    }
    if (waits) wakeDispatch();
}

sessionQueueVerdict_t sessionCore_t::postReceive(uint32_t sender, const uint8_t* data, size_t bytes, bool unsequenced) {
    bool waits;
    {
        std::lock_guard<std::mutex> lock(dm);
        sessionQueued_t& q = queuedBy[sender];
        // Unsequenced records give way first: they are refused once half of a bound is used.
        const size_t records = unsequenced ? tuning.queuedRecordsPerPlayer / 2 : tuning.queuedRecordsPerPlayer;
        const size_t limit = unsequenced ? tuning.queuedBytesPerPlayer / 2 : tuning.queuedBytesPerPlayer;
        if (q.records + 1 > records || q.bytes + bytes > limit) {
            if (q.records == 0) queuedBy.erase(sender);
            return unsequenced ? DROPPED : OVERFLOWED;
        }
        ++q.records;
        q.bytes += bytes;
        sessionJob_t& job = dqueue.emplace_back();
        job.sender = sender;
        job.counted = true;
        job.payload = payloadBuffer(data, bytes);
        waits = dispatchWaits;
    }
    if (waits) wakeDispatch();
    return QUEUED;
}

void sessionCore_t::postHostMigrate(uint32_t newHost) {
    post([this, newHost] {
        {
            std::lock_guard<std::mutex> lock(m);
            for (auto& [id, a] : announced) {
                if (id == newHost) a.flags |= SESSION_PLAYER_HOST;
                else a.flags &= ~SESSION_PLAYER_HOST;
            }
        }
        sessionMsgHostMigrate_t msg{newHost};
        callHandler(SESSION_MSG_HOST_MIGRATE, &msg);
    });
}

void sessionCore_t::postAsyncComplete(sessionHandle_t handle, void* context, sessionResult_t result) {
    post([this, handle, context, result] {
        sessionMsgAsyncOpComplete_t msg{handle, context, result};
        callHandler(SESSION_MSG_ASYNC_OP_COMPLETE, &msg);
    });
}

void sessionCore_t::postConnectComplete(sessionHandle_t handle, void* context, sessionResult_t result,
                                        std::vector<uint8_t> reply) {
    post([this, handle, context, result, reply = std::move(reply)] {
        sessionMsgConnectComplete_t msg{handle, context, result, reply.empty() ? nullptr : reply.data(),
                                        uint32_t(reply.size())};
        callHandler(SESSION_MSG_CONNECT_COMPLETE, &msg);
    });
}

void sessionCore_t::postSendComplete(sessionHandle_t handle, void* context, sessionResult_t result) {
    post([this, handle, context, result] {
        sessionMsgSendComplete_t msg{handle, context, result};
        callHandler(SESSION_MSG_SEND_COMPLETE, &msg);
    });
}

void sessionCore_t::postTerminate(sessionResult_t reason) {
    post([this, reason] {
        sessionMsgTerminateSession_t msg{reason};
        callHandler(SESSION_MSG_TERMINATE_SESSION, &msg);
    });
}
