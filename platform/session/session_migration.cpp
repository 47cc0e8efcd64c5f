// session_migration.cpp - players leaving, the host leaving (migration to the oldest player), session end.
#include "platform/session/session_internal.h"

#include <algorithm>

void sessionCore_t::onLinkLost(sessionLink_t& link, uint32_t reason) {
    uint32_t id = link.playerId;
    if (sessionMember_t* mem = member(id); mem && mem->link == &link) mem->link = nullptr;
    switch (link.role) {
    case sessionLink_t::TO_HOST:
        if (connecting) failConnect(connecting->accepted ? SESSION_E_CONNECTION_LOST : SESSION_E_NO_RESPONSE);
        return;
    case sessionLink_t::MESH_OUT:
        if (connecting) failConnect(SESSION_E_PLAYER_NOT_REACHABLE);
        return;
    case sessionLink_t::JOINING:
    case sessionLink_t::MEMBER:
        break;
    default:
        return;  // nobody yet
    }
    if (id == 0) return;
    if (id == hostId && !isHost) {
        if (connecting) return failConnect(SESSION_E_CONNECTION_LOST);
        return onHostLost(reason);
    }
    if (isHost) {
        for (auto& [oid, om] : members)
            if (oid != id && om.link && (om.link->role == sessionLink_t::MEMBER || om.link->role == sessionLink_t::JOINING))
                sendRecord(*om.link, sessionMemberLeft(id));
    }
    forgetMember(id, reason);
    if (connecting) checkJoinComplete();
}

void sessionCore_t::onHostLost(uint32_t reason) {
    forgetMember(hostId, reason);
    if (!(desc.flags & SESSION_FLAG_MIGRATE_HOST)) {
        endSession(SESSION_DESTROY_CONNECTION_LOST, SESSION_E_CONNECTION_LOST, false, true);
        return;
    }
    // Joiners the old host had not finished can no longer complete.
    std::vector<uint32_t> unfinished;
    for (auto& [id, mem] : members)
        if (!mem.local && !mem.announced) unfinished.push_back(id);
    for (uint32_t id : unfinished) forgetMember(id, SESSION_DESTROY_CONNECTION_LOST);
    // Every remaining player knows the same join order, so all of them pick the same new host.
    const sessionMember_t* oldest = nullptr;
    for (auto& [id, mem] : members)
        if (!oldest || mem.joinOrder < oldest->joinOrder) oldest = &mem;
    if (!oldest) return;
    hostId = oldest->id;
    for (auto& [id, mem] : members) nextJoinOrder = std::max(nextJoinOrder, mem.joinOrder + 1);
    if (hostId == localId) {
        isHost = true;
        std::lock_guard<std::mutex> lock(m);
        hosting = true;
    }
    postHostMigrate(hostId);
}

void sessionCore_t::endSession(uint32_t reason, sessionResult_t terminateReason, bool tellMembers, bool notify,
                               bool hostEnded) {
    if (!inSession) return;
    if (tellMembers) {
        for (auto& [p, l] : links)
            if (l->role == sessionLink_t::MEMBER || l->role == sessionLink_t::JOINING)
                sendRecord(*l, sessionSimpleRecord(REC_TERMINATE));
    }
    for (auto& [id, mem] : members)
        if (!mem.local && mem.announced) postDestroy(id, reason);
    if (sessionMember_t* self = member(localId); self && self->announced) postDestroy(localId, reason);
    // When the host ended the session every player ends its links at once: the host closes its own,
    // and of two players the one with the smaller id closes theirs.
    for (auto& [p, l] : links)
        closeLink(*l, 1, !hostEnded || (l->playerId != hostId && l->playerId != 0 && localId < l->playerId));
    members.clear();
    inSession = false;
    isHost = false;
    localId = hostId = 0;
    desc = sessionAppDesc_t{};
    {
        std::lock_guard<std::mutex> lock(m);
        phase = IDLE;
        hosting = false;
    }
    if (notify) postTerminate(terminateReason);
}

void sessionCore_t::terminateFromHost() {
    endSession(SESSION_DESTROY_SESSION_TERMINATED, SESSION_OK, true, true);
}

// Close: every operation ends, every player is destroyed, the last reliable records go out.
void sessionCore_t::shutdownIo() {
    cancelOps(0, SESSION_CANCEL_ALL_OPERATIONS);
    endSession(SESSION_DESTROY_NORMAL, SESSION_OK, false, false);
    int64_t deadline = sessionNowMs() + tuning.leaveFlushMs;
    while (host && !links.empty() && sessionNowMs() < deadline) {
        enet_host_flush(host);
        serviceHost();
        runTimers();
        if (host) {
            ENetEvent ev;
            if (enet_host_service(host, &ev, 5) > 0) onEnetEvent(ev);
        }
    }
    ioStop = true;
}
