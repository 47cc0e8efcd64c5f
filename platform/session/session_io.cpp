// session_io.cpp - the I/O thread: ENet host, links, received records, sends and timers.
#include "platform/session/session_internal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
// The core whose ENet host this I/O thread services (the intercept callback has no user pointer).
thread_local sessionCore_t* ioCore = nullptr;

constexpr size_t kMaxPacket = 4096;        // every record fits; a larger datagram is refused by ENet
// ENet refuses, unacknowledged, any reliable packet past this much waiting data of a peer (packets
// behind a lost one count): small, it wedges a link under a legitimate burst. Memory per peer is
// bounded by the dispatch queue's per-player bounds instead.
constexpr size_t kMaxWaiting = 1024 * 1024;
constexpr size_t kPeerSlots = 128;
constexpr uint8_t kChannels = SESSION_ENET_CHANNELS;

int ENET_CALLBACK interceptDatagram(ENetHost* host, ENetEvent*) {
    if (!ioCore) return 0;
    return ioCore->onRawDatagram(host->receivedData, host->receivedDataLength, host->receivedAddress);
}
}  // namespace

int64_t sessionNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<sessionAddress_t> sessionAddressOf(uint32_t ipv4, uint16_t port) {
    auto a = std::make_unique<sessionAddress_t>();
    a->SetSP(sessionSpUdp);
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    in_addr in{};
    in.s_addr = ipv4;
    inet_ntop(AF_INET, &in, text, sizeof text);
    a->AddComponent(SESSION_KEY_HOSTNAME, text);
    a->AddComponent(SESSION_KEY_PORT, port);
    return a;
}

ENetHost* sessionCreateEnetHost(const ENetAddress* address, size_t duplicatePeers) {
    ENetHost* h = enet_host_create(address, kPeerSlots, kChannels, 0, 0);
    if (!h) return nullptr;
    h->checksum = enet_crc32;
    h->duplicatePeers = duplicatePeers;
    h->maximumPacketSize = kMaxPacket;
    h->maximumWaitingData = kMaxWaiting;
    return h;
}

bool sessionResolve(const std::string& name, uint16_t port, ENetAddress& out) {
    out.port = port;
    return !name.empty() && enet_address_set_host(&out, name.c_str()) == 0;
}

void sessionCore_t::command(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(cm);
        commands.push_back(std::move(job));
    }
    wake();
}

void sessionCore_t::queueSend(sessionSend_t send) {
    int level = (send.flags & SESSION_SEND_PRIORITY_HIGH) ? 0 : (send.flags & SESSION_SEND_PRIORITY_LOW) ? 2 : 1;
    {
        std::lock_guard<std::mutex> lock(cm);
        sends[level].push_back(std::move(send));
    }
    wake();
}

// A send from any thread goes out at once when the I/O thread is waiting for its socket: no hand-off.
// Anything already queued goes first (the I/O thread sends it in order), so a caller's sends keep
// their order whichever way each one takes.
bool sessionCore_t::sendNow(sessionSend_t& send) {
    std::unique_lock<std::mutex> io(ioLock, std::try_to_lock);
    // The I/O thread's turns are short: one is waited out rather than handed a queued send.
    for (auto until = std::chrono::steady_clock::now() + kSendWait; !io.owns_lock();) {
        if (std::chrono::steady_clock::now() >= until) return false;
        sessionCpuRelax();
        io.try_lock();
    }
    if (!ioRunning) return false;
    {
        std::lock_guard<std::mutex> lock(cm);
        if (!commands.empty() || !sends[0].empty() || !sends[1].empty() || !sends[2].empty()) return false;
    }
    sendOne(send, sessionNowMs());
    if (host) enet_host_flush(host);
    return true;
}

void sessionCore_t::wake() {
    uint64_t one = 1;
    if (wakeFd >= 0) (void)!write(wakeFd, &one, sizeof one);
}

bool sessionCore_t::ensureHost(uint16_t port) {
    if (host && (port == 0 || port == boundPort)) return true;
    if (host) {
        // Another port: only a host left with nothing but connections already ending can be replaced.
        if (!enums.empty() || inSession || connecting) return false;
        for (auto& [p, l] : links)
            if (l->role != sessionLink_t::CLOSING) return false;
        for (auto& [p, l] : links) {
            p->data = nullptr;
            enet_peer_disconnect_now(p, 0);
        }
        links.clear();
        enet_host_flush(host);
        enet_host_destroy(host);
        host = nullptr;
    }
    ENetAddress addr{};
    addr.host = ENET_HOST_ANY;
    addr.port = port;
    host = sessionCreateEnetHost(&addr, tuning.duplicatePeers);
    if (!host) return false;
    host->intercept = interceptDatagram;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    boundPort = bound.port;
    return true;
}

// Peers without a port of their own take the default one when it is free, so that a peer that
// becomes host after a migration can still be found by a broadcast to that port.
bool sessionCore_t::ensureClientHost(uint16_t port) {
    if (port != 0 || host) return ensureHost(port);
    if (tuning.defaultPort != 0 && ensureHost(tuning.defaultPort)) return true;
    return ensureHost(0);
}

void sessionCore_t::destroyHostIfIdle() {
    if (host && links.empty() && enums.empty() && !inSession && !connecting) {
        enet_host_flush(host);
        enet_host_destroy(host);
        host = nullptr;
        boundPort = 0;
    }
}

bool sessionCore_t::dropForLoss() {
    if (tuning.receiveLoss <= 0) return false;
    if (lossState == 0) lossState = 0x9E3779B97F4A7C15ull ^ tuning.lossSeed;
    lossState ^= lossState << 13;
    lossState ^= lossState >> 7;
    lossState ^= lossState << 17;
    return double(lossState % 1000000) / 1000000.0 < tuning.receiveLoss;
}

int sessionCore_t::onRawDatagram(const uint8_t* data, size_t size, const ENetAddress& from) {
    if (dropForLoss()) return 1;
    for (uint16_t port : tuning.deafToPorts)
        if (from.port == port) return 1;
    if (!sessionLooksLikeDatagram(data, size)) return 0;  // ENet's own
    sessionDatagram_t d;
    if (!sessionParseDatagram(data, size, d)) return 1;   // ours but malformed: dropped
    if (d.kind == DGRAM_ENUM_QUERY) answerEnumQuery(d, from);
    else onEnumResponse(d, from);
    return 1;
}

sessionLink_t* sessionCore_t::openLink(const ENetAddress& to, sessionLink_t::role_t role, uint32_t playerId) {
    ENetPeer* p = enet_host_connect(host, &to, kChannels, SESSION_WIRE_TOKEN);
    if (!p) return nullptr;
    applyPeerTimeout(p);
    auto link = std::make_unique<sessionLink_t>();
    link->peer = p;
    link->role = role;
    link->serial = nextSerial++;
    link->playerId = playerId;
    p->data = link.get();
    sessionLink_t* raw = link.get();
    links[p] = std::move(link);
    return raw;
}

// Minimum and maximum alike: a connection is lost once its oldest unacknowledged record has waited
// that long, however many times ENet has sent it again.
void sessionCore_t::applyPeerTimeout(ENetPeer* peer) {
    if (tuning.peerTimeoutMs != 0) enet_peer_timeout(peer, 0, tuning.peerTimeoutMs, tuning.peerTimeoutMs);
}

void sessionCore_t::sendRecord(sessionLink_t& link, const sessionBytes_t& rec, bool reliable) {
    if (!link.peer) return;
    ENetPacket* pk = enet_packet_create(rec.data(), rec.size(),
                                        reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (pk && enet_peer_send(link.peer, reliable ? 0 : 1, pk) != 0) enet_packet_destroy(pk);
}

// Asks ENet to end the connection once its last reliable records are out; the link stays until
// ENet confirms or the deadline passes.
void sessionCore_t::closeLink(sessionLink_t& link, uint32_t reason, bool initiate) {
    if (link.role == sessionLink_t::CLOSING) return;
    if (sessionMember_t* mem = member(link.playerId); mem && mem->link == &link) mem->link = nullptr;
    link.role = sessionLink_t::CLOSING;
    link.playerId = 0;
    link.deadlineMs = sessionNowMs() + tuning.leaveFlushMs;
    if (initiate) enet_peer_disconnect_later(link.peer, reason);
    // A connection that was not up yet is reset at once, and ENet may hand its slot to the next
    // connection: the link lets go of it and is purged by the timers.
    if (link.peer->state == ENET_PEER_STATE_DISCONNECTED) {
        link.peer->data = nullptr;
        link.peer = nullptr;
    }
}

void sessionCore_t::dropLink(ENetPeer* peer) {
    auto it = links.find(peer);
    if (it == links.end()) return;
    if (sessionMember_t* mem = member(it->second->playerId); mem && mem->link == it->second.get()) mem->link = nullptr;
    peer->data = nullptr;
    links.erase(it);
}

sessionLink_t* sessionCore_t::linkBySerial(uint64_t serial) {
    for (auto& [p, l] : links)
        if (l->serial == serial) return l.get();
    return nullptr;
}

sessionMember_t* sessionCore_t::member(uint32_t id) {
    if (id == 0) return nullptr;
    auto it = members.find(id);
    return it == members.end() ? nullptr : &it->second;
}

void sessionCore_t::announce(sessionMember_t& mem) {
    if (mem.announced) return;
    mem.announced = true;
    postCreate(mem, mem.id == hostId);
}

void sessionCore_t::flushHeld(sessionMember_t& mem) {
    while (!mem.held.empty()) {
        if (postReceive(mem.id, std::move(mem.held.front())) == OVERFLOWED) overflowed.push_back(mem.id);
        mem.held.pop_front();
    }
    mem.heldBytes = 0;
}

void sessionCore_t::deliver(sessionMember_t& mem, const uint8_t* payload, size_t size, bool unsequenced) {
    std::vector<uint8_t> bytes(payload, payload + size);
    if (mem.announced) {
        if (postReceive(mem.id, std::move(bytes), unsequenced) == OVERFLOWED) overflowed.push_back(mem.id);
    } else if (mem.held.size() < tuning.queuedRecordsPerPlayer && mem.heldBytes + size <= tuning.queuedBytesPerPlayer) {
        // Not announced yet: held within the same bounds as the queue it goes to.
        mem.heldBytes += size;
        mem.held.push_back(std::move(bytes));
    } else if (!unsequenced) {
        overflowed.push_back(mem.id);
    }
}

void sessionCore_t::ejectMember(uint32_t id) {
    sessionMember_t* mem = member(id);
    if (!mem || mem->local || !mem->link) return;
    sessionLink_t* link = mem->link;
    onLinkLost(*link, SESSION_DESTROY_CONNECTION_LOST);
    closeLink(*link, 0);
}

// A player that keeps its share of the dispatch queue full loses its connection: its reliable
// records can no longer all be delivered.
void sessionCore_t::ejectOverflowed() {
    while (!overflowed.empty()) {
        uint32_t id = overflowed.back();
        overflowed.pop_back();
        ejectMember(id);
    }
}

void sessionCore_t::dropStalledHandshakes(int64_t now) {
    if (!host) {
        handshakes.clear();
        return;
    }
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* p = &host->peers[i];
        const bool unfinished = !p->data && (p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                             p->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                             p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
        auto it = handshakes.find(p);
        if (!unfinished) {
            if (it != handshakes.end()) handshakes.erase(it);
            continue;
        }
        if (it == handshakes.end() || it->second.first != p->connectID) {
            handshakes[p] = {p->connectID, now};
            applyPeerTimeout(p);  // the slot was reset before this connection took it
            continue;
        }
        if (now - it->second.second >= int64_t(tuning.silentLinkMs)) {
            enet_peer_reset(p);
            handshakes.erase(it);
        }
    }
}

void sessionCore_t::forgetMember(uint32_t id, uint32_t reason) {
    sessionMember_t* mem = member(id);
    if (!mem) return;
    if (mem->announced) postDestroy(id, reason);
    if (mem->link) {
        sessionLink_t* l = mem->link;
        mem->link = nullptr;
        l->playerId = 0;
        closeLink(*l, 0);
    }
    members.erase(id);
}

void sessionCore_t::onEnetEvent(ENetEvent& ev) {
    sessionLink_t* link = ev.peer ? static_cast<sessionLink_t*>(ev.peer->data) : nullptr;
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
        applyPeerTimeout(ev.peer);
        if (!link) {
            // Incoming: it counts only with our token, and only while a session runs.
            if (ev.data != SESSION_WIRE_TOKEN || !(inSession || (connecting && connecting->accepted))) {
                enet_peer_reset(ev.peer);
                return;
            }
            auto l = std::make_unique<sessionLink_t>();
            l->peer = ev.peer;
            l->serial = nextSerial++;
            l->deadlineMs = sessionNowMs() + tuning.silentLinkMs;  // its first record comes at once
            ev.peer->data = l.get();
            links[ev.peer] = std::move(l);
            return;
        }
        if (link->role == sessionLink_t::TO_HOST && connecting) {
            sendRecord(*link, sessionJoinRequest(connecting->desc.applicationGuid, connecting->desc.instanceGuid,
                                                 connecting->name,
                                                 connecting->desc.password));
        } else if (link->role == sessionLink_t::MESH_OUT) {
            sendRecord(*link, sessionMeshHello(desc.instanceGuid, localId));
        }
        return;
    case ENET_EVENT_TYPE_RECEIVE: {
        sessionRecord_t rec;
        if (link && link->role != sessionLink_t::CLOSING &&
            sessionParseRecord(ev.packet->data, ev.packet->dataLength, rec))
            onRecord(*link, rec, ev.channelID);
        enet_packet_destroy(ev.packet);
        return;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
        if (link) {
            if (link->role != sessionLink_t::CLOSING) onLinkLost(*link, ev.data == 1 ? SESSION_DESTROY_NORMAL
                                                                                   : SESSION_DESTROY_CONNECTION_LOST);
            dropLink(ev.peer);
        }
        return;
    default:
        return;
    }
}

void sessionCore_t::onRecord(sessionLink_t& link, const sessionRecord_t& rec, uint8_t channel) {
    // Unsequenced traffic is only ever application data.
    if (channel != 0 && rec.kind != REC_DATA) return;
    switch (link.role) {
    case sessionLink_t::UNKNOWN:
        if (rec.kind == REC_JOIN_REQUEST) onJoinRequest(link, rec);
        else if (rec.kind == REC_MESH_HELLO) onMeshHello(link, rec);
        else closeLink(link, 0);
        return;
    case sessionLink_t::TO_HOST:
    case sessionLink_t::MESH_OUT:
        onJoinerRecord(link, rec);
        return;
    case sessionLink_t::JOINING:
        if (rec.kind == REC_UNREACHABLE) return onUnreachable(link, rec);
        if (rec.kind == REC_JOIN_DONE) {
            link.role = sessionLink_t::MEMBER;
            if (sessionMember_t* mem = member(link.playerId)) {
                announce(*mem);
                flushHeld(*mem);
            }
            return;
        }
        if (rec.kind == REC_DATA) {
            if (sessionMember_t* mem = member(link.playerId))
                deliver(*mem, rec.payload, rec.payloadSize, channel != 0);
        }
        return;
    case sessionLink_t::MEMBER: {
        sessionMember_t* mem = member(link.playerId);
        if (!mem) return;
        if (rec.kind == REC_DATA) {
            deliver(*mem, rec.payload, rec.payloadSize, channel != 0);
            return;
        }
        if (rec.kind == REC_CHECK_ANSWER) {
            if (isHost && mem->checkDeadlineMs != 0 && rec.id == mem->checkNumber) mem->checkDeadlineMs = 0;
            return;
        }
        if (link.playerId != hostId || isHost) return;  // session records are obeyed from the host only
        if (rec.kind == REC_CHECK) {
            sendRecord(link, sessionCheckAnswer(rec.id));
        } else if (rec.kind == REC_MEMBER) {
            onMemberNotice(rec);
        } else if (rec.kind == REC_MEMBER_LEFT) {
            if (rec.id != localId && rec.id != hostId) forgetMember(rec.id, SESSION_DESTROY_NORMAL);
        } else if (rec.kind == REC_TERMINATE) {
            endSession(SESSION_DESTROY_SESSION_TERMINATED, SESSION_E_HOST_TERMINATED, false, true, true);
        }
        return;
    }
    default:
        return;  // MESH_IN, DECIDING: nothing until the session says who they are
    }
}

void sessionCore_t::drainSends() {
    std::deque<std::function<void()>> jobs;
    std::deque<sessionSend_t> batch[3];
    {
        std::lock_guard<std::mutex> lock(cm);
        jobs.swap(commands);
        for (int i = 0; i < 3; ++i) batch[i].swap(sends[i]);
    }
    for (auto& job : jobs) job();
    int64_t now = sessionNowMs();
    for (auto& level : batch)
        for (sessionSend_t& s : level) sendOne(s, now);
}

void sessionCore_t::sendOne(sessionSend_t& s, int64_t now) {
    sessionResult_t result = SESSION_OK;
    bool reliable = (s.flags & SESSION_SEND_GUARANTEED) != 0;
    if (s.deadlineMs != 0 && now > s.deadlineMs) {
        result = SESSION_E_TIMED_OUT;
    } else if (!inSession || !host) {
        result = SESSION_E_NO_CONNECTION;
    } else {
        ENetPacket* pk = enet_packet_create(s.record.data(), s.record.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (!pk) {
            result = SESSION_E_OUT_OF_MEMORY;
        } else {
            bool any = false;
            for (auto& [id, mem] : members) {
                if (mem.local || !mem.announced || !mem.link) continue;
                if (s.target != SESSION_ID_ALL_PLAYERS && s.target != id) continue;
                if (mem.link->role != sessionLink_t::MEMBER) continue;
                if (enet_peer_send(mem.link->peer, reliable ? 0 : 1, pk) == 0) any = true;
            }
            if (pk->referenceCount == 0) enet_packet_destroy(pk);
            if (!any && s.target != SESSION_ID_ALL_PLAYERS) result = SESSION_E_INVALID_PLAYER;
        }
    }
    if (s.handle && !(s.flags & SESSION_SEND_NOCOMPLETE)) postSendComplete(s.handle, s.context, result);
}

void sessionCore_t::publishRtt() {
    std::map<uint32_t, uint32_t> rtt;
    for (auto& [id, mem] : members)
        if (mem.link && mem.link->peer) rtt[id] = mem.link->peer->roundTripTime;
    std::lock_guard<std::mutex> lock(m);
    rttMs.swap(rtt);
}

void sessionCore_t::runTimers() {
    int64_t now = sessionNowMs();
    std::vector<ENetPeer*> expired, released;
    for (auto& [p, l] : links) {
        if (!l->peer) {
            released.push_back(p);
            continue;
        }
        if (l->deadlineMs == 0 || now < l->deadlineMs) continue;
        switch (l->role) {
        case sessionLink_t::UNKNOWN:
        case sessionLink_t::MESH_IN:
        case sessionLink_t::DECIDING:
            closeLink(*l, 0);
            break;
        case sessionLink_t::JOINING: {
            uint32_t id = l->playerId;
            closeLink(*l, 0);
            if (isHost) {
                for (auto& [oid, om] : members)
                    if (om.link && om.link->role == sessionLink_t::MEMBER) sendRecord(*om.link, sessionMemberLeft(id));
            }
            forgetMember(id, SESSION_DESTROY_CONNECTION_LOST);
            break;
        }
        case sessionLink_t::CLOSING:
            expired.push_back(p);
            break;
        default:
            break;
        }
    }
    for (ENetPeer* p : expired) {
        enet_peer_disconnect_now(p, 0);
        dropLink(p);
    }
    for (ENetPeer* p : released) links.erase(p);
    dropStalledHandshakes(now);
    ejectOverflowed();
    runChecks(now);
    reportUnreachable(now);
    if (connecting && now >= connecting->deadlineMs)
        failConnect(connecting->accepted ? SESSION_E_PLAYER_NOT_REACHABLE : SESSION_E_NO_RESPONSE);
    runEnums();
    if (now >= nextRttMs) {
        publishRtt();
        nextRttMs = now + 100;
    }
    destroyHostIfIdle();
}

void sessionCore_t::serviceHost() {
    if (!host) return;
    ENetEvent ev;
    // -1 from the service call is a bad datagram or a transient socket error: never fatal.
    for (int i = 0; i < 256; ++i) {
        int r = enet_host_service(host, &ev, 0);
        if (r <= 0) break;
        onEnetEvent(ev);
        ejectOverflowed();
        if (!host) return;
    }
}

// The socket goes back to the I/O thread when the timer runs out, at once when handBackNow: a
// dispatch thread back to watching before then disarms it (socketToWatch), and nothing wakes.
void sessionCore_t::stopWatching(bool handBackNow) {
    dispatchWatching.store(false);
    itimerspec t{};
    t.it_value.tv_nsec = handBackNow ? 1 : long(std::chrono::nanoseconds(kUnwatchedMax).count());
    timerfd_settime(rewatchFd, 0, &t, nullptr);
    handBackArmed = true;
}

int sessionCore_t::socketToWatch() {
    const int sock = hostSocket.load();
    if (sock < 0) return sock;
    dispatchWatching = true;
    if (handBackArmed) {
        const itimerspec off{};
        timerfd_settime(rewatchFd, 0, &off, nullptr);
        handBackArmed = false;
    }
    return sock;
}

// Only while the I/O thread waits for its socket: what it was in the middle of is never overtaken,
// and records received here join the dispatch queue behind every record received before them.
bool sessionCore_t::serviceForDispatch() {
    std::unique_lock<std::mutex> io(ioLock, std::try_to_lock);
    if (!io.owns_lock()) return false;
    if (!ioRunning || !host) return true;
    ioCore = this;
    serviceHost();
    if (host) enet_host_flush(host);
    ioCore = nullptr;
    return true;
}

// Until a command, a send, a datagram the dispatch thread does not watch for, or the turn's time.
// A datagram that the watching dispatch thread takes, and that thread giving the socket back, need
// no turn: the I/O thread only waits again, with or without the socket.
void sessionCore_t::waitForTurn(int sock, int waitMs) {
    const int64_t end = sessionNowMs() + waitMs;
    for (;;) {
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {rewatchFd, POLLIN, 0}, {sock, POLLIN, 0}};
        const bool blind = sock < 0 || dispatchWatching.load();
        const int left = int(std::max<int64_t>(0, end - sessionNowMs()));
        const int r = poll(fds, blind ? 2 : 3, left);
        uint64_t v;
        if (fds[1].revents & POLLIN) (void)!read(rewatchFd, &v, sizeof v);
        if (fds[0].revents & POLLIN) {
            (void)!read(wakeFd, &v, sizeof v);
            return;
        }
        if (r <= 0 || sessionNowMs() >= end) return;
        if (!blind && fds[2].revents != 0 && !dispatchWatching.load()) return;
    }
}

void sessionCore_t::ioLoop() {
    ioCore = this;
    std::unique_lock<std::mutex> io(ioLock);
    ioRunning = true;
    while (!ioStop) {
        drainSends();
        serviceHost();
        runTimers();
        if (ioStop) break;
        if (host) enet_host_flush(host);
        const int sock = host ? int(host->socket) : -1;
        hostSocket = sock;
        io.unlock();  // senders may use the host meanwhile
        waitForTurn(sock, host ? 5 : 50);
        io.lock();
    }
    ioRunning = false;
    hostSocket = -1;
    if (host) {
        enet_host_destroy(host);
        host = nullptr;
    }
    links.clear();
    ioCore = nullptr;
}
