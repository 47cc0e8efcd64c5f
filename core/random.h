// random.h - the game's random draws: 0..32767 like the C library it was tuned on.
#pragma once

#include <cstdint>
#include <functional>

constexpr int GAME_RAND_MAX = 32767;

// A draw in 0..32767. Tests replace the source with setGameRandSource.
int gameRand();
void setGameRandSource(std::function<int()> source);  // empty: the default generator
// a + (b - a) * (gameRand() / 32767): a value in [a, b] inclusive.
float randomFloat(float a, float b);
