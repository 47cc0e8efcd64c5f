// map_package.cpp - fuzz target: a downloaded map package read from memory as a ZIP archive, its
// entries chosen and read under caps (small ones here, so that every path is reached).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/map_package.h"
#include "platform/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zipReader_t zip;
    if (!zip.openMemory(bytes)) return 0;
    mapPackageLimits_t limits;
    for (uint64_t& cap : limits.bytes) cap = 1 << 16;
    mapPackage_t package;
    readMapPackage(zip, "bv_arena", package, limits);
    for (int kind = 0; kind < MAP_FILE_KINDS; ++kind)
        if (package.bytes[kind].size() > limits.bytes[kind] || (!package.found[kind] && !package.bytes[kind].empty()))
            std::abort();
    return 0;
}
