// wad_file.cpp - reading WAD3 archives and decoding their miptex lumps.
//
// Header (12 bytes): char magic[4]; int32 numlumps; int32 infotableofs. The directory is
// numlumps entries of 32 bytes (wadEntry_t) at infotableofs. A miptex lump: char name[16];
// uint32 width (+16); uint32 height (+20); uint32 offsets[4] (+24) of the four mip levels of
// 8-bit palette indices; after the eighth-size level an int16 colour count and 256 RGB
// triplets, so the palette starts at offsets[3] + (width / 8) * (height / 8) + 2.
#include "map/wad_file.h"

#include <strings.h>

#include <cstring>

#include "core/exceptions.h"
#include "map/file_refusal.h"
#include "platform/paths.h"

// Opens WAD archives and turns named textures into RGB or RGBA pixels. Both constructors end in
// readDirectory, which loads the whole directory and checks each entry's bounds once, so that
// readTexture can later seek by an entry without checking it again. The stream stays open for the
// life of the object, and pixel data is read only when a texture is asked for. findWadTexture runs
// that lookup over a list of archives and takes an empty image to mean that the search goes on.
static_assert(sizeof(wadEntry_t) == 32);

namespace {

// The 16-byte name, two sizes and four offsets: 16 + 8 + 16 = 40 bytes.
constexpr int64_t MIPTEX_HEADER = 40;
constexpr int64_t PALETTE_BYTES = 256 * 3;
// With both sides held to this, the largest RGBA image takes 4096 * 4096 * 4 bytes, or 64 MiB.
constexpr uint32_t MAX_SIDE = 4096;


uint32_t readU32(const unsigned char* p) {
    uint32_t v;
    // Copied rather than cast, since p need not be aligned for a uint32_t.
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

void wadImage_t::release() {
    pixels.reset();
    width = height = 0;
    hasAlpha = false;
}

wadFile_t::wadFile_t(const char* p) : path(p ? p : "") {
    file = openFile(path, "rb");
    if (!file) throw basic_exception(("wad cannot be read:" + path).c_str());
    readDirectory();
}

wadFile_t::wadFile_t(const char* p, FILE* opened) : path(p ? p : ""), file(opened) {
    if (!file) throw basic_exception(("wad cannot be read:" + path).c_str());
    readDirectory();
}

wadFile_t::~wadFile_t() {
    if (file) std::fclose(file);
}

void wadFile_t::readDirectory() {
    // The constructor's caller gets no object on failure: close the file here.
    try {
        std::fseek(file, 0, SEEK_END);
        fileSize = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        unsigned char header[12];
        if (std::fread(header, 1, sizeof header, file) != sizeof header) throw basic_exception("wad header");
        int32_t numlumps, infotableofs;
        std::memcpy(&numlumps, header + 4, 4);
        std::memcpy(&infotableofs, header + 8, 4);
        // The sum is made in 64 bits: an offset of 2000000000 with 10000000 lumps ends at
        // 2320000000, past what an int32 holds. Checking before the resize also keeps a false
        // count from asking for a huge allocation.
        if (numlumps < 0 || infotableofs < 0 || int64_t(infotableofs) + int64_t(numlumps) * 32 > fileSize)
            throw basic_exception("wad lumps");
        directory.resize(size_t(numlumps));
        if (std::fseek(file, infotableofs, SEEK_SET) != 0 ||
            std::fread(directory.data(), 32, size_t(numlumps), file) != size_t(numlumps))
            throw basic_exception("wad lumps");
        lumpCount = numlumps;
        for (int i = 0; i < lumpCount; ++i) {
            const wadEntry_t& e = directory[size_t(i)];
            if (e.filepos < 0 || e.disksize < 0 || int64_t(e.filepos) + e.disksize > fileSize)
                refuseFile("wad %s: lump %d lies outside the file", path.c_str(), i);
            // Lumps are decoded straight from their bytes on disk, so one whose two sizes differ
            // is refused here.
            if (e.size != e.disksize) refuseFile("wad %s: lump %d is compressed", path.c_str(), i);
        }
    } catch (...) {
        std::fclose(file);
        file = nullptr;
        throw;
    }
}

// A name that is not found leaves out empty without an error, while a bad lump throws. All checks
// come before out.pixels is set, so out is empty after a refusal too.
void wadFile_t::readTexture(const char* name, wadImage_t& out) {
    out.release();
    const wadEntry_t* entry = nullptr;
    for (const wadEntry_t& e : directory) {
        // One byte more than the field, because a name that uses all 16 bytes has no NUL of its
        // own.
        char entryName[17];
        std::memcpy(entryName, e.name, 16);
        entryName[16] = '\0';
        if (strcasecmp(entryName, name) == 0) {
            entry = &e;
            break;
        }
    }
    if (!entry) return;

    const int64_t size = entry->disksize;
    if (size < MIPTEX_HEADER) refuseFile("wad %s: texture %s: lump too short", path.c_str(), name);
    std::vector<unsigned char> lump(static_cast<size_t>(size));
    if (std::fseek(file, entry->filepos, SEEK_SET) != 0 || std::fread(lump.data(), 1, lump.size(), file) != lump.size())
        refuseFile("wad %s: texture %s: read failed", path.c_str(), name);

    uint32_t width = readU32(&lump[16]), height = readU32(&lump[20]);
    uint32_t offsets[4];
    for (int i = 0; i < 4; ++i) offsets[i] = readU32(&lump[size_t(24 + 4 * i)]);
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE)
        refuseFile("wad %s: texture %s: size %ux%u out of range", path.c_str(), name, width, height);
    const int64_t pixels = int64_t(width) * height;
    // For a 64 x 32 texture with offsets[3] = 2728, the last level takes 8 * 4 = 32 bytes, so the
    // palette starts at 2762 and ends at 3530.
    const int64_t palette = int64_t(offsets[3]) + int64_t(width / 8) * (height / 8) + 2;
    if (int64_t(offsets[0]) + pixels > size || palette + PALETTE_BYTES > size)
        refuseFile("wad %s: texture %s: mip data past its lump", path.c_str(), name);

    const unsigned char* index = &lump[offsets[0]];
    const unsigned char* colours = &lump[size_t(palette)];
    const bool alpha = name[0] == '{';
    const int bpp = alpha ? 4 : 3;
    out.pixels.reset(new unsigned char[size_t(pixels) * size_t(bpp)]);
    unsigned char* dst = out.pixels.get();
    for (int64_t i = 0; i < pixels; ++i, dst += bpp) {
        const unsigned char* c = colours + 3 * index[i];
        // In a '{' texture pure blue marks a hole. Its colour is zeroed along with its alpha, so
        // that texture filtering does not bleed blue into the edges.
        if (alpha && c[0] == 0 && c[1] == 0 && c[2] == 255) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            continue;
        }
        dst[0] = c[0];
        dst[1] = c[1];
        dst[2] = c[2];
        if (alpha) dst[3] = 255;
    }
    out.width = int(width);
    out.height = int(height);
    out.hasAlpha = alpha;
}

void openWadFile(const char* path, wadList_t& list) { list.push_back(std::make_unique<wadFile_t>(path)); }

// The first match ends the search. A malformed lump throws out of the loop, so later archives are
// not asked.
void findWadTexture(wadImage_t& out, wadList_t& list, const char* name) {
    out.release();
    for (auto& wad : list) {
        wad->readTexture(name, out);
        if (!out.empty()) return;
    }
}

void closeWadFiles(wadList_t& list) { list.clear(); }
