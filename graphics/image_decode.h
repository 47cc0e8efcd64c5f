// image_decode.h - the TGA and BMP image decoders working on file bytes in memory.
#pragma once

#include <cstddef>

#include "graphics/image.h"

// Each decoder fills out (rows bottom-up, R,G,B[,A]) and returns true, or leaves out empty,
// sets *error (when error is not null) to the check that failed and returns false.
// Throws out_of_memory when the pixel buffer cannot be had.

// TGA types 2 and 3 at 8, 24 or 32 bits; honours the top-left origin bit.
bool decodeTgaImage(const unsigned char* bytes, size_t size, image_t& out, const char** error);
// BMP with a 40-byte (or longer) information header, uncompressed, 8, 24 or 32 bits,
// bottom-up rows padded to 4 bytes. 8-bit pictures become RGBA with pure blue transparent.
bool decodeBmpImage(const unsigned char* bytes, size_t size, image_t& out, const char** error);
// Anything SDL_image reads (PNG, JPEG...), converted to 32-bit RGBA.
bool decodeSdlImage(const unsigned char* bytes, size_t size, image_t& out, const char** error);
