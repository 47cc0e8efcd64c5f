// wad_file.cpp - libFuzzer target: WAD3 bytes through the directory reader and the texture decoder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/exceptions.h"
#include "map/wad_file.h"

// Texture uploads read the configured colour depth (and linking it here keeps the
// configuration in the program whatever the order of the libraries).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    globalConfig.colorBits = 32;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    try {
        wadFile_t wad("fuzz.wad", f);
        for (const wadEntry_t& e : wad.directory) {
            char name[17];
            std::memcpy(name, e.name, 16);
            name[16] = '\0';
            wadImage_t image;
            try {
                wad.readTexture(name, image);
            } catch (const basic_exception&) {
            }
        }
    } catch (const basic_exception&) {
    }
    return 0;
}
