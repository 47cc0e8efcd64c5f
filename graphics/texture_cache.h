// texture_cache.h - texMan_t, the run-long cache of one GL texture per TGA file path, and its
// own TGA decoder (tga_t) and uploader (glTga_t).
#pragma once

#include <GL/gl.h>

#include <cstddef>

// Result codes of the decoder and the uploader.
enum : int {
    TGA_OK = 1,
    TGA_NO_FILE = 1000,      // no path, or the file does not open
    TGA_BAD_TYPE = 1001,     // colour-mapped, compressed, or sides 0 or above 8192
    TGA_BAD_DEPTH = 1002,    // bits per pixel not 8, 24 or 32
    TGA_NO_MEMORY = 1003,    // no memory, no bytes, or the file shorter than its header says
    TGA_NO_PIXELS = 1004,    // upload of an image without pixels
    TGA_NOT_POW2 = 1005,     // upload of a side that is not a power of two from 1 to 1024
};

// A decoded TGA: rows in file order (the origin bit is not read), R,G,B[,A] or grey bytes.
class tga_t {
public:
    int bits = 0;
    int width = 0;
    int height = 0;
    int pixelCount = 0;
    unsigned char* pixels = nullptr;  // new[], owned

    tga_t() = default;
    tga_t(const tga_t&) = delete;
    tga_t& operator=(const tga_t&) = delete;
    virtual ~tga_t();

    // Reads the whole file and parses it into target.
    static int loadFile(const char* path, tga_t& target);
    static int parse(const unsigned char* bytes, size_t size, tga_t& target);
};

// A TGA with its upload settings.
class glTga_t : public tga_t {
public:
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapS = GL_REPEAT;
    GLint wrapT = GL_REPEAT;
    GLint envMode = GL_MODULATE;
    GLuint name = 0;
    GLenum pixelFormat = 0;
    GLint internalFormat = 0;
    bool mipmaps = false;

    // Uploads into name with the settings; frees the pixels on success.
    int upload();
};

class texMan_t {
public:
    struct tEntry_t {
        char* path = nullptr;  // own copy, new[]
        GLuint name = 0;
        tEntry_t* next = nullptr;
        tEntry_t() = default;
        tEntry_t(const tEntry_t&) = delete;
        tEntry_t& operator=(const tEntry_t&) = delete;
        virtual ~tEntry_t();  // frees the path, not the texture
    };

    // The texture of that exact path (byte comparison), loading it on the first request.
    // 0 for a null path or a file that does not load.
    GLuint get(const char* path);
    // Deletes every cached texture and entry.
    void clear();
};

// The cache's list, newest entry first; empty at start.
extern texMan_t::tEntry_t* textureCacheHead;

// 2^k for some 2^k <= 1024.
bool isPowerOfTwo(int value);

// Copies of count pixels, null when out of memory; the 3- and 4-byte copies turn B,G,R[,A]
// into R,G,B[,A].
unsigned char* copyPixels8(int count, const unsigned char* source);
unsigned char* copyPixels24(int count, const unsigned char* source);
unsigned char* copyPixels32(int count, const unsigned char* source);
