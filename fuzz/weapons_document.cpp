// weapons_document.cpp - fuzz target: the weapons document reader over arbitrary text.
#include "core/exceptions.h"
#include "core/weapon_value_limits.h"
#include "core/weapons_document.h"
#include "core/weapons_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    arme_t records[WEAPON_COUNT];
    fillWeaponRecords(records);
    try {
        parseWeaponsDocument(records, std::string_view(reinterpret_cast<const char*>(data), size), nullptr);
    } catch (const basic_exception&) {
        return 0;
    }
    // Whatever the text, every record stays usable by the code that divides and indexes with it.
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        if (const char* field = unusableWeaponValue(records[i])) {
            std::fprintf(stderr, "weapon %d: unusable %s\n", i, field);
            std::abort();
        }
    }
    return 0;
}
