// junk_flood_test.cpp - a player of a game on 127.0.0.1 floods the host with records that decode to
// nothing: the host logs a line a second at most for it, with the count of what it dropped, and the
// other player's chat still gets through.
#include <iostream>
#include <regex>
#include <sstream>

#include "loopback_game.h"
#include "platform/clock.h"

namespace {

// Everything written to std::cerr while it lives (it must outlive every game that writes).
struct cerrCapture_t {
    std::stringbuf text;
    std::streambuf* old = std::cerr.rdbuf(&text);
    ~cerrCapture_t() { std::cerr.rdbuf(old); }
};

TEST(junkFlood, refusalsAreLoggedOnceASecondPerSenderWithACountAndChatStillArrives) {
    cerrCapture_t captured;
    loopbackGame_t host, flooder, player;
    const uint16_t port = hostOnFreePort(host);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(findAndJoin(flooder, port));
    ASSERT_TRUE(findAndJoin(player, port));
    ASSERT_TRUE(waitUntil([&] { return host.players() == 3; }, 60000));
    const uint32_t hostId = host.locked([](Engine& g) { return g.localDpnid; });
    const uint32_t flooderId = flooder.locked([](Engine& g) { return g.localDpnid; });

    const int64_t started = nowMs();
    constexpr uint32_t junk = 3000;
    const uint8_t record[4] = {0xEE, 1, 2, 3};  // no kind of game message
    for (uint32_t i = 0; i < junk; ++i)
        ASSERT_EQ(flooder.peer.SendTo(hostId, record, sizeof record, 0, nullptr, nullptr, SESSION_SEND_GUARANTEED),
                  SESSION_PENDING);
    sendNetChat(player.sender, player.players(), "salut");
    sendNetChat(flooder.sender, flooder.players(), "fin");  // after every junk record, on the same channel
    EXPECT_TRUE(waitUntil([&] { return host.hasLine(host.chat, "110: salut"); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return host.hasLine(host.chat, "110: fin"); }, 60000));
    const double seconds = double(nowMs() - started) / 1000.0;
    // The flooder leaves: what was counted and not yet written goes in a last line.
    flooder.peer.Close(0);
    ASSERT_TRUE(waitUntil([&] { return host.players() == 2; }, 60000));
    player.peer.Close(0);
    host.peer.Close(0);

    const std::string text = captured.text.str();
    const std::string id = std::to_string(flooderId);
    const std::regex dropped("game message from " + id + " dropped: [^\n(]*(\\((\\d+) dropped since the last line\\))?\n");
    const std::regex more("game messages from " + id + ": (\\d+) more dropped\n");
    uint32_t lines = 0, counted = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), dropped); it != std::sregex_iterator(); ++it) {
        ++lines;
        counted += (*it)[2].matched ? uint32_t(std::stoul((*it)[2].str())) : 1u;
    }
    std::smatch last;
    if (std::regex_search(text, last, more)) counted += uint32_t(std::stoul(last[1].str()));
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, uint32_t(seconds) + 1) << lines << " lines in " << seconds << " s";
    EXPECT_EQ(counted, junk) << text.substr(0, 2000);
}

}  // namespace
