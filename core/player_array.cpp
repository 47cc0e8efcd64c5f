// player_array.cpp - resizePlayers and removePlayerAt.
#include "core/player_array.h"

#include <cstddef>

// Resizes the player array or takes one player out, trimming the storage after each change; the
// players pointed to are never deleted here.
void resizePlayers(playerArray_t& players, int n, Aplayer* fill) {
    if (n <= 0) {
        // Swapping with an empty temporary releases the storage, which clear() would keep.
        playerArray_t().swap(players);
        return;
    }
    players.resize(std::size_t(n), fill);
    players.shrink_to_fit();
}

void removePlayerAt(playerArray_t& players, int index) {
    if (index < 0 || index >= int(players.size())) return;
    players.erase(players.begin() + index);
    if (players.empty()) playerArray_t().swap(players);
    else players.shrink_to_fit();
}
