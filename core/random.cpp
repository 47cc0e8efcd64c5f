// random.cpp - one shared 0..32767 generator, replaceable in tests.
#include "core/random.h"

#include <mutex>
#include <random>

namespace {
// Serves draws from a source set at run time or, without one, from a generator seeded with 1,
// whose sequence is the same each run.
std::mutex randMutex;
std::function<int()> randSource;
std::minstd_rand randEngine(1);
}  // namespace

int gameRand() {
    std::lock_guard<std::mutex> lock(randMutex);
    // The source runs under randMutex, so it must not call gameRand.
    if (randSource) return randSource() & GAME_RAND_MAX;
    return static_cast<int>(randEngine() & GAME_RAND_MAX);
}

void setGameRandSource(std::function<int()> source) {
    std::lock_guard<std::mutex> lock(randMutex);
    randSource = std::move(source);
}

float randomFloat(float a, float b) {
    return a + (b - a) * (static_cast<float>(gameRand()) / static_cast<float>(GAME_RAND_MAX));
}
