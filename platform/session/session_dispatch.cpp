// session_dispatch.cpp - the one thread that runs the message handler, and the messages it delivers.
#include "platform/session/session_internal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

// Queues jobs from any thread and runs them in order on one dispatch thread, so the handler calls
// posted here come one at a time. The queue, its waiting flag and the per-sender counts are
// guarded by dm, the announced players by m; neither is held while the handler runs. An idle loop
// waits on a wake descriptor and, when it may, on the socket, so it can service datagrams itself.
// A player's create job must run before its receive jobs, which are otherwise discarded.
void sessionCore_t::post(std::function<void()> job) {
    bool waiting;
    {
        std::lock_guard<std::mutex> lock(dm);
        dqueue.push_back(std::move(job));
        waiting = dwaiting;
        dwaiting = false;
    }
    if (waiting) wakeDispatch();
}

void sessionCore_t::wakeDispatch() {
    uint64_t one = 1;
    if (dispatchWakeFd >= 0) (void)!write(dispatchWakeFd, &one, sizeof one);
}

void sessionCore_t::dispatchLoop() {
    // Published before the first job, so it is already set when the handler is called from this
    // loop.
    dispatchId.store(std::this_thread::get_id());
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(dm);
            if (!dqueue.empty()) {
                // The job is moved out and run after dm is released: a handler that posts takes dm
                // again, and would deadlock if it were still held. The stop flag is looked at only
                // once the queue is empty, so jobs queued before the stop still run.
                job = std::move(dqueue.front());
                dqueue.pop_front();
            } else if (dstop) {
                break;  // stopped and drained
            } else {
                // Set under the same lock that saw the queue empty. A later post therefore sees it
                // and writes to the wake descriptor, which stays readable until read, so a post
                // arriving before poll is not lost.
                dwaiting = true;
            }
        }
        if (job) {
            job();
            activeUntil = std::chrono::steady_clock::now() + kDispatchSpin;
        } else {
            waitForDispatchWork();
        }
    }
}

void sessionCore_t::waitForDispatchWork() {
    // After the I/O thread was found holding the host, it has the socket for a moment: the wait is
    // short and for posts only, so that the two threads do not chase the same datagram.
    const int sock = skipSocket ? -1 : socketToWatch();
    // The wake descriptor comes first, so passing a count of 1 leaves the socket out of the poll.
    pollfd fds[2] = {{dispatchWakeFd, POLLIN, 0}, {sock, POLLIN, 0}};
    const int n = sock >= 0 ? 2 : 1;
    // Right after activity the next datagram is often close behind (an answer after an
    // acknowledgement): a short look before sleeping spares the wake-up. Idle, the thread only sleeps.
    int r = 0;
    // Zero-timeout polls repeat until something is ready or activeUntil passes; if r is still 0,
    // the sleeping poll follows.
    while (n == 2 && (r = poll(fds, nfds_t(n), 0)) == 0 && std::chrono::steady_clock::now() < activeUntil)
        sessionCpuRelax();
    // Bounded: a socket replaced meanwhile is found again.
    if (r == 0) r = poll(fds, nfds_t(n), skipSocket ? 1 : 100);
    if (r > 0 && (fds[0].revents & POLLIN)) {
        // Reading empties the descriptor, without which the next poll would return at once.
        uint64_t v;
        (void)!read(dispatchWakeFd, &v, sizeof v);
    }
    {
        std::lock_guard<std::mutex> lock(dm);
        // The thread is awake again, whatever woke it, so posts from here on need no write.
        // Anything queued meanwhile is found on the loop's next pass.
        dwaiting = false;
    }
    bool missed = false;
    // Any event counts, errors included, not just readable data.
    if (r > 0 && n == 2 && fds[1].revents != 0) {
        missed = !serviceForDispatch();
        if (!missed) activeUntil = std::chrono::steady_clock::now() + kDispatchSpin;
    }
    // Called only when socketToWatch gave a socket, and told whether its event went unserviced. A
    // miss also makes the next wait skip the socket.
    if (n == 2) stopWatching(missed);
    skipSocket = missed;
}

sessionResult_t sessionCore_t::callHandler(uint32_t msgId, void* msg) {
    // With no handler, messages count as accepted.
    return handler ? handler(userContext, msgId, msg) : SESSION_OK;
}

void sessionCore_t::postCreate(const sessionMember_t& mem, bool isHostPlayer) {
    uint32_t id = mem.id;
    // Name and flags are copied now because the job runs later, when mem may have changed or gone.
    sessionAnnounced_t a;
    a.name = mem.name;
    a.flags = (mem.local ? uint32_t(SESSION_PLAYER_LOCAL) : 0u) | (isHostPlayer ? uint32_t(SESSION_PLAYER_HOST) : 0u);
    bool local = mem.local;
    post([this, id, a, local] {
        {
            std::lock_guard<std::mutex> lock(m);
            // Entered before the handler is called, so the player is already known during its own
            // create message.
            announced[id] = a;
            if (local) announcedLocal = id;
        }
        sessionMsgCreatePlayer_t msg{id, nullptr};
        callHandler(SESSION_MSG_CREATE_PLAYER, &msg);
        std::lock_guard<std::mutex> lock(m);
        // Looked up again because m was released during the handler call and the entry may be
        // gone. The context the handler stored in msg is kept for the player's later messages.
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
            // A player that was not announced gets no destroy message, and a second destroy for
            // the same id finds nothing and stays silent.
            if (it == announced.end()) return;
            context = it->second.context;
        }
        sessionMsgDestroyPlayer_t msg{id, context, reason};
        callHandler(SESSION_MSG_DESTROY_PLAYER, &msg);
        std::lock_guard<std::mutex> lock(m);
        // Erased only after the handler returns, so the player can still be looked up during its
        // destroy message.
        announced.erase(id);
        rttMs.erase(id);
        if (announcedLocal == id) announcedLocal = 0;
    });
}

std::function<void()> sessionCore_t::receiveJob(uint32_t sender, std::vector<uint8_t> payload) {
    // The job owns the payload, so the pointer in the message is good only for the duration of the
    // handler call.
    return [this, sender, payload = std::move(payload)] {
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(m);
            auto it = announced.find(sender);
            if (it == announced.end()) return;  // never before its create, never after its destroy
            context = it->second.context;
        }
        sessionMsgReceive_t msg{sender, context, payload.data(), uint32_t(payload.size())};
        callHandler(SESSION_MSG_RECEIVE, &msg);
    };
}

sessionQueueVerdict_t sessionCore_t::postReceive(uint32_t sender, std::vector<uint8_t> payload, bool unsequenced) {
    // Taken before the payload is moved into the job, which leaves the vector without its
    // contents.
    const size_t bytes = payload.size();
    bool waiting;
    {
        std::lock_guard<std::mutex> lock(dm);
        sessionQueued_t& q = queuedBy[sender];
        // Unsequenced records give way first: they are refused once half of a bound is used.
        const size_t records = unsequenced ? tuning.queuedRecordsPerPlayer / 2 : tuning.queuedRecordsPerPlayer;
        const size_t limit = unsequenced ? tuning.queuedBytesPerPlayer / 2 : tuning.queuedBytesPerPlayer;
        // With a bound of 100 records, an unsequenced one is refused once 50 are waiting, a
        // sequenced one once 100 are. The byte limit is tested the same way, counting the new
        // payload.
        if (q.records + 1 > records || q.bytes + bytes > limit) {
            // The lookup above creates an entry for a new sender; a refusal must not leave it
            // behind empty.
            if (q.records == 0) queuedBy.erase(sender);
            return unsequenced ? DROPPED : OVERFLOWED;
        }
        ++q.records;
        q.bytes += bytes;
        dqueue.push_back([this, sender, bytes, job = receiveJob(sender, std::move(payload))] {
            {
                std::lock_guard<std::mutex> lock(dm);
                auto it = queuedBy.find(sender);
                // The record stops counting before its handler runs, so the bounds cover waiting
                // records only. The last one removes the whole entry, bytes included.
                if (it != queuedBy.end() && --it->second.records == 0) queuedBy.erase(it);
                else if (it != queuedBy.end()) it->second.bytes -= bytes;
            }
            job();
        });
        waiting = dwaiting;
        dwaiting = false;
    }
    if (waiting) wakeDispatch();
    return QUEUED;
}

void sessionCore_t::postHostMigrate(uint32_t newHost) {
    post([this, newHost] {
        {
            std::lock_guard<std::mutex> lock(m);
            // The flag moves in one pass under the lock, before the handler is told: the new host
            // gains it and the other announced players lose it.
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
        // An empty reply is passed as a null pointer with size 0.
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
    // Queued behind earlier posts, so messages already waiting are handled before the termination
    // is reported.
    post([this, reason] {
        sessionMsgTerminateSession_t msg{reason};
        callHandler(SESSION_MSG_TERMINATE_SESSION, &msg);
    });
}
