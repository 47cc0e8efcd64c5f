// chat_frames.cpp - fuzz target: bytes from the chat server, cut into pieces as the socket might
// deliver them, through the frame reader and every message into the game with a local player.
// The first byte sets the piece size.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "core/aplayer.h"
#include "core/engine.h"
#include "graphics/chat_box.h"
#include "network/chat_client.h"
#include "network/chat_messages.h"

namespace {
struct game_t {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    Cchat chat{0, 0, 10, nullptr};
    game_t() {
        e->mainChatBox = &chat;
        auto* me = new Aplayer;
        me->isLocal = true;
        e->players.push_back(me);
        e->playerCount.store(1);
        engine = e.get();
    }
    ~game_t() {
        engine = nullptr;
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->mainChatBox = nullptr;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static game_t game;
    if (size < 1) return 0;
    const size_t piece = size_t(data[0]) * 97 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    chatFrameReader_t reader;
    while (left > 0) {
        const size_t n = std::min(piece, left);
        reader.feed(bytes, n, [](const std::string& text) { onChatServerText(*game.e, text); });
        bytes += n;
        left -= n;
    }
    game.chat.clear();
    return 0;
}
