// image_texture.h - a picture file straight into a texture, in the format its depth gives.
#pragma once

#include "graphics/image.h"

// texture must hold no name yet. Loads the file with loadImageFile and uploads it with createTexture (filter mode as there):
// 32-bit images as GL_RGBA, 24-bit as GL_RGB. A missing or unreadable file, or an 8-bit one,
// leaves texture an empty name (nothing uploaded), sets the sizes to 0 and returns false.
// Without a GL context (a draw recorder installed) only the sizes are read.
bool loadTextureFile(const char* path, glTexture_t& texture, int& width, int& height, int filter = 6);
