// session_enum.cpp - finding hosts: queries by broadcast or to a named host, and the host's answers.
#include "platform/session/session_internal.h"

#include <algorithm>

namespace {
void sendDatagram(ENetHost* host, const ENetAddress& to, const sessionBytes_t& bytes) {
    ENetBuffer buf;
    buf.data = const_cast<uint8_t*>(bytes.data());
    buf.dataLength = bytes.size();
    enet_socket_send(host->socket, &to, &buf, 1);
}
}  // namespace

sessionResult_t sessionCore_t::startEnum(std::unique_ptr<sessionEnum_t> e, const std::string& hostName,
                                         uint16_t port, uint16_t devicePort) {
    if (!ensureClientHost(devicePort)) return SESSION_E_INVALID_ADDRESS;
    if (!sessionResolve(hostName.empty() ? tuning.broadcastAddress : hostName, port, e->target))
        return SESSION_E_INVALID_ADDRESS;
    e->enumId = sessionAllocateId();  // a random tag, so that answers to an older enumeration do not match
    e->device->AddComponent(SESSION_KEY_PORT, boundPort);
    {
        std::lock_guard<std::mutex> lock(m);
        pendingOps[e->handle] = 1;
    }
    e->nextSendMs = sessionNowMs();
    enums.push_back(std::move(e));
    runEnums();
    return SESSION_PENDING;
}

void sessionCore_t::sendEnumQuery(sessionEnum_t& e) {
    if (host) sendDatagram(host, e.target, sessionEnumQuery(e.application, e.enumId, uint32_t(sessionNowMs())));
}

void sessionCore_t::runEnums() {
    int64_t now = sessionNowMs();
    for (size_t i = 0; i < enums.size();) {
        sessionEnum_t& e = *enums[i];
        if (e.left > 0 && now >= e.nextSendMs) {
            sendEnumQuery(e);
            e.nextSendMs = now + e.retryMs;
            if (e.left != SESSION_INFINITE && --e.left == 0)
                e.endMs = e.timeoutMs == SESSION_INFINITE ? 0 : now + e.timeoutMs;
        }
        if (e.left == 0 && e.endMs != 0 && now >= e.endMs) {
            finishEnum(i, SESSION_OK);
            continue;
        }
        ++i;
    }
}

void sessionCore_t::finishEnum(size_t index, sessionResult_t result) {
    sessionEnum_t& e = *enums[index];
    // The handle is gone before the completion is posted: a handler that has seen the completion
    // and cancels the handle is told it is invalid.
    {
        std::lock_guard<std::mutex> lock(m);
        pendingOps.erase(e.handle);
    }
    postAsyncComplete(e.handle, e.context, result);
    enums.erase(enums.begin() + long(index));
}

void sessionCore_t::cancelOps(sessionHandle_t handle, uint32_t kinds) {
    for (size_t i = enums.size(); i-- > 0;)
        if (handle ? enums[i]->handle == handle : (kinds & SESSION_CANCEL_ENUM) != 0) finishEnum(i, SESSION_E_USER_CANCEL);
    if (connecting && (handle ? connecting->handle == handle : (kinds & SESSION_CANCEL_CONNECT) != 0))
        failConnect(SESSION_E_USER_CANCEL);
}

// An answer is several times the query's size: each source address gets a burst of answers, then a
// few a second, so that the host cannot be used to flood an address whose queries are forged.
bool sessionCore_t::enumAnswerAllowed(uint32_t ipv4, int64_t now) {
    constexpr size_t kTrackedSources = 1024;
    const double burst = tuning.enumAnswerBurst;
    auto refill = [&](sessionAnswerBucket_t& b) {
        b.tokens = std::min(burst, b.tokens + double(now - b.refilledMs) * tuning.enumAnswersPerSecond / 1000.0);
        b.refilledMs = now;
    };
    auto it = answerBuckets.find(ipv4);
    if (it == answerBuckets.end()) {
        if (answerBuckets.size() >= kTrackedSources) {
            // Forget the sources that have their whole burst back; with none to forget, new sources wait.
            for (auto j = answerBuckets.begin(); j != answerBuckets.end();) {
                refill(j->second);
                j = j->second.tokens >= burst ? answerBuckets.erase(j) : std::next(j);
            }
            if (answerBuckets.size() >= kTrackedSources) return false;
        }
        it = answerBuckets.emplace(ipv4, sessionAnswerBucket_t{burst, now}).first;
    }
    refill(it->second);
    if (it->second.tokens < 1) return false;
    it->second.tokens -= 1;
    return true;
}

// Any host of the session answers, the one that took over after a migration included.
void sessionCore_t::answerEnumQuery(const sessionDatagram_t& q, const ENetAddress& from) {
    if (!inSession || !isHost || !host) return;
    if (!q.applicationGuid.isNull() && q.applicationGuid != desc.applicationGuid) return;
    if (!enumAnswerAllowed(from.host, sessionNowMs())) return;
    sessionAppDesc_t d = desc;
    d.password.clear();
    d.currentPlayers = uint32_t(members.size());
    sendDatagram(host, from, sessionEnumResponse(q.enumId, q.stamp, d));
}

void sessionCore_t::onEnumResponse(const sessionDatagram_t& r, const ENetAddress& from) {
    for (auto& e : enums) {
        if (e->enumId != r.enumId) continue;
        if (!e->application.isNull() && r.desc.applicationGuid != e->application) return;
        uint32_t rtt = uint32_t(sessionNowMs()) - r.stamp;
        if (rtt > 60000) return;  // not a stamp of ours
        auto desc = std::make_shared<sessionAppDesc_t>(r.desc);
        std::shared_ptr<sessionAddress_t> sender = sessionAddressOf(from.host, from.port);
        std::shared_ptr<sessionAddress_t> device = e->device->Duplicate();
        void* context = e->context;
        post([this, desc, sender, device, rtt, context] {
            sessionMsgEnumHostsResponse_t msg{desc.get(), sender.get(), device.get(), rtt, context};
            callHandler(SESSION_MSG_ENUM_HOSTS_RESPONSE, &msg);
        });
        return;
    }
}
