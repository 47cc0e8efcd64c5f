// gl_upload.h - mipmapped texture uploads of the map (lightmaps, sky, textures with holes).
#pragma once

#include <GL/gl.h>

#include <memory>

#include "graphics/image.h"

// Uploads unsigned bytes (format GL_RGB or GL_RGBA) with gluBuild2DMipmaps, GL_REPEAT in s and
// t, GL_LINEAR magnification and the given minification. Throws std::runtime_error when OpenGL
// reports GL_INVALID_OPERATION.
std::unique_ptr<glTexture_t> uploadMipmapped(const unsigned char* pixels, int width, int height, GLint internal,
                                             GLenum format, GLenum minFilter);

// GL_RGB16 when the configured colour depth is 16, GL_RGB otherwise.
GLint rgbInternalFormat();
