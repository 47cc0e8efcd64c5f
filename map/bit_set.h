// bit_set.h - bitSet_t: one bit per face, for marking the faces already collected.
#pragma once

#include <cstdint>
#include <vector>

struct bitSet_t {
    std::vector<uint32_t> words;
    explicit bitSet_t(int n) : words(size_t(n < 0 ? 0 : n) / 32 + 1, 0) {}
    void clearBits() { words.assign(words.size(), 0); }
    bool test(int i) const { return (words[size_t(i) >> 5] >> (i & 31)) & 1u; }
    void set(int i) { words[size_t(i) >> 5] |= 1u << (i & 31); }
};
