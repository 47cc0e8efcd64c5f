// bsp_file.cpp - reading the lumps of a BSP map into bsp_file_t, after checking the header.
//
// File layout (little-endian): a 124-byte header, int32 version (not examined) then 15 lump
// entries {int32 offset, int32 length}. The record sizes of the fixed-size lumps are given by
// lumpRecordSize below; the textures lump is int32 count, int32 offset[count] from the lump's
// start, and at each offset a miptex header whose first 40 bytes we keep.
#include "map/bsp_file.h"

#include <cstdio>
#include <cstring>

#include "core/exceptions.h"
#include "map/file_refusal.h"
#include "platform/paths.h"

// Loads a BSP map from a file or from memory into typed arrays. Both constructors end in read,
// which checks the lump table before copying anything, so the copies themselves need no bounds
// tests. It then fills the arrays, lets validate check the indexes between them, and parses the
// entity text last. Records are copied byte for byte, so each struct must have exactly its size in
// the file and the machine must be little-endian.
static_assert(sizeof(bspPlane_t) == 20);
static_assert(sizeof(bspTextureHeader_t) == 40);
static_assert(sizeof(bspVertex_t) == 12);
static_assert(sizeof(bspNode_t) == 24);
static_assert(sizeof(bspTexinfo_t) == 40);
static_assert(sizeof(bspFace_t) == 20);
static_assert(sizeof(bspClipnode_t) == 8);
static_assert(sizeof(bspRawLeaf_t) == 28);
static_assert(sizeof(bspEdge_t) == 4);
static_assert(sizeof(bspModel_t) == 64);

namespace {

const char* const lumpNames[BSP_LUMP_COUNT] = {"entities", "planes",    "textures",     "vertexes", "visibility",
                                               "nodes",    "texinfo",   "faces",        "lighting", "clipnodes",
                                               "leafs",    "marksurfaces", "edges",     "surfedges", "models"};
// Indexed by lump number, so the order must follow bspLump_t and each size must match the struct
// that readLump copies. The lumps of size 1 are read as plain bytes, and any length passes the
// multiple test.
const int lumpRecordSize[BSP_LUMP_COUNT] = {1, 20, 1, 12, 1, 24, 40, 20, 1, 8, 28, 2, 4, 4, 64};

// Held in 64 bits so that offset + length cannot overflow: two values of 2147483647 add up to
// 4294967294, which is then compared with the file length.
struct lumpEntry_t {
    int64_t offset;
    int64_t length;
};


// Goes through memcpy because p may have any alignment, as texture offsets come from the file.
int32_t readInt32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Copies a whole lump of fixed-size records into the vector.
template <typename T>
void readLump(const unsigned char* data, const lumpEntry_t& lump, std::vector<T>& out) {
    // The division is exact, because read has refused lengths that are not a multiple: 60 bytes of
    // vertexes give 5 records.
    out.resize(size_t(lump.length) / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), data + lump.offset, out.size() * sizeof(T));
}

}  // namespace

bsp_file_t::bsp_file_t(const char* path) {
    FILE* f = openFile(path ? path : "", "rb");
    if (!f) throw basic_exception("bsp_file_t ctor: fopen failed");
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and
    // must be asked before the file is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw basic_exception("bsp_file_t ctor: fread failed");
    read(bytes.data(), bytes.size());
}

bsp_file_t::bsp_file_t(const unsigned char* data, size_t length) { read(data, length); }

void bsp_file_t::read(const unsigned char* data, size_t length) {
    // The last table entry, lump 14, ends at byte 8 + 8 * 14 + 4 = 124, so this one test covers
    // all the header reads below.
    if (length < size_t(BSP_HEADER_SIZE)) throw basic_exception("bsp_file_t ctor: fread(header)");
    lumpEntry_t lumps[BSP_LUMP_COUNT];
    for (int i = 0; i < BSP_LUMP_COUNT; ++i) {
        // Entry i starts after the 4-byte version: for faces, lump 7, the offset is at byte 60 and
        // the length at byte 64.
        lumps[i].offset = readInt32(data + 4 + 8 * i);
        lumps[i].length = readInt32(data + 8 + 8 * i);
        if (lumps[i].offset < 0 || lumps[i].length < 0)
            refuseFile("bsp: %s lump has a negative offset or length", lumpNames[i]);
        if (lumps[i].offset + lumps[i].length > int64_t(length))
            refuseFile("bsp: %s lump ends past the end of the file", lumpNames[i]);
        if (lumps[i].length % lumpRecordSize[i] != 0)
            refuseFile("bsp: %s lump length %lld is not a multiple of %d", lumpNames[i], (long long)lumps[i].length,
                   lumpRecordSize[i]);
    }

    readLump(data, lumps[LUMP_MODELS], models);
    readLump(data, lumps[LUMP_FACES], faces);
    readLump(data, lumps[LUMP_PLANES], planes);
    readLump(data, lumps[LUMP_EDGES], edges);
    readLump(data, lumps[LUMP_SURFEDGES], surfedges);
    readLump(data, lumps[LUMP_VERTEXES], vertexes);
    readLump(data, lumps[LUMP_TEXINFO], texinfo);
    readLump(data, lumps[LUMP_LIGHTING], lighting);
    readLump(data, lumps[LUMP_NODES], nodes);
    readLump(data, lumps[LUMP_CLIPNODES], clipnodes);
    readLump(data, lumps[LUMP_LEAFS], rawLeafs);

    leafs.reserve(rawLeafs.size());
    // Copied field by field because bspLeaf_t also owns a vector, which starts empty here; the raw
    // record has no such member and the layouts differ.
    for (const bspRawLeaf_t& raw : rawLeafs) {
        bspLeaf_t leaf;
        leaf.contents = raw.contents;
        leaf.visofs = raw.visofs;
        std::memcpy(leaf.mins, raw.mins, sizeof leaf.mins);
        std::memcpy(leaf.maxs, raw.maxs, sizeof leaf.maxs);
        leaf.firstMarkSurface = raw.firstMarkSurface;
        leaf.numMarkSurfaces = raw.numMarkSurfaces;
        std::memcpy(leaf.ambient, raw.ambient, sizeof leaf.ambient);
        leafs.push_back(std::move(leaf));
    }

    readLump(data, lumps[LUMP_MARKSURFACES], marksurfaces);
    readLump(data, lumps[LUMP_VISIBILITY], visibility);
    readLump(data, lumps[LUMP_ENTITIES], entityText);

    readTextures(data, size_t(lumps[LUMP_TEXTURES].offset), size_t(lumps[LUMP_TEXTURES].length));
    // Must come after every lump is in place, since the checks compare the arrays with each other.
    validate();

    num_entities = 0;
    entities.clear();
    startParsing(entityText.data(), entityText.size());
    while (ParseEntity(*this)) {
    }
}

void bsp_file_t::readTextures(const unsigned char* data, size_t offset, size_t length) {
    textureHeaders.clear();
    // A map without texture data keeps an empty header array; validate then refuses it if it has
    // any texinfo, as no miptex can be in range.
    if (length == 0) return;
    const unsigned char* lump = data + offset;
    if (length < 4) refuseFile("bsp: textures lump shorter than its count");
    int64_t count = readInt32(lump);
    // The offset table must fit behind the count: a lump of 100 bytes holds at most 24 offsets,
    // since 4 + 4 * 24 = 100.
    if (count < 0 || 4 + 4 * count > int64_t(length)) refuseFile("bsp: textures lump count %lld out of range", (long long)count);
    textureHeaders.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        int64_t at = readInt32(lump + 4 + 4 * i);
        // Offsets count from the start of the lump, and 40 bytes must remain there: in a lump of
        // 100 bytes the last accepted offset is 60.
        if (at < 0 || at + int64_t(sizeof(bspTextureHeader_t)) > int64_t(length))
            refuseFile("bsp: texture %lld header offset out of the textures lump", (long long)i);
        std::memcpy(&textureHeaders[size_t(i)], lump + at, sizeof(bspTextureHeader_t));
    }
}
