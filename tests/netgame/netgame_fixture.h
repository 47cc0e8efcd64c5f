// netgame_fixture.h - a small game on a fake session: an Engine with players, a sender that records
// what the game sends, and crafted session messages handed to the game's handler.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "graphics/chat_box.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "network/game_session.h"
#include "network/receivers.h"
#include "network/session_records.h"

struct sentRecord_t {
    sessionPlayerId_t to;
    std::vector<uint8_t> bytes;
};

class fakeSender_t : public gameSender_t {
public:
    void sendTo(sessionPlayerId_t to, std::span<const uint8_t> bytes, bool, uint32_t, uint32_t) override {
        sent.push_back({to, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    // The records of one kind, in send order.
    std::vector<sentRecord_t> ofKind(uint8_t kind) const {
        std::vector<sentRecord_t> out;
        for (const auto& s : sent)
            if (!s.bytes.empty() && s.bytes[0] == kind) out.push_back(s);
        return out;
    }
    std::vector<sentRecord_t> sent;
};

// The local player has id 1 and is the first record; the host is id 1 unless a test says otherwise.
class fakeSessionGame : public ::testing::Test {
protected:
    fakeSessionGame() : e(std::make_unique<Engine>()) {
        e->netSender = &sender;
        e->mainChatBox = new Cchat(0, 0, 10, nullptr);
        e->feedChatBox = new Cchat(0, 0, 10, nullptr);
        e->localDpnid = 1;
        e->hostDpnid = 1;
        Aplayer& me = addPlayer(1, "moi", 0);
        me.isLocal = true;
        e->localIndex = 0;
        // Every outfit wears one body, loaded once: its sequences bound the received states'.
        static const auto body = readStudioFiles("data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
        for (Model_MDL& m : e->outfitModels) m.attachFiles(body, true);
    }
    ~fakeSessionGame() override {
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        delete e->mainChatBox;
        delete e->feedChatBox;
    }

    Aplayer& addPlayer(uint32_t dpnid, const char* name, int team) {
        auto* p = new Aplayer;
        p->dpnid = dpnid;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->team = team;
        p->ready = true;
        p->dead = false;
        e->players.push_back(p);
        e->playerCount.store(int(e->players.size()));
        contexts[dpnid] = makePlayerContext(dpnid, name, std::strlen(name));
        return *p;
    }
    Aplayer& local() { return *e->players[0]; }
    Aplayer& player(uint32_t dpnid) {
        for (Aplayer* p : e->players)
            if (p->dpnid == dpnid) return *p;
        throw std::runtime_error("no such player");
    }

    // A received payload, as the session layer hands it over; a sender without a context is unknown.
    void receive(uint32_t sender, const std::vector<uint8_t>& bytes) {
        auto c = contexts.find(sender);
        receiveWithContext(sender, c == contexts.end() ? nullptr : &c->second, bytes);
    }
    void receiveWithContext(uint32_t sender, playerContext_t* context, const std::vector<uint8_t>& bytes) {
        sessionMsgReceive_t m{sender, context, bytes.data(), uint32_t(bytes.size())};
        handleDplayMessage(e.get(), SESSION_MSG_RECEIVE, &m);
    }
    template <class R>
    void receive(uint32_t sender, const R& record) {
        const netRecordBytes_t b = encodeNetMessage(record);
        receive(sender, std::vector<uint8_t>(b.data.begin(), b.data.begin() + long(b.size)));
    }

    static std::vector<std::string> texts(const Cchat* box) {
        std::vector<std::string> out;
        for (const auto& l : box->lines()) out.push_back(l.text);
        return out;
    }
    static std::vector<int> colours(const Cchat* box) {
        std::vector<int> out;
        for (const auto& l : box->lines()) out.push_back(l.colour);
        return out;
    }

    fakeSender_t sender;
    std::unique_ptr<Engine> e;
    std::map<uint32_t, playerContext_t> contexts;
};
