// image_file.cpp - loadImageFile (placeholder until the readers land).
#include "graphics/image.h"

bool loadImageFile(const char*, image_t& out) {
    out = image_t{};
    return false;
}
void image_t::release() {
    delete[] pixels;
    *this = image_t{};
}
