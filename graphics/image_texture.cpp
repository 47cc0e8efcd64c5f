// image_texture.cpp - loadTextureFile: read a picture and upload it in the format of its depth.
#include "core/diagnostics.h"
#include "graphics/image_texture.h"

#include <cstdio>

#include "graphics/draw2d.h"

// Reads a picture file, notes its size and uploads it as a texture, padded first if asked. The
// sizes are taken before padding, so a 450-column picture padded to 512 still reports 450. image_t
// does not free its pixels on destruction, so they are released both on the normal path and when
// the upload throws.
bool loadTextureFile(const char* path, glTexture_t& texture, int& width, int& height, int filter, int padWidth,
                     int padHeight) {
    image_t img;
    const bool read = loadImageFile(path, img);
    const bool usable = read && (img.bits == 24 || img.bits == 32);
    if (read && !usable) diagnostic("image \"%s\" is 8-bit: not usable as a picture\n", path);
    width = usable ? img.width : 0;
    height = usable ? img.height : 0;
    if (!activeDrawRecorder() && texture.name == 0) {
        try {
            if (usable && padWidth > 0 && padHeight > 0) img.resizeCanvas(padWidth, padHeight);
            if (usable)
                createTexture(&texture.name, img.pixels, img.width, img.height, img.bits == 32 ? GL_RGBA : GL_RGB,
                              filter);
            else
                glGenTextures(1, &texture.name);
        } catch (...) {
            img.release();
            throw;
        }
    }
    img.release();
    return usable;
}
