// gl_upload.cpp - mipmapped uploads shared by the lightmaps, the sky and the map's RGBA textures.
#include "map/gl_upload.h"

#include <GL/glu.h>

#include <stdexcept>

#include "core/config.h"

// Turns packed byte pixels into a repeating, mipmapped texture object that the caller then owns;
// the internal format for RGB images is picked separately, from the configured colour depth.
GLint rgbInternalFormat() { return globalConfig.colorBits == 16 ? GL_RGB16 : GL_RGB; }

std::unique_ptr<glTexture_t> uploadMipmapped(const unsigned char* pixels, int width, int height, GLint internal,
                                             GLenum format, GLenum minFilter) {
    auto texture = std::make_unique<glTexture_t>();
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // Keeps the shared record in step with the direct bind above.
    boundTexture = texture->name;
    // Rows carry no padding: a 5-texel RGB row is 15 bytes, and the default alignment of 4 would
    // step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, internal, width, height, format, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() == GL_INVALID_OPERATION) throw std::runtime_error("texture upload refused");
    return texture;
}
