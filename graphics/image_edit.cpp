// image_edit.cpp - the image edits: row flip, canvas resize, and the row flip of an SDL surface.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/exceptions.h"
#include "graphics/image.h"

namespace {
// Edits pictures in memory: flips an image_t's rows in place, moves it onto a canvas of another
// size, and makes a flipped copy of an SDL surface. The image_t edits take their row size from
// width and bits, so both must describe the buffer before a call.
size_t bytesPerPixel(const image_t& img) { return size_t(img.bits > 0 ? img.bits / 8 : 0); }
}  // namespace

void image_t::flipRows() {
    if (!pixels || width <= 0 || height <= 1) return;
    const size_t rowBytes = size_t(width) * bytesPerPixel(*this);
    std::vector<unsigned char> tmp(rowBytes);
    // The two indices meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, while row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels + size_t(top) * rowBytes;
        unsigned char* b = pixels + size_t(bottom) * rowBytes;
        std::memcpy(tmp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, tmp.data(), rowBytes);
    }
}

void image_t::resizeCanvas(int newWidth, int newHeight) {
    if (newWidth < 0 || newHeight < 0) return;
    const size_t pixelSize = bytesPerPixel(*this);
    const size_t count = size_t(newWidth) * size_t(newHeight) * pixelSize;
    // The trailing () zero-fills the canvas, so added area is transparent black at 32 bits. At
    // least one byte is requested, so pixels is non-null even for an empty canvas.
    auto* fresh = new (std::nothrow) unsigned char[count > 0 ? count : 1]();
    if (!fresh) throw out_of_memory();
    if (pixels) {
        // Row 0 is the bottom one, so copying from row 0 and column 0 anchors the picture
        // bottom-left. Going from 450 to 512 columns leaves 62 blank ones on the right.
        const size_t copyRows = size_t(std::min(height, newHeight));
        const size_t copyBytes = size_t(std::min(width, newWidth)) * pixelSize;
        for (size_t row = 0; row < copyRows; ++row)
            std::memcpy(fresh + row * size_t(newWidth) * pixelSize, pixels + row * size_t(width) * pixelSize,
                        copyBytes);
    }
    // The old buffer goes only after the copy; if the allocation throws, the image is unchanged.
    delete[] pixels;
    pixels = fresh;
    width = newWidth;
    height = newHeight;
}

// The source surface stays with the caller, who must also free the returned copy.
SDL_Surface* flipSurfaceRows(SDL_Surface* surface) {
    if (!surface) return nullptr;
    const SDL_PixelFormat* f = surface->format;
    SDL_Surface* flipped = SDL_CreateRGBSurface(0, surface->w, surface->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                                f->Bmask, f->Amask);
    if (!flipped) return nullptr;
    SDL_LockSurface(surface);
    SDL_LockSurface(flipped);
    const size_t pitch = size_t(std::min(surface->pitch, flipped->pitch));
    for (int row = 0; row < surface->h; ++row)
        std::memcpy(static_cast<unsigned char*>(flipped->pixels) + size_t(surface->h - 1 - row) * size_t(flipped->pitch),
                    static_cast<const unsigned char*>(surface->pixels) + size_t(row) * size_t(surface->pitch), pitch);
    SDL_UnlockSurface(flipped);
    SDL_UnlockSurface(surface);
    return flipped;
}
