// image_texture.h - a picture file straight into a texture, in the format its depth gives.
#pragma once

#include "graphics/image.h"

// texture must hold no name yet. Loads the file with loadImageFile and uploads it with createTexture (filter mode as there):
// 32-bit images as GL_RGBA, 24-bit as GL_RGB. A missing or unreadable file, or an 8-bit one,
// leaves texture an empty name (nothing uploaded), sets the sizes to 0 and returns false.
// Without a GL context (a draw recorder installed) only the sizes are read.
// padWidth and padHeight above 0 first pad the picture to that canvas (image_t::resizeCanvas: the
// picture keeps its bottom-left corner); width and height stay the picture's own.
bool loadTextureFile(const char* path, glTexture_t& texture, int& width, int& height, int filter = 6,
                     int padWidth = 0, int padHeight = 0);

// A texture with the size of the picture it was made from.
struct picture_t {
    glTexture_t texture;
    int width = 0, height = 0;
    bool load(const char* path, int padWidth = 0, int padHeight = 0) {
        return loadTextureFile(path, texture, width, height, 6, padWidth, padHeight);
    }
};
