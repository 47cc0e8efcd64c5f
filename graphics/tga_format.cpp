// tga_format.cpp - TGA header checks and the BGR to RGB pixel copy shared by both TGA readers.
#include "graphics/tga_format.h"

#include <cstring>

// Checks a TGA header, reports where the pixel block lies and copies pixels with red and blue
// exchanged. readTgaHeader clears out first and fills it only after all checks have passed, so a
// refused file leaves zero sizes. tgaCheckText turns its result into a message. On ok, pixelOffset
// and bits / 8 give the source position and pixel size that copySwappingRedBlue needs.
tgaCheck_t readTgaHeader(const uint8_t* bytes, size_t size, tgaHeader_t& out) {
    out = tgaHeader_t{};
    if (!bytes || size < TGA_HEADER_SIZE) return tgaCheck_t::shortHeader;
    const int idLength = bytes[0];
    const int colourMapType = bytes[1];
    const int imageType = bytes[2];
    const int width = bytes[12] | (bytes[13] << 8);
    const int height = bytes[14] | (bytes[15] << 8);
    const int bits = bytes[16];
    if (colourMapType != 0 || (imageType != 2 && imageType != 3)) return tgaCheck_t::badType;
    if (bits != 8 && bits != 24 && bits != 32) return tgaCheck_t::badDepth;
    if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return tgaCheck_t::badSize;
    const uint64_t offset = TGA_HEADER_SIZE + uint64_t(idLength);
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * uint64_t(bits / 8);
    // The offset is tested first so that the unsigned subtraction cannot wrap. A 2 x 2 image of 24
    // bits with a 5-byte id starts at 23 and needs 12 bytes, so 35 in all.
    if (offset > size || pixelBytes > uint64_t(size) - offset) return tgaCheck_t::shortPixels;
    out.width = width;
    out.height = height;
    out.bits = bits;
    out.topLeft = (bytes[17] & 0x20) != 0;
    out.pixelOffset = size_t(offset);
    out.pixelBytes = size_t(pixelBytes);
    return tgaCheck_t::ok;
}

const char* tgaCheckText(tgaCheck_t check) {
    switch (check) {
    case tgaCheck_t::ok: return "ok";
    case tgaCheck_t::shortHeader: return "TGA header shorter than 18 bytes";
    case tgaCheck_t::badType: return "TGA colour-mapped or compressed (only types 2 and 3 without colour map are read)";
    case tgaCheck_t::badDepth: return "TGA bits per pixel not 8, 24 or 32";
    case tgaCheck_t::badSize: return "TGA width or height 0 or above 8192";
    case tgaCheck_t::shortPixels: return "TGA pixel data shorter than width x height";
    }
    return "TGA unreadable";
}

void copySwappingRedBlue(uint8_t* dst, const uint8_t* src, size_t count, int pixelSize) {
    if (pixelSize != 3 && pixelSize != 4) {
        std::memcpy(dst, src, count * size_t(pixelSize));
        return;
    }
    // The buffers must not overlap: copying in place would overwrite src[0] before it is read for
    // dst[2].
    for (size_t i = 0; i < count; ++i, src += pixelSize, dst += pixelSize) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        if (pixelSize == 4) dst[3] = src[3];
    }
}
