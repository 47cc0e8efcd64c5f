// texture_cache.cpp - texMan_t: one GL texture per TGA path for the whole run; tga_t, glTga_t.
#include "core/diagnostics.h"
#include "graphics/texture_cache.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "graphics/image.h"
#include "graphics/tga_format.h"
#include "platform/paths.h"

// Loads TGA files into GL textures and keeps them in a linked list that starts here, keyed by the
// exact path string. On a miss, texMan_t::get has tga_t read and check the file, then glTga_t
// upload the pixels and free them; the entry keeps just the GL name and its own copy of the path.
// Failures travel as TGA_ codes and end as a diagnostic. The GL calls need a current context, and
// names handed out are valid until clear.
texMan_t::tEntry_t* textureCacheHead = nullptr;

namespace {

unsigned char* copyPixels(int count, const unsigned char* source, int pixelSize) {
    // Null stands for a bad argument as well as for lack of memory. The caller owns the array, and
    // source must hold count * pixelSize bytes, which is not checked here.
    if (count < 0 || !source) return nullptr;
    auto* out = new (std::nothrow) unsigned char[size_t(count) * size_t(pixelSize) + 1];
    if (out) copySwappingRedBlue(out, source, size_t(count), pixelSize);
    return out;
}

const char* codeText(int code) {
    switch (code) {
    case TGA_NO_FILE: return "file does not open";
    case TGA_BAD_TYPE: return "colour-mapped, compressed or oversized TGA";
    case TGA_BAD_DEPTH: return "TGA bits per pixel not 8, 24 or 32";
    case TGA_NO_MEMORY: return "TGA truncated or out of memory";
    case TGA_NO_PIXELS: return "no pixels to upload";
    case TGA_NOT_POW2: return "sides not powers of two from 1 to 1024";
    }
    return "unknown";
}

}  // namespace

unsigned char* copyPixels8(int count, const unsigned char* source) { return copyPixels(count, source, 1); }
unsigned char* copyPixels24(int count, const unsigned char* source) { return copyPixels(count, source, 3); }
unsigned char* copyPixels32(int count, const unsigned char* source) { return copyPixels(count, source, 4); }

// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. The lower bound is needed
// because 0 would pass the bit test too.
bool isPowerOfTwo(int value) { return value >= 1 && value <= 1024 && (value & (value - 1)) == 0; }

tga_t::~tga_t() { delete[] pixels; }

int tga_t::loadFile(const char* path, tga_t& target) {
    if (!path) return TGA_NO_FILE;
    FILE* f = openFile(path, "rb");
    if (!f) return TGA_NO_FILE;
    // Stays -1 when the seek fails, and ftell also gives -1 on failure, so one test below covers
    // both.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    // A TGA of the largest accepted sides and depth, with a full id field and footer room.
    constexpr long maxLength = 18 + 255 + long(IMAGE_MAX_SIDE) * IMAGE_MAX_SIDE * 4 + 4096;
    if (length < 0 || length > maxLength) {
        std::fclose(f);
        return length < 0 ? TGA_NO_FILE : TGA_BAD_TYPE;
    }
    auto* bytes = new (std::nothrow) unsigned char[size_t(length) + 1];
    if (!bytes) {
        std::fclose(f);
        return TGA_NO_MEMORY;
    }
    // A short read is not an error here; parse gets the count that arrived and judges the header
    // and pixels by it.
    const size_t got = std::fread(bytes, 1, size_t(length), f);
    std::fclose(f);
    const int code = parse(bytes, got, target);
    delete[] bytes;
    return code;
}

int tga_t::parse(const unsigned char* bytes, size_t size, tga_t& target) {
    if (!bytes) return TGA_NO_MEMORY;
    tgaHeader_t h;
    switch (readTgaHeader(bytes, size, h)) {
    case tgaCheck_t::ok: break;
    case tgaCheck_t::badType:
    case tgaCheck_t::badSize: return TGA_BAD_TYPE;
    case tgaCheck_t::badDepth: return TGA_BAD_DEPTH;
    // Truncated data shares its code with a failed allocation, so callers cannot tell the two
    // apart.
    case tgaCheck_t::shortHeader:
    case tgaCheck_t::shortPixels: return TGA_NO_MEMORY;
    }
    const int count = h.width * h.height;  // at most 8192 x 8192
    const unsigned char* src = bytes + h.pixelOffset;
    unsigned char* copy = h.bits == 8 ? copyPixels8(count, src) : h.bits == 24 ? copyPixels24(count, src)
                                                                               : copyPixels32(count, src);
    if (!copy) return TGA_NO_MEMORY;
    // target is changed only after the copy has succeeded, so a failed parse leaves its former
    // image intact.
    delete[] target.pixels;
    target.pixels = copy;
    target.bits = h.bits;
    target.width = h.width;
    target.height = h.height;
    target.pixelCount = count;
    return TGA_OK;
}

int glTga_t::upload() {
    if (!pixels) return TGA_NO_PIXELS;
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return TGA_NOT_POW2;
    // Must come before the glTexParameteri calls and the image, since they act on the texture that
    // is bound.
    bindTexture(name);
    // Rows are packed without padding. At GL's default alignment of 4, a 24-bit image 2 pixels
    // wide would be read as 8 bytes a row instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    // GL has its own copy by now. With pixels null, a second upload returns TGA_NO_PIXELS.
    delete[] pixels;
    pixels = nullptr;
    return TGA_OK;
}

texMan_t::tEntry_t::~tEntry_t() { delete[] path; }

GLuint texMan_t::get(const char* path) {
    if (!path) return 0;
    for (tEntry_t* e = textureCacheHead; e; e = e->next)
        if (std::strcmp(e->path, path) == 0) return e->name;

    glTga_t tga;
    const int code = tga_t::loadFile(path, tga);
    if (code != TGA_OK) {
        diagnostic("texture \"%s\" not loaded: %s (%d)\n", path, codeText(code), code);
        // Nothing is cached on this path, so the next request for the same file reads the disk
        // again.
        return 0;
    }
    // An 8-bit image becomes alpha alone, without colour. The others are RGB and RGBA because
    // copyPixels has already swapped red and blue.
    tga.pixelFormat = tga.bits == 8 ? GL_ALPHA : tga.bits == 24 ? GL_RGB : GL_RGBA;
    tga.internalFormat = GLint(tga.pixelFormat);

    auto* entry = new tEntry_t;
    glGenTextures(1, &entry->name);
    tga.name = entry->name;
    // This filter samples mipmap levels, so mipmaps must stay true or the texture would be
    // incomplete.
    tga.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    tga.magFilter = GL_LINEAR;
    tga.mipmaps = true;
    // A refused upload still caches the name, which then holds no image.
    const int uploaded = tga.upload();
    if (uploaded != TGA_OK)
        diagnostic("texture \"%s\" left empty: %s (%d)\n", path, codeText(uploaded), uploaded);

    const size_t length = std::strlen(path);
    entry->path = new char[length + 1];
    std::memcpy(entry->path, path, length + 1);
    // Linked last, once path is set, because the search compares the path of every entry in the
    // list.
    entry->next = textureCacheHead;
    textureCacheHead = entry;
    return entry->name;
}

void texMan_t::clear() {
    while (tEntry_t* e = textureCacheHead) {
        // The head moves on before the entry is deleted, as next is gone afterwards.
        textureCacheHead = e->next;
        if (e->name != 0) {
            // Deleting a bound texture makes GL fall back to texture 0, and boundTexture has to
            // agree, since GL may hand out the same name again.
            if (boundTexture == e->name) boundTexture = 0;
            glDeleteTextures(1, &e->name);
        }
        delete e;
    }
}
