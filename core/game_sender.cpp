// game_sender.cpp - the replaceable game-message sender.
#include "core/game_sender.h"

#include <atomic>

#include "core/player_seams.h"

namespace {
// Keeps the replacement sender in one atomic pointer, loaded once per call so the null test and
// use agree.
std::atomic<gameSender_t*> replacement{nullptr};
}

void setGameSender(gameSender_t* sender) { replacement.store(sender); }

gameSender_t& gameSender() {
    gameSender_t* s = replacement.load();
    return s ? *s : sessionGameSender();
}
