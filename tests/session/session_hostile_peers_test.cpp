// session_hostile_peers_test.cpp - a host on 127.0.0.1 under bursts and hostile peers: a legitimate burst
// arrives whole, a flooding player gets its share of the dispatch queue and no more, silent and half-open
// connections give their slots back, a player that answers nobody is dropped when a joiner cannot reach
// it (and one that answers the host is not), enumeration answers are rate-limited per source.
#include "session_test_peer.h"

#include "platform/session/session_wire.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int kDeadlineMs = 60000;

std::vector<uint8_t> tagged(char tag, uint32_t n, size_t size) {
    std::vector<uint8_t> b(size, uint8_t('a' + n % 26));
    b[0] = uint8_t(tag);
    std::memcpy(b.data() + 1, &n, 4);
    return b;
}

bool isTagged(const std::vector<uint8_t>& b, char tag) { return !b.empty() && b[0] == uint8_t(tag); }

void send(testPeer_t& p, uint32_t to, const std::vector<uint8_t>& b, bool guaranteed) {
    ASSERT_EQ(p.peer.SendTo(to, b.data(), uint32_t(b.size()), 0, nullptr, nullptr,
                            (guaranteed ? SESSION_SEND_GUARANTEED : 0u) | SESSION_SEND_NOLOOPBACK),
              SESSION_PENDING);
}

size_t countTagged(testPeer_t& p, uint32_t sender, char tag) {
    size_t n = 0;
    for (auto& b : p.from(sender)) n += isTagged(b, tag);
    return n;
}

uint32_t idOf(testPeer_t& p) {
    std::lock_guard<std::mutex> lock(p.mu);
    return p.localId;
}

// A host and the players that join it, each started and joined in turn.
struct session_t {
    std::unique_ptr<testPeer_t> host;
    std::vector<std::unique_ptr<testPeer_t>> players;
    uint16_t port = freeUdpPort();
    explicit session_t(sessionTuning_t hostTuning = loopbackTuning()) {
        host = std::make_unique<testPeer_t>("hote", hostTuning);
    }
    void start() {
        ASSERT_EQ(host->start(), SESSION_OK);
        ASSERT_EQ(host->host(port), SESSION_OK);
    }
    testPeer_t& join(const std::string& name) {
        players.push_back(std::make_unique<testPeer_t>(name));
        testPeer_t& p = *players.back();
        EXPECT_EQ(p.start(), SESSION_OK);
        EXPECT_EQ(p.join(port), SESSION_OK) << name;
        EXPECT_TRUE(host->waitPlayers(players.size() + 1, kDeadlineMs));
        return p;
    }
};

// An ENet host of our own, speaking the session's transport settings, for peers that misbehave.
ENetHost* rawClient(size_t slots) {
    ENetHost* h = enet_host_create(nullptr, slots, 2, 0, 0);
    if (h) h->checksum = enet_crc32;
    return h;
}

ENetPeer* rawConnect(ENetHost* h, uint16_t port) {
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = port;
    return enet_host_connect(h, &to, 2, SESSION_WIRE_TOKEN);
}

// 2,000 chat-sized records sent at once all arrive, in order, and the sender stays in the session
// (a small ENet waiting-data limit refused the reliable packets behind the first hundred or so and
// the link broke, leaving the sender host of a session of its own).
TEST(sessionBurst, twoThousandGuaranteedRecordsSentAtOnceAllArriveAndTheSessionHolds) {
    session_t s;
    s.start();
    testPeer_t& talker = s.join("bavard");
    const uint32_t hostId = idOf(*s.host), talkerId = idOf(talker);
    constexpr uint32_t n = 2000;
    for (uint32_t i = 0; i < n; ++i) send(talker, hostId, tagged('C', i, 150), true);
    ASSERT_TRUE(s.host->waitFor([&] {
        size_t got = 0;
        for (auto& m : s.host->log) got += m.msgId == SESSION_MSG_RECEIVE && m.player == talkerId;
        return got >= n;
    }, kDeadlineMs)) << countTagged(*s.host, talkerId, 'C') << " of " << n;
    auto got = s.host->from(talkerId);
    ASSERT_EQ(got.size(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(got[i], tagged('C', i, 150)) << i;
    std::lock_guard<std::mutex> lock(talker.mu);
    EXPECT_EQ(talker.hostId, hostId);
    EXPECT_EQ(talker.names.size(), 2u);
}

// Unsequenced records from a flooding player beyond half its share of the queue are dropped, so a
// record from another player sent after the flood waits behind that share at most, and the flooder,
// which sent nothing guaranteed past its share, stays.
TEST(sessionFlood, unsequencedFloodIsCutToHalfItsShareAndOthersWaitBehindNoMore) {
    sessionTuning_t tuning = loopbackTuning();
    tuning.queuedRecordsPerPlayer = 200;
    session_t s(tuning);
    std::atomic<uint32_t> slowSender{0};
    // A slow handler for the flooder's records, so that they pile up in the queue.
    s.host->before = [&](uint32_t msgId, void* msg) {
        if (msgId == SESSION_MSG_RECEIVE && static_cast<sessionMsgReceive_t*>(msg)->senderId == slowSender.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    s.start();
    testPeer_t& flooder = s.join("inondeur");
    testPeer_t& player = s.join("joueur");
    const uint32_t hostId = idOf(*s.host), flooderId = idOf(flooder), playerId = idOf(player);
    slowSender = flooderId;

    constexpr uint32_t flood = 1000;
    for (uint32_t i = 0; i < flood; ++i) send(flooder, hostId, tagged('U', i, 20), false);
    send(flooder, hostId, tagged('E', 0, 8), true);
    send(player, hostId, tagged('P', 0, 8), true);
    ASSERT_TRUE(s.host->waitFor([&] {
        bool end = false, ping = false;
        for (auto& m : s.host->log) {
            end = end || (m.player == flooderId && isTagged(m.data, 'E'));
            ping = ping || (m.player == playerId && isTagged(m.data, 'P'));
        }
        return end && ping;
    }, kDeadlineMs));
    size_t before = 0, delivered = 0;
    {
        std::lock_guard<std::mutex> lock(s.host->mu);
        bool pingSeen = false;
        for (auto& m : s.host->log) {
            if (m.msgId != SESSION_MSG_RECEIVE) continue;
            if (m.player == playerId && isTagged(m.data, 'P')) pingSeen = true;
            if (m.player == flooderId && isTagged(m.data, 'U')) {
                ++delivered;
                if (!pingSeen) ++before;
            }
        }
        EXPECT_TRUE(s.host->names.count(flooderId)) << "the flooder sent nothing guaranteed past its share";
    }
    // Half of 200 queued at most when the flood arrived, plus what the slow handler took meanwhile.
    EXPECT_LT(delivered, flood / 2) << "unsequenced records beyond the share were queued";
    EXPECT_LT(before, flood / 2) << "the other player's record waited behind the whole flood";
}

// A player whose guaranteed records overflow its share of the queue (here while the handler is held)
// is disconnected; the host's other player stays and its record is delivered.
TEST(sessionFlood, playerThatOverflowsItsShareWithGuaranteedRecordsIsDisconnected) {
    sessionTuning_t tuning = loopbackTuning();
    tuning.queuedRecordsPerPlayer = 200;
    session_t s(tuning);
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool held = false;
    std::atomic<uint32_t> heldSender{0};
    s.host->before = [&](uint32_t msgId, void* msg) {
        if (msgId != SESSION_MSG_RECEIVE || static_cast<sessionMsgReceive_t*>(msg)->senderId != heldSender.load())
            return;
        std::unique_lock<std::mutex> lock(gateMutex);
        gateOpened.wait(lock, [&] { return !held; });
    };
    s.start();
    testPeer_t& flooder = s.join("inondeur");
    testPeer_t& player = s.join("joueur");
    const uint32_t hostId = idOf(*s.host), flooderId = idOf(flooder), playerId = idOf(player);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        held = true;
    }
    heldSender = flooderId;
    // Sends fail once the flooder has lost the host.
    for (uint32_t i = 0; i < 1000; ++i) {
        auto b = tagged('G', i, 40);
        flooder.peer.SendTo(hostId, b.data(), uint32_t(b.size()), 0, nullptr, nullptr, SESSION_SEND_GUARANTEED);
    }
    // The flooder loses the host while the host's handler is still held.
    const bool cut = flooder.waitFor([&] { return !flooder.names.count(hostId); }, kDeadlineMs);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        held = false;
    }
    gateOpened.notify_all();
    ASSERT_TRUE(cut) << "the host kept a player that overflowed its share";
    send(player, hostId, tagged('P', 0, 8), true);
    EXPECT_TRUE(s.host->waitFor([&] {
        return !s.host->names.count(flooderId) && s.host->names.count(playerId) &&
               [&] {
                   for (auto& m : s.host->log)
                       if (m.player == playerId && isTagged(m.data, 'P')) return true;
                   return false;
               }();
    }, kDeadlineMs));
    EXPECT_LT(countTagged(*s.host, flooderId, 'G'), 1000u);
    EXPECT_TRUE(player.waitFor([&] { return !player.names.count(flooderId); }, kDeadlineMs))
        << "the host told its players";
    std::lock_guard<std::mutex> lock(player.mu);
    EXPECT_EQ(player.hostId, hostId);
}

// Sixteen connections from one address that never finish their handshake, or that finish it and say
// nothing, use up that address's slots; they are dropped within seconds and a joiner from the same
// address gets in well inside its own join time.
struct slotHog_t {
    const char* name;
    bool completeHandshake;
};

class sessionSlots : public ::testing::TestWithParam<slotHog_t> {};

int ENET_CALLBACK deaf(ENetHost*, ENetEvent*) { return 1; }  // every datagram is swallowed

TEST_P(sessionSlots, connectionsThatSayNothingGiveTheirSlotsBackToAJoiner) {
    session_t s;
    s.start();
    ENetHost* hog = rawClient(16);
    ASSERT_NE(hog, nullptr);
    for (int i = 0; i < 16; ++i) ASSERT_NE(rawConnect(hog, s.port), nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> connected{0};
    std::thread service;
    if (GetParam().completeHandshake) {
        // Connected, acknowledging what comes, never sending a record.
        service = std::thread([&] {
            while (!stop) {
                ENetEvent ev;
                while (enet_host_service(hog, &ev, 5) > 0)
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connected;
                    else if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
        while (connected.load() < 16 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(connected.load(), 16);
    } else {
        // The connects go out; nothing that comes back is ever seen or acknowledged.
        hog->intercept = deaf;
        enet_host_flush(hog);
    }
    testPeer_t joiner("joueur");  // join time of the loopback tuning: 20 s
    ASSERT_EQ(joiner.start(), SESSION_OK);
    EXPECT_EQ(joiner.join(s.port), SESSION_OK);
    EXPECT_TRUE(s.host->waitPlayers(2, kDeadlineMs));
    stop = true;
    if (service.joinable()) service.join();
    enet_host_destroy(hog);
}

INSTANTIATE_TEST_SUITE_P(hogs, sessionSlots,
                         ::testing::Values(slotHog_t{"halfOpen", false}, slotHog_t{"silent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player that joined and keeps its connection to the host alive but answers nothing of the session
// (a raw ENet client with no slot for other connections): a joiner cannot reach it and tells the host,
// the host's check goes unanswered, the player is dropped and the join goes on.
TEST(sessionUnreachableClaim, playerThatAnswersNobodyIsDroppedAndTheJoinGoesOn) {
    session_t s;
    s.start();
    ENetHost* mute = rawClient(1);  // one slot: the host's
    ASSERT_NE(mute, nullptr);
    ASSERT_NE(rawConnect(mute, s.port), nullptr);
    std::atomic<bool> stop{false};
    std::thread service([&] {
        auto reliable = [](ENetPeer* p, const sessionBytes_t& b) {
            enet_peer_send(p, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
        };
        while (!stop) {
            ENetEvent ev;
            while (enet_host_service(mute, &ev, 5) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    reliable(ev.peer, sessionJoinRequest(testApplication, sessionGuid_t{}, "muet", ""));
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    sessionRecord_t rec;
                    if (sessionParseRecord(ev.packet->data, ev.packet->dataLength, rec) && rec.kind == REC_ROSTER_END)
                        reliable(ev.peer, sessionSimpleRecord(REC_JOIN_DONE));
                    enet_packet_destroy(ev.packet);  // a check, like everything else, goes unanswered
                }
            }
        }
    });
    ASSERT_TRUE(s.host->waitPlayers(2, kDeadlineMs));
    testPeer_t joiner("joueur");  // join time of the loopback tuning: 20 s
    ASSERT_EQ(joiner.start(), SESSION_OK);
    EXPECT_EQ(joiner.join(s.port), SESSION_OK);
    EXPECT_TRUE(s.host->waitFor([&] {
        for (auto& [id, name] : s.host->names)
            if (name == "muet") return false;
        return s.host->names.size() == 2;
    }, kDeadlineMs));
    {
        std::lock_guard<std::mutex> lock(joiner.mu);
        EXPECT_EQ(joiner.names.size(), 2u);
    }
    stop = true;
    service.join();
    enet_host_destroy(mute);
}

// A joiner that cannot reach a player which still answers the host cannot have it removed: the
// player keeps its place and the joiner is refused with "player not reachable".
TEST(sessionUnreachableClaim, playerThatAnswersTheHostKeepsItsPlaceAndTheJoinerIsRefused) {
    uint16_t port = freeUdpPort(), memberPort = freeUdpPort();
    testPeer_t host("hote"), member("membre");
    ASSERT_EQ(host.start(), SESSION_OK);
    ASSERT_EQ(host.host(port), SESSION_OK);
    ASSERT_EQ(member.start(), SESSION_OK);
    ASSERT_EQ(member.join(port, "", kDeadlineMs, memberPort), SESSION_OK);
    sessionTuning_t tuning = loopbackTuning();
    tuning.joinTimeoutMs = 12000;  // past the report (3 s) and the host's check (5 s more)
    tuning.deafToPorts = {memberPort};
    testPeer_t joiner("joueur", tuning);
    ASSERT_EQ(joiner.start(), SESSION_OK);
    EXPECT_EQ(joiner.join(port), SESSION_E_PLAYER_NOT_REACHABLE);
    EXPECT_TRUE(host.waitPlayers(2, kDeadlineMs));
    EXPECT_EQ(host.count(SESSION_MSG_DESTROY_PLAYER), 0u) << "the host dropped a player that answers it";
    uint32_t hostId = 0;
    {
        std::lock_guard<std::mutex> lock(host.mu);
        hostId = host.localId;
    }
    std::lock_guard<std::mutex> lock(member.mu);
    EXPECT_EQ(member.names.size(), 2u);
    EXPECT_EQ(member.hostId, hostId);
}

// A burst of enumeration queries from one address gets a burst of answers, then a few a second.
TEST(sessionEnumAnswers, queriesFromOneAddressAreAnsweredAtALimitedRate) {
    session_t s;
    s.start();
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.sin_port = htons(s.port);
    const auto started = std::chrono::steady_clock::now();
    constexpr int queries = 300;
    for (int i = 0; i < queries; ++i) {
        sessionBytes_t q = sessionEnumQuery(testApplication, uint32_t(i + 1), 0);
        sendto(sock, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
    }
    // Answers for two seconds: the burst comes at once, the refill at a few a second.
    int answers = 0;
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        const int left = 2000 - int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        if (left <= 0) break;
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, left) != 1) break;
        uint8_t buf[1500];
        ssize_t n = recv(sock, buf, sizeof buf, 0);
        sessionDatagram_t d;
        if (n > 0 && sessionParseDatagram(buf, size_t(n), d) && d.kind == DGRAM_ENUM_RESPONSE) ++answers;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    close(sock);
    const sessionTuning_t defaults;
    EXPECT_GE(answers, 1);
    EXPECT_LE(answers, int(defaults.enumAnswerBurst + defaults.enumAnswersPerSecond * (seconds + 1)))
        << answers << " answers to " << queries << " queries in " << seconds << " s";
}

}  // namespace
