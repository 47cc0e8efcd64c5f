// wad_file.h - WAD3 texture archives: the directory, lookup by name and decoding to RGB or RGBA.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct wadEntry_t {  // one 32-byte directory entry, as in the file
    int32_t filepos;
    int32_t disksize;
    int32_t size;
    uint8_t type;
    uint8_t compression;
    uint8_t padding[2];
    char name[16];  // NUL-terminated unless all 16 bytes are used
};

// One decoded texture: RGB (3 bytes per pixel) or RGBA (4) rows in the order of the file.
struct wadImage_t {
    std::unique_ptr<unsigned char[]> pixels;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool empty() const { return pixels == nullptr; }
    void release();
};

class wadFile_t {
public:
    // Opens the archive and reads its directory; throws basic_exception when it cannot be used.
    explicit wadFile_t(const char* path);
    // Takes an already opened stream (closed with the object).
    wadFile_t(const char* path, FILE* opened);
    ~wadFile_t();
    wadFile_t(const wadFile_t&) = delete;
    wadFile_t& operator=(const wadFile_t&) = delete;

    // Fills out when the archive holds the name (ignoring case); leaves it empty otherwise.
    // Throws basic_exception when the texture's lump is malformed.
    void readTexture(const char* name, wadImage_t& out);

    std::string path;
    int lumpCount = 0;
    std::vector<wadEntry_t> directory;

private:
    void readDirectory();
    FILE* file = nullptr;
    int64_t fileSize = 0;
};

using wadList_t = std::vector<std::unique_ptr<wadFile_t>>;

void openWadFile(const char* path, wadList_t& list);
// Asks each archive in the order they were opened; the first that holds the name fills out.
void findWadTexture(wadImage_t& out, wadList_t& list, const char* name);
void closeWadFiles(wadList_t& list);
