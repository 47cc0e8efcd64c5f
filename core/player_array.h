// player_array.h - checked changes of the Engine's player array (the caller holds playersLock).
#pragma once

#include <vector>

class Aplayer;
using playerArray_t = std::vector<Aplayer*>;

// The array holds exactly its players after every change.
// n of 0 or less empties the array and frees its storage; otherwise the first min(n, size) players
// stay and new slots get fill.
void resizePlayers(playerArray_t& players, int n, Aplayer* fill);
// Takes the player at index out (later ones move down) and frees the storage when none is left; an
// index outside the array does nothing. The caller deletes the player.
void removePlayerAt(playerArray_t& players, int index);
