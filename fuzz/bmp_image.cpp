// bmp_image.cpp - fuzz target: the BMP image reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/exceptions.h"
#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    image_t img;
    try {
        decodeBmpImage(data, size, img, nullptr);
    } catch (const out_of_memory&) {
    }
    img.release();
    return 0;
}
