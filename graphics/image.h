// image.h - image_t (decoded picture, rows bottom-up, R,G,B[,A]), file reading and texture creation.
#pragma once

#include <GL/gl.h>

struct SDL_Surface;

struct image_t {
    int width = 0;
    int height = 0;
    int bits = 0;                    // 24 or 32; 8 for an 8-bit TGA
    unsigned char* pixels = nullptr; // owned by the caller (new[])
    bool fromSdl = false;

    void flipRows();
    void resizeCanvas(int newWidth, int newHeight);
    void release();                  // delete[] pixels, back to 0 x 0
};

// One owned OpenGL texture name; deleted with the object.
struct glTexture_t {
    GLuint name = 0;
    glTexture_t() = default;
    glTexture_t(const glTexture_t&) = delete;
    glTexture_t& operator=(const glTexture_t&) = delete;
    ~glTexture_t();
};

// Reads TGA (".tga" in the path), BMP (".bmp") or anything SDL_image reads.
// False on any failure; the image is then left empty.
bool loadImageFile(const char* path, image_t& out);

SDL_Surface* flipSurfaceRows(SDL_Surface* surface);

// Makes a GL_TEXTURE_2D from unsigned bytes. format is GL_RGB or GL_RGBA; filter 0..6
// (0 means 6): 1 nearest, 2 linear, 3..6 mipmapped. Throws std::exception when
// OpenGL reports GL_INVALID_OPERATION.
GLuint* createTexture(GLuint* name, const unsigned char* pixels, int width, int height, GLenum format,
                      int filter);

// The currently bound 2D texture: bind only when it differs.
extern GLuint boundTexture;
void bindTexture(GLuint name);
