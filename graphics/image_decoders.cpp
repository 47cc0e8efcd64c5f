// image_decoders.cpp - TGA, BMP and SDL_image decoding of file bytes into an image_t.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "core/exceptions.h"
#include "graphics/image_decode.h"
#include "graphics/tga_format.h"

namespace {

// Turns the bytes of a TGA, BMP or SDL_image-readable file into an image_t with tightly packed,
// bottom-up rows. Each decoder empties the output, checks the input before it allocates, copies
// the pixels in R,G,B order and returns true. Rejections leave through this helper, which frees
// whatever the output already holds and passes back the reason. Running out of memory is thrown
// instead of being reported as a bad file.
bool fail(image_t& out, const char** error, const char* why) {
    out.release();
    if (error) *error = why;
    return false;
}

// The count is 64-bit so callers can multiply width, height and pixel size without wrapping. The
// non-throwing new lets a failure surface as out_of_memory rather than std::bad_alloc. The caller
// owns the buffer.
unsigned char* allocPixels(uint64_t count) {
    auto* p = new (std::nothrow) unsigned char[size_t(count)];
    if (!p) throw out_of_memory();
    return p;
}

// Assembling single bytes works at any alignment and on any host byte order; 36 00 00 00 (hex)
// reads as 54. Widening before the shift keeps the top byte out of a signed int's sign bit.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool decodeTgaImage(const unsigned char* bytes, size_t size, image_t& out, const char** error) {
    out.release();
    tgaHeader_t h;
    const tgaCheck_t check = readTgaHeader(bytes, size, h);
    // Header fields are used only after the check passes, so the allocation and the copy below
    // rely on readTgaHeader having validated them against size.
    if (check != tgaCheck_t::ok) return fail(out, error, tgaCheckText(check));
    out.pixels = allocPixels(h.pixelBytes);
    out.width = h.width;
    out.height = h.height;
    out.bits = h.bits;
    copySwappingRedBlue(out.pixels, bytes + h.pixelOffset, size_t(h.width) * size_t(h.height), h.bits / 8);
    // flipRows reads width, height and bits, so they must be set before this call.
    if (h.topLeft) out.flipRows();
    return true;
}

// BMP layout (little-endian):
//   file header, 14 bytes: 0 "BM"; 2 file size; 6 reserved; 10 offset of the pixel data
//   information header at 14: 0 its own size (40 or more); 4 width (int32); 8 height (int32,
//     positive: rows stored bottom-up); 12 planes; 14 bits per pixel (uint16); 16 compression
//     (0 = none); 20 image size; 24, 28 resolution; 32 colours used (0 = 256); 36 important
//   palette (8 bits): colours-used entries of blue, green, red, reserved, right after the
//     information header
//   pixels: rows of width pixels, bottom row first, each row padded to a multiple of 4 bytes;
//     24/32 bits as B,G,R[,A], 8 bits as palette indices
bool decodeBmpImage(const unsigned char* bytes, size_t size, image_t& out, const char** error) {
    out.release();
    // The null test must come first. With 54 bytes present, all the fixed header reads below stay
    // inside the buffer; the furthest, coloursUsed, ends at byte 50.
    if (!bytes || size < 14 + 40) return fail(out, error, "BMP headers shorter than 54 bytes");
    if (bytes[0] != 'B' || bytes[1] != 'M') return fail(out, error, "BMP does not start with \"BM\"");
    const unsigned char* info = bytes + 14;
    // Held in 64 bits so that 14 + infoSize cannot wrap for a huge stored value and slip past the
    // size test.
    const uint64_t infoSize = le32(info);
    const int32_t width = int32_t(le32(info + 4));
    const int32_t height = int32_t(le32(info + 8));
    const int bitCount = le16(info + 14);
    const uint32_t compression = le32(info + 16);
    const uint64_t coloursUsed = le32(info + 32);
    if (infoSize < 40 || 14 + infoSize > size) return fail(out, error, "BMP information header truncated");
    if (compression != 0) return fail(out, error, "BMP compressed (only uncompressed files are read)");
    if (bitCount != 8 && bitCount != 24 && bitCount != 32)
        return fail(out, error, "BMP bits per pixel not 8, 24 or 32");
    if (height < 0) return fail(out, error, "BMP stored top-down (negative height)");
    // Bounding both sides also bounds the buffer: 8192 x 8192 at 4 bytes is 268,435,456 bytes.
    if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return fail(out, error, "BMP width or height 0 or above 8192");

    uint64_t headersEnd = 14 + infoSize;
    const unsigned char* palette = nullptr;
    uint64_t paletteCount = 0;
    if (bitCount == 8) {
        // A stored count of 0 stands for the full 256 entries, which take 1024 bytes.
        paletteCount = coloursUsed == 0 ? 256 : coloursUsed;
        if (paletteCount > 256) return fail(out, error, "BMP palette of more than 256 colours");
        if (headersEnd + paletteCount * 4 > size) return fail(out, error, "BMP palette truncated");
        palette = bytes + headersEnd;
        // From here headersEnd includes the palette: with a 40-byte information header and 256
        // colours it is 14 + 40 + 1024 = 1078.
        headersEnd += paletteCount * 4;
    }
    const uint64_t dataOffset = le32(bytes + 10);
    // An offset of 0 is taken to mean that the pixels directly follow the headers; any other value
    // must not point back into them.
    const uint64_t start = dataOffset == 0 ? headersEnd : dataOffset;
    if (start < headersEnd) return fail(out, error, "BMP pixel data offset inside its headers");
    const uint64_t pixelSize = uint64_t(bitCount) / 8;
    const uint64_t rowBytes = uint64_t(width) * pixelSize;
    // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes and are stored in 12.
    const uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
    // The last row's padding may be missing.
    if (start > size || stride * uint64_t(height - 1) + rowBytes > size - start)
        return fail(out, error, "BMP pixel data shorter than width x height");

    const unsigned char* src = bytes + start;
    const size_t w = size_t(width), hgt = size_t(height);
    if (bitCount == 8) {
        // Palette pictures are expanded to four bytes a pixel to make room for the transparency of
        // the key colour.
        out.pixels = allocPixels(uint64_t(w) * hgt * 4);
        for (size_t row = 0; row < hgt; ++row) {
            const unsigned char* in = src + row * stride;
            unsigned char* px = out.pixels + row * w * 4;
            for (size_t x = 0; x < w; ++x, px += 4) {
                const unsigned index = in[x];
                // A short palette leaves some byte values without an entry. The buffer already
                // belongs to out, so fail() frees it here.
                if (index >= paletteCount) return fail(out, error, "BMP colour index past the palette");
                const unsigned char* c = palette + index * 4;  // blue, green, red, reserved
                // Pure blue becomes 0 in all four channels, so no blue remains to bleed into the
                // edges when the texture is filtered.
                const bool key = c[0] == 255 && c[1] == 0 && c[2] == 0;
                px[0] = key ? 0 : c[2];
                px[1] = key ? 0 : c[1];
                px[2] = key ? 0 : c[0];
                px[3] = key ? 0 : 255;
            }
        }
        out.bits = 32;
    } else {
        // The output rows are packed at rowBytes while the source advances by stride, which drops
        // the padding.
        out.pixels = allocPixels(uint64_t(w) * hgt * pixelSize);
        for (size_t row = 0; row < hgt; ++row)
            copySwappingRedBlue(out.pixels + row * size_t(rowBytes), src + row * stride, w, int(pixelSize));
        out.bits = bitCount;
    }
    out.width = width;
    out.height = height;
    return true;
}

bool decodeSdlImage(const unsigned char* bytes, size_t size, image_t& out, const char** error) {
    out.release();
    // SDL_RWFromConstMem takes the size as an int, so larger inputs are refused before the cast.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return fail(out, error, "empty or oversized file");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    // The 1 makes IMG_Load_RW close rw itself, on failure too, so it must not be closed again.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) return fail(out, error, "SDL_image cannot read it");
    if (loaded->w < 1 || loaded->h < 1 || loaded->w > IMAGE_MAX_SIDE || loaded->h > IMAGE_MAX_SIDE) {
        SDL_FreeSurface(loaded);
        return fail(out, error, "picture width or height 0 or above 8192");
    }
    // RGBA32 means the bytes lie in memory as R,G,B,A on either byte order. The conversion returns
    // a new surface, so the loaded one can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    SDL_Surface* flipped = rgba ? flipSurfaceRows(rgba) : nullptr;
    if (rgba) SDL_FreeSurface(rgba);
    if (!flipped) return fail(out, error, "picture cannot be converted to RGBA");
    const size_t w = size_t(flipped->w), h = size_t(flipped->h);
    try {
        out.pixels = allocPixels(uint64_t(w) * h * 4);
    } catch (...) {
        // Nothing else owns the surface, so it has to be freed before the exception travels on.
        SDL_FreeSurface(flipped);
        throw;
    }
    // A surface's pitch can exceed w * 4, hence one copy per row instead of one for the whole
    // picture.
    SDL_LockSurface(flipped);
    for (size_t row = 0; row < h; ++row)
        std::memcpy(out.pixels + row * w * 4, static_cast<unsigned char*>(flipped->pixels) + row * size_t(flipped->pitch),
                    w * 4);
    SDL_UnlockSurface(flipped);
    out.width = int(w);
    out.height = int(h);
    out.bits = 32;
    out.fromSdl = true;
    SDL_FreeSurface(flipped);
    return true;
}
