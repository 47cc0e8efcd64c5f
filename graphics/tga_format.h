// tga_format.h - the TGA file header as both TGA readers check it.
#pragma once

#include <cstddef>
#include <cstdint>

// TGA header, 18 bytes, little-endian:
//   0  1  id-field length (the id follows the header; pixels follow the id)
//   1  1  colour-map type (0: none; anything else is refused)
//   2  1  image type (2: uncompressed true colour, 3: uncompressed grey; RLE 9-11 refused)
//   3  9  colour-map fields and x/y origin (not read)
//  12  2  width
//  14  2  height
//  16  1  bits per pixel (8, 24 or 32)
//  17  1  image descriptor (bit 5: top-left origin)
// Pixels: width x height pixels of bits/8 bytes, B,G,R[,A] order for 24 and 32 bits.
constexpr size_t TGA_HEADER_SIZE = 18;
constexpr int IMAGE_MAX_SIDE = 8192;  // larger sides are refused by every image reader

enum class tgaCheck_t { ok, shortHeader, badType, badDepth, badSize, shortPixels };

struct tgaHeader_t {
    int width = 0;
    int height = 0;
    int bits = 0;
    bool topLeft = false;
    size_t pixelOffset = 0;  // where the pixel block starts in the file
    size_t pixelBytes = 0;   // width * height * bits / 8
};

// Reads and checks the header and that the whole pixel block lies within the file.
tgaCheck_t readTgaHeader(const uint8_t* bytes, size_t size, tgaHeader_t& out);
const char* tgaCheckText(tgaCheck_t check);

// Copies count pixels of pixelSize bytes, exchanging bytes 0 and 2 of each pixel when
// pixelSize is 3 or 4 (B,G,R[,A] to R,G,B[,A]).
void copySwappingRedBlue(uint8_t* dst, const uint8_t* src, size_t count, int pixelSize);
