// session_join.cpp - hosting, a joiner's way into the mesh, and the host's side of a join.
#include "platform/session/session_internal.h"

#include <algorithm>

namespace {
// Compares the whole of both texts whatever their contents.
bool sameSecret(const std::string& a, const std::string& b) {
    // Unequal lengths already make diff nonzero, which matters because the shorter text is padded
    // with zeros: "a" against "a" plus a zero byte matches in each byte, but 1 ^ 2 = 3 remains.
    // The loop has no early exit on a mismatch.
    unsigned diff = unsigned(a.size() ^ b.size());
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? uint8_t(a[i]) : 0;
        unsigned char y = i < b.size() ? uint8_t(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}
// A player of the session as a MEMBER record describes it.
sessionMember_t memberFromRecord(const sessionRecord_t& rec) {
    sessionNoteId(rec.id);
    sessionMember_t mem;
    mem.id = rec.id;
    mem.joinOrder = rec.joinOrder;
    mem.name = rec.name;
    mem.ipv4 = rec.ipv4;
    mem.port = rec.port;
    return mem;
}
}  // namespace

// The port is opened before any session field changes, so a failure there leaves the old
// description in place. The host takes join order 0 and joiners count up from 1, which makes the
// host the oldest player.
sessionResult_t sessionCore_t::startHost(sessionAppDesc_t d, uint16_t port, std::string name) {
    if (inSession || connecting) return SESSION_E_ALREADY_CONNECTED;
    if (!ensureHost(port)) return SESSION_E_INVALID_ADDRESS;
    desc = std::move(d);
    desc.instanceGuid = sessionGuid_t::random();
    desc.currentPlayers = 0;
    if (!(desc.flags & SESSION_FLAG_REQUIRE_PASSWORD)) desc.password.clear();
    localId = sessionAllocateId();
    hostId = localId;
    isHost = true;
    inSession = true;
    nextJoinOrder = 1;
    sessionMember_t self;
    self.id = localId;
    self.joinOrder = 0;
    self.name = std::move(name);
    self.port = boundPort;
    self.local = true;
    members[localId] = self;
    {
        // phase and hosting are written under m here, while members, the ids and inSession are
        // changed without it.
        std::lock_guard<std::mutex> lock(m);
        phase = IN_SESSION;
        hosting = true;
    }
    announce(members[localId]);
    return SESSION_OK;
}

// Returns SESSION_PENDING once the link to the host is opening; the outcome arrives later through
// postConnectComplete, from checkJoinComplete or failConnect. A failure returned directly from
// here posts no completion, and connecting stays empty.
sessionResult_t sessionCore_t::startConnect(std::unique_ptr<sessionConnect_t> op, const std::string& hostName,
                                            uint16_t port, uint16_t devicePort) {
    if (inSession || connecting) return SESSION_E_ALREADY_CONNECTED;
    ENetAddress to{};
    if (!sessionResolve(hostName, port, to)) return SESSION_E_INVALID_ADDRESS;
    if (!ensureClientHost(devicePort)) return SESSION_E_INVALID_ADDRESS;
    op->hostAddress = to;
    op->deadlineMs = sessionNowMs() + tuning.joinTimeoutMs;
    // The host's player id is not known yet, so the link carries 0 until the accept record
    // supplies it.
    if (!openLink(to, sessionLink_t::TO_HOST, 0)) return SESSION_E_GENERIC;
    {
        std::lock_guard<std::mutex> lock(m);
        phase = CONNECTING;
        pendingOps[op->handle] = 2;
    }
    connecting = std::move(op);
    return SESSION_PENDING;
}

// ---- host side

void sessionCore_t::onJoinRequest(sessionLink_t& link, const sessionRecord_t& rec) {
    auto refuse = [&](sessionResult_t result) {
        sendRecord(link, sessionJoinRefused(result));
        closeLink(link, 0);
    };
    if (rec.token != SESSION_WIRE_TOKEN) return closeLink(link, 0);
    if (!inSession || !isHost) return refuse(SESSION_E_NOT_HOST);
    if (rec.desc.applicationGuid != desc.applicationGuid) return refuse(SESSION_E_INVALID_APPLICATION);
    // A null instance guid means the joiner named no particular session, so a matching application
    // is enough.
    if (!rec.desc.instanceGuid.isNull() && rec.desc.instanceGuid != desc.instanceGuid)
        return refuse(SESSION_E_INVALID_INSTANCE);
    if ((desc.flags & SESSION_FLAG_REQUIRE_PASSWORD) && !sameSecret(rec.password, desc.password))
        return refuse(SESSION_E_INVALID_PASSWORD);
    // Links waiting for the application's answer hold a place although they are not in members
    // yet. With maxPlayers 4, three members and one link deciding, 3 + 1 >= 4 refuses the next
    // request. A maxPlayers of 0 means no limit.
    size_t deciding = 0;
    for (auto& [p, l] : links)
        if (l->role == sessionLink_t::DECIDING) ++deciding;
    if (desc.maxPlayers != 0 && members.size() + deciding >= desc.maxPlayers) return refuse(SESSION_E_SESSION_FULL);

    link.role = sessionLink_t::DECIDING;
    link.joinName = rec.name;
    link.deadlineMs = sessionNowMs() + tuning.joinTimeoutMs;
    // The posted callback keeps the serial, not the link, because the link may be gone by the time
    // the handler answers; decideJoin looks it up again.
    uint64_t serial = link.serial;
    std::shared_ptr<sessionAddress_t> who = sessionAddressOf(link.peer->address.host, link.peer->address.port);
    std::shared_ptr<sessionAddress_t> device = sessionAddressOf(0, boundPort);
    // Capturing both shared pointers keeps the addresses alive while the handler reads the raw
    // pointers in msg.
    post([this, serial, who, device] {
        sessionMsgIndicateConnect_t msg{who.get(), device.get(), nullptr, 0, nullptr};
        sessionResult_t r = callHandler(SESSION_MSG_INDICATE_CONNECT, &msg);
        bool accept = !sessionFailed(r) && msg.replySize <= SESSION_MAX_REPLY;
        std::vector<uint8_t> reply;
        // The reply is copied before SESSION_MSG_RETURN_BUFFER hands the buffer back to the
        // application. A reply above SESSION_MAX_REPLY turns the join into a rejection, but its
        // buffer is still returned.
        if (accept && msg.replyData && msg.replySize) {
            const uint8_t* p = static_cast<const uint8_t*>(msg.replyData);
            reply.assign(p, p + msg.replySize);
        }
        command([this, serial, accept, reply = std::move(reply)]() mutable { decideJoin(serial, accept, std::move(reply)); });
        if (msg.replyData) {
            sessionMsgReturnBuffer_t rb{SESSION_OK, msg.replyData, msg.replyContext};
            callHandler(SESSION_MSG_RETURN_BUFFER, &rb);
        }
    });
}

// Finishes a join once the handler has answered. Hosting state and player count are tested again
// because both may have changed meanwhile, and a link that is gone or no longer DECIDING is
// ignored.
void sessionCore_t::decideJoin(uint64_t serial, bool accept, std::vector<uint8_t> reply) {
    sessionLink_t* link = linkBySerial(serial);
    if (!link || link->role != sessionLink_t::DECIDING) return;
    sessionResult_t refusal = SESSION_OK;
    if (!inSession || !isHost) refusal = SESSION_E_NOT_HOST;
    else if (!accept) refusal = SESSION_E_HOST_REJECTED;
    else if (desc.maxPlayers != 0 && members.size() >= desc.maxPlayers) refusal = SESSION_E_SESSION_FULL;
    if (refusal != SESSION_OK) {
        sendRecord(*link, sessionJoinRefused(refusal));
        closeLink(*link, 0);
        return;
    }
    sessionMember_t joiner;
    joiner.id = sessionAllocateId();
    joiner.joinOrder = nextJoinOrder++;
    joiner.name = link->joinName;
    joiner.ipv4 = link->peer->address.host;
    joiner.port = link->peer->address.port;
    joiner.link = link;
    link->role = sessionLink_t::JOINING;
    link->playerId = joiner.id;
    link->deadlineMs = sessionNowMs() + tuning.joinTimeoutMs;

    // The accept has to go first: onJoinerRecord fails the connect if a MEMBER record arrives
    // before it.
    sendRecord(*link, sessionJoinAccept(joiner.id, localId, joiner.joinOrder, desc, reply.data(), reply.size()));
    sessionBytes_t notice = sessionMember(joiner.id, joiner.joinOrder, joiner.ipv4, joiner.port, joiner.name);
    uint16_t count = 0;
    // One pass sends the roster to the joiner and the joiner's notice to the linked players. Other
    // JOINING players were sent their full roster in an earlier call, so they take the notice as
    // news, not as part of their roster count.
    for (auto& [id, mem] : members) {
        sendRecord(*link, sessionMember(mem.id, mem.joinOrder, mem.ipv4, mem.port, mem.name));
        ++count;
        if (mem.link && (mem.link->role == sessionLink_t::MEMBER || mem.link->role == sessionLink_t::JOINING))
            sendRecord(*mem.link, notice);
    }
    sendRecord(*link, sessionRosterEnd(count));
    // Stored only after the loop, so the joiner is neither in its own roster nor in count. With
    // three players present it gets three MEMBER records and a count of 3.
    members[joiner.id] = std::move(joiner);
}

// ---- joiner side

void sessionCore_t::onJoinerRecord(sessionLink_t& link, const sessionRecord_t& rec) {
    if (!connecting) return;
    sessionConnect_t& op = *connecting;
    if (link.role == sessionLink_t::MESH_OUT) {
        if (rec.kind == REC_MESH_WELCOME) {
            // The welcome must carry the id this link was opened for; another id means a different
            // player answered at that address.
            if (rec.id != link.playerId) return failConnect(SESSION_E_PLAYER_NOT_REACHABLE);
            link.role = sessionLink_t::MEMBER;
            checkJoinComplete();
        } else if (rec.kind == REC_DATA) {
            if (sessionMember_t* mem = member(link.playerId)) deliver(*mem, rec.payload, rec.payloadSize);
        }
        return;
    }
    switch (rec.kind) {
    case REC_JOIN_REFUSED:
        // The host closes the link itself after sending a refusal, hence hostCloses.
        return failConnect(rec.result, true);
    case REC_JOIN_ACCEPT:
        if (op.accepted) return;
        if (rec.desc.applicationGuid != op.desc.applicationGuid) return failConnect(SESSION_E_INVALID_APPLICATION);
        op.accepted = true;
        op.reply = rec.reply;
        op.ownJoinOrder = rec.joinOrder;
        localId = rec.id;
        hostId = rec.hostId;
        sessionNoteId(localId);
        sessionNoteId(hostId);
        desc = rec.desc;
        // From now on onLinkLost can tell that this link belongs to the host, which matters once
        // its role becomes MEMBER.
        link.playerId = hostId;
        {
            sessionMember_t self;
            self.id = localId;
            self.joinOrder = rec.joinOrder;
            self.name = op.name;
            self.port = boundPort;
            self.local = true;
            members[localId] = self;
        }
        return;
    case REC_MEMBER:
        if (!op.accepted) return failConnect(SESSION_E_GENERIC);
        if (op.rosterDone) return onMemberNotice(rec);
        // Counted before the duplicate test, because the host's total covers each record it sent,
        // including those skipped here.
        ++op.rosterSeen;
        if (rec.id == localId || members.count(rec.id)) return;
        {
            sessionMember_t mem = memberFromRecord(rec);
            // The host stores no ipv4 for itself in startHost, so its address is taken from the
            // link that reached it.
            if (rec.id == hostId) {
                mem.ipv4 = link.peer->address.host;
                mem.port = link.peer->address.port;
                mem.link = &link;
            }
            members[rec.id] = std::move(mem);
        }
        return;
    case REC_ROSTER_END:
        if (!op.accepted || op.rosterDone) return failConnect(SESSION_E_GENERIC);
        // A count that differs from the records seen, or a roster without the host, ends the
        // attempt before any mesh link is opened.
        if (rec.count != op.rosterSeen || !member(hostId)) return failConnect(SESSION_E_GENERIC);
        op.rosterDone = true;
        // The newcomer dials the players already present; players who join later dial this one and
        // arrive through onMeshHello.
        for (auto& [id, mem] : members) {
            if (mem.local || id == hostId || mem.link) continue;
            ENetAddress to{};
            to.host = mem.ipv4;
            to.port = mem.port;
            sessionLink_t* l = openLink(to, sessionLink_t::MESH_OUT, id);
            if (!l) return failConnect(SESSION_E_PLAYER_NOT_REACHABLE);
            // Passing this deadline does not fail the join; reportUnreachable then tells the host
            // about the player.
            l->deadlineMs = sessionNowMs() + tuning.meshReportMs;
            mem.link = l;
        }
        checkJoinComplete();
        return;
    case REC_MEMBER_LEFT:
        if (op.rosterDone && rec.id != localId && rec.id != hostId) {
            forgetMember(rec.id, SESSION_DESTROY_NORMAL);
            // The player that left may have been the last one still awaited, so its departure can
            // complete the join.
            checkJoinComplete();
        }
        return;
    case REC_DATA:
        if (sessionMember_t* mem = member(hostId)) deliver(*mem, rec.payload, rec.payloadSize);
        return;
    default:
        return;
    }
}

// Called after each event that could settle the last open link, and returns quietly until all are
// settled. With own order 3 it waits for players 1 and 2 but not for 4; the host is checked
// separately.
void sessionCore_t::checkJoinComplete() {
    if (!connecting || !connecting->rosterDone) return;
    sessionConnect_t& op = *connecting;
    // Every older player must be linked; newer joiners are announced as their links come up.
    for (auto& [id, mem] : members) {
        if (mem.local || id == hostId || mem.joinOrder > op.ownJoinOrder) continue;
        if (!mem.link || mem.link->role != sessionLink_t::MEMBER) return;
    }
    sessionMember_t* hostMember = member(hostId);
    if (!hostMember || !hostMember->link) return failConnect(SESSION_E_CONNECTION_LOST);
    sendRecord(*hostMember->link, sessionSimpleRecord(REC_JOIN_DONE));
    hostMember->link->role = sessionLink_t::MEMBER;
    inSession = true;
    isHost = false;
    nextJoinOrder = op.ownJoinOrder + 1;
    // Keeps the counter above each known order, so that this player hands out unused numbers if it
    // becomes host. Own order 3 and a known player with order 5 give 6.
    for (auto& [id, mem] : members) nextJoinOrder = std::max(nextJoinOrder, mem.joinOrder + 1);
    {
        std::lock_guard<std::mutex> lock(m);
        phase = IN_SESSION;
        hosting = false;
        pendingOps.erase(op.handle);
    }
    std::vector<sessionMember_t*> order;
    // Newer players without a finished link are left out; verifyMeshIn announces them later, since
    // inSession is now true.
    for (auto& [id, mem] : members)
        if (mem.local || (mem.link && mem.link->role == sessionLink_t::MEMBER)) order.push_back(&mem);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->joinOrder < b->joinOrder; });
    // Players are announced oldest first, then the completion is posted, and only then is held
    // data released, so data follows the announcement of its sender. op refers into connecting, so
    // the reset must come last.
    for (sessionMember_t* mem : order) announce(*mem);
    postConnectComplete(op.handle, op.context, SESSION_OK, std::move(op.reply));
    for (sessionMember_t* mem : order) flushHeld(*mem);
    connecting.reset();
}

// Taking the operation out of connecting first makes any further call return at once, so only one
// completion is posted. No player has been announced during a connect, so members are cleared
// without destroy notices.
void sessionCore_t::failConnect(sessionResult_t result, bool hostCloses) {
    if (!connecting) return;
    std::unique_ptr<sessionConnect_t> op = std::move(connecting);
    // The handle is gone before the completion is posted: a handler that has seen the completion
    // and cancels the handle is told it is invalid.
    {
        std::lock_guard<std::mutex> lock(m);
        phase = IDLE;
        pendingOps.erase(op->handle);
    }
    postConnectComplete(op->handle, op->context, result, {});
    for (auto& [p, l] : links) closeLink(*l, 0, !(hostCloses && l->role == sessionLink_t::TO_HOST));
    members.clear();
    localId = hostId = 0;
    desc = sessionAppDesc_t{};
}

// ---- mesh links from newer joiners

void sessionCore_t::onMeshHello(sessionLink_t& link, const sessionRecord_t& rec) {
    // Without the null test, a player with no session would match a hello that also carries a null
    // instance guid.
    if (rec.token != SESSION_WIRE_TOKEN || rec.id == localId || desc.instanceGuid.isNull() ||
        rec.desc.instanceGuid != desc.instanceGuid)
        return closeLink(link, 0);
    link.playerId = rec.id;
    link.role = sessionLink_t::MESH_IN;
    link.deadlineMs = sessionNowMs() + tuning.joinTimeoutMs;
    if (sessionMember_t* mem = member(rec.id)) verifyMeshIn(*mem);
}

void sessionCore_t::onMemberNotice(const sessionRecord_t& rec) {
    if (rec.id == localId || members.count(rec.id)) return;
    nextJoinOrder = std::max(nextJoinOrder, rec.joinOrder + 1);
    sessionMember_t& stored = members[rec.id] = memberFromRecord(rec);
    verifyMeshIn(stored);
}

// A joiner's link counts once the host has announced that player at that very address.
void sessionCore_t::verifyMeshIn(sessionMember_t& mem) {
    // A player that already has a link keeps it; a second hello under the same id cannot replace
    // it.
    if (mem.link || mem.local) return;
    for (auto& [p, l] : links) {
        if (l->role != sessionLink_t::MESH_IN || l->playerId != mem.id) continue;
        if (p->address.host != mem.ipv4 || p->address.port != mem.port) continue;
        l->role = sessionLink_t::MEMBER;
        l->deadlineMs = 0;
        mem.link = l.get();
        sendRecord(*l, sessionMeshWelcome(localId));
        // During a connect the announcement is left to checkJoinComplete, which puts the players
        // in join order.
        if (inSession) {
            announce(mem);
            flushHeld(mem);
        }
        return;
    }
}

// ---- a player that a joiner cannot reach

// The joiner's word alone removes nobody: the host asks the player to answer, and drops it only when
// it does not answer the host either. A player that answers keeps its place; the joiner then fails
// with "player not reachable" when its own time runs out.
void sessionCore_t::onUnreachable(sessionLink_t& joiner, const sessionRecord_t& rec) {
    if (!isHost || rec.id == localId || rec.id == joiner.playerId) return;
    sessionMember_t* mem = member(rec.id);
    // A check already running is not restarted, so repeated reports cannot push its deadline back.
    if (!mem || !mem->link || mem->link->role != sessionLink_t::MEMBER || mem->checkDeadlineMs != 0) return;
    mem->checkNumber = sessionAllocateId();
    mem->checkDeadlineMs = sessionNowMs() + tuning.checkAnswerMs;
    sendRecord(*mem->link, sessionCheck(mem->checkNumber));
}

void sessionCore_t::runChecks(int64_t now) {
    if (!isHost) return;
    // Ids are collected first, so that ejecting a player cannot disturb the walk over members.
    std::vector<uint32_t> silent;
    for (auto& [id, mem] : members)
        if (mem.checkDeadlineMs != 0 && now >= mem.checkDeadlineMs) silent.push_back(id);
    for (uint32_t id : silent) ejectMember(id);
}

void sessionCore_t::reportUnreachable(int64_t now) {
    if (!connecting || !connecting->rosterDone) return;
    sessionMember_t* hostMember = member(hostId);
    if (!hostMember || !hostMember->link) return;
    for (auto& [p, l] : links) {
        if (l->role != sessionLink_t::MESH_OUT || l->deadlineMs == 0 || now < l->deadlineMs) continue;
        // Zero marks the link as reported, so the host hears of it once. The link stays MESH_OUT
        // and a late welcome still counts.
        l->deadlineMs = 0;
        sendRecord(*hostMember->link, sessionUnreachable(l->playerId));
    }
}
