// player_lookup.h - the records a loop over the players may look at, and a record by its id (under playersLock).
#pragma once

#include <cstdint>

#include "core/aplayer.h"
#include "core/engine.h"

// playerCount bounds the loops; the array's own size guards them too.
inline int playerLimit(const Engine& e) {
    const int n = e.playerCount.load();
    return n < int(e.players.size()) ? n : int(e.players.size());
}

// The first index below the limit whose record has that id, or -1.
inline int indexOfPlayer(const Engine& e, uint32_t dpnid) {
    const int n = playerLimit(e);
    for (int i = 0; i < n; ++i)
        if (e.players[size_t(i)] && e.players[size_t(i)]->dpnid == dpnid) return i;
    return -1;
}
