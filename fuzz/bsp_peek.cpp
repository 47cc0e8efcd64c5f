// bsp_peek.cpp - fuzzes the BSP lump lookup and sky-name reader with arbitrary BSP bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/exceptions.h"
#include "map/bsp_peek.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        bspSkyName(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const basic_exception&) {
    }
    return 0;
}
