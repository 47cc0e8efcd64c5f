// guid.h - a 128-bit identifier written as {8-4-4-4-12} hexadecimal groups.
#pragma once

#include <cstdint>

struct guid_t {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const guid_t&) const = default;
};
