// texture_tga.cpp - fuzz target: the texture cache's TGA decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "graphics/texture_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tga_t tga;
    tga_t::parse(data, size, tga);
    return 0;
}
