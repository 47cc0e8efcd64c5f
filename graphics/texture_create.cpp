// texture_create.cpp - createTexture and the bound-texture cache.
#include <GL/glu.h>

#include <stdexcept>

#include "core/config.h"
#include "graphics/image.h"

// Creates GL textures from raw pixels and avoids redundant binds by remembering the last name
// bound here. bindTexture, createTexture and the destructor keep boundTexture in step with GL; a
// direct glBindTexture elsewhere on this target would leave it stale, and the next bindTexture
// could then skip a bind that is needed.
GLuint boundTexture = 0;

void bindTexture(GLuint name) {
    if (boundTexture != name) {
        glBindTexture(GL_TEXTURE_2D, name);
        boundTexture = name;
    }
}

glTexture_t::~glTexture_t() {
    if (name == 0) return;
    // GL may hand the name out again: the bound-texture cache must not think it is still bound.
    if (boundTexture == name) boundTexture = 0;
    glDeleteTextures(1, &name);
}

GLuint* createTexture(GLuint* name, const unsigned char* pixels, int width, int height, GLenum format,
                      int filter) {
    // Entry 0 repeats entry 6, so an out-of-range filter such as 9 becomes 0 and gets trilinear
    // mipmapping.
    static const GLint minFilter[7] = {GL_LINEAR_MIPMAP_LINEAR,  GL_NEAREST,
                                       GL_LINEAR,                GL_NEAREST_MIPMAP_NEAREST,
                                       GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR,
                                       GL_LINEAR_MIPMAP_LINEAR};
    if (filter < 0 || filter > 6) filter = 0;
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    boundTexture = *name;
    // Rows arrive without padding: a 3-pixel RGB row is 9 bytes, which GL's default alignment of 4
    // would step over as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter[filter]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == 1 ? GL_NEAREST : GL_LINEAR);
    // An image that failed to load has no pixels: the name stays an empty texture.
    if (!pixels || width <= 0 || height <= 0) return name;
    // Filters 1 and 2 sample level 0 alone; the others need the full mipmap chain, or the texture
    // would be incomplete.
    if (filter == 1 || filter == 2) {
        GLint internal = format == GL_RGBA ? 4 : GLint(format);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        GLint internal = (format == GL_RGB && globalConfig.colorBits == 16) ? GL_RGB5 : GLint(format);
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal, width, height, format, GL_UNSIGNED_BYTE, pixels);
    }
    if (glGetError() == GL_INVALID_OPERATION) throw std::runtime_error("");
    return name;
}
