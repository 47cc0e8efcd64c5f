// config_file.cpp - fuzz target: any bytes read as data/config.ini give a usable configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    config_t c(nullptr);
    c.readText(reinterpret_cast<const char*>(data), size);
    // What the game indexes with must be in range.
    for (int k : c.keys)
        if (k < 0 || k > 255) std::abort();
    if (c.gamma < 0 || c.gamma > 8 || c.width < 1 || c.height < 1 || c.fps < 0) std::abort();
    if (c.crosshairCell < 1 || c.crosshairCell > 16 || c.outfitGign < 0 || c.outfitGign > 6) std::abort();
    for (int w : c.weaponLevels)
        if (w < 0 || w > 3) std::abort();
    // Saving and reading settle after one round (a host read from garbage may begin with
    // "//", and its saved line is then skipped once).
    auto roundTrip = [](const std::string& text) {
        config_t back(nullptr);
        back.readText(text.data(), text.size());
        return back.savedText();
    };
    std::string once = roundTrip(c.savedText());
    if (roundTrip(once) != once) std::abort();
    return 0;
}
