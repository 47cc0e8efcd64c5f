// bsp_file.h - bsp_file_t: the lumps of a version 30 BSP map read into arrays, and its entity script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_INCLUDES = 8;
constexpr int MAX_MAP_ENTITIES = 1024;
// The polygon tests keep per-vertex scratch for this many vertices: larger faces are refused.
constexpr int MAX_FACE_VERTICES = 32;
constexpr int BSP_HEADER_SIZE = 124;
constexpr int BSP_LUMP_COUNT = 15;

enum bspLump_t {
    LUMP_ENTITIES = 0,
    LUMP_PLANES = 1,
    LUMP_TEXTURES = 2,
    LUMP_VERTEXES = 3,
    LUMP_VISIBILITY = 4,
    LUMP_NODES = 5,
    LUMP_TEXINFO = 6,
    LUMP_FACES = 7,
    LUMP_LIGHTING = 8,
    LUMP_CLIPNODES = 9,
    LUMP_LEAFS = 10,
    LUMP_MARKSURFACES = 11,
    LUMP_EDGES = 12,
    LUMP_SURFEDGES = 13,
    LUMP_MODELS = 14,
};

// The records below are the file's own little-endian layouts, copied as they stand.
struct bspPlane_t {  // 20 bytes
    float normal[3];
    float dist;
    int32_t type;  // 0, 1, 2: the normal is the X, Y or Z axis
};
struct bspTextureHeader_t {  // the first 40 bytes of a miptex header
    char name[16];           // NUL-padded; lower-cased in place by the map loader
    uint32_t width;
    uint32_t height;
    uint32_t mipOffsets[4];
};
struct bspVertex_t {  // 12 bytes
    float x, y, z;
};
struct bspNode_t {  // 24 bytes
    int32_t planenum;
    int16_t children[2];  // >= 0: node; c < 0: leaf -(c + 1)
    int16_t mins[3];
    int16_t maxs[3];
    uint16_t firstface;
    uint16_t numfaces;
};
struct bspTexinfo_t {  // 40 bytes
    float s[4];  // direction x, y, z and offset
    float t[4];
    int32_t miptex;
    int32_t flags;  // 0: ordinary surface with a lightmap
};
struct bspFace_t {  // 20 bytes
    int16_t planenum;
    int16_t side;  // non-zero: the face looks along the negated plane normal
    int32_t firstedge;
    int16_t numedges;
    int16_t texinfo;
    uint8_t styles[4];
    int32_t lightofs;
};
struct bspClipnode_t {  // 8 bytes, kept but not used
    int32_t planenum;
    int16_t children[2];
};
struct bspRawLeaf_t {  // 28 bytes
    int32_t contents;
    int32_t visofs;  // negative: no visibility row
    int16_t mins[3];
    int16_t maxs[3];
    uint16_t firstMarkSurface;
    uint16_t numMarkSurfaces;
    uint8_t ambient[4];
};
struct bspEdge_t {  // 4 bytes
    int16_t v[2];
};
struct bspModel_t {  // 64 bytes
    float mins[3];
    float maxs[3];
    float origin[3];
    int32_t headnode[4];
    int32_t visleafs;
    int32_t firstface;
    int32_t numfaces;
};

struct brushEntity_t;

struct bspLeaf_t {
    int contents;
    int visofs;
    int16_t mins[3];
    int16_t maxs[3];
    uint16_t firstMarkSurface;
    uint16_t numMarkSurfaces;
    uint8_t ambient[4];
    // Solid brush entities whose models reach into this leaf (filled by the map loader).
    std::vector<const brushEntity_t*> solidEntities;
};

struct epar_t {
    std::string key;
    std::string value;
};

// The pairs in file order; getEntityValue looks from the last one back, so a key given
// twice yields the value given last.
struct bspEntity_t {
    std::vector<epar_t> pairs;
};

struct scriptRecord_t {
    std::string name;
    std::vector<char> buffer;  // the bytes of an included file (empty for the memory buffer)
    const char* cursor = nullptr;
    const char* end = nullptr;
    int line = 1;
};

class bsp_file_t {
public:
    // Reads the map file; throws basic_exception (or out_of_memory) when it cannot be used.
    explicit bsp_file_t(const char* path);
    // Reads a map held in memory (the same checks as a file).
    bsp_file_t(const unsigned char* data, size_t length);

    bsp_file_t(const bsp_file_t&) = delete;
    bsp_file_t& operator=(const bsp_file_t&) = delete;

    // The entity script tokenizer; its state is the script stack below.
    void startParsing(const char* buffer, size_t length);
    bool nextToken(bool crossLine);
    void pushScript(const char* path);
    bool popScript(bool crossLine);

    // Script stack: record 1 is the entity text, records 2 to 7 nested includes.
    scriptRecord_t scripts[MAX_INCLUDES];
    scriptRecord_t* script = nullptr;
    int line = 0;
    char token[512] = {};

    std::vector<bspModel_t> models;
    std::vector<bspFace_t> faces;
    std::vector<bspPlane_t> planes;
    std::vector<bspEdge_t> edges;
    std::vector<int32_t> surfedges;
    std::vector<bspVertex_t> vertexes;
    std::vector<bspTexinfo_t> texinfo;
    std::vector<bspTextureHeader_t> textureHeaders;
    std::vector<uint8_t> lighting;
    std::vector<bspNode_t> nodes;
    std::vector<bspClipnode_t> clipnodes;
    std::vector<bspRawLeaf_t> rawLeafs;
    std::vector<bspLeaf_t> leafs;
    std::vector<uint16_t> marksurfaces;
    std::vector<uint8_t> visibility;
    std::vector<char> entityText;

    int num_entities = 0;
    std::vector<bspEntity_t> entities;

private:
    void read(const unsigned char* data, size_t length);
    void readTextures(const unsigned char* data, size_t offset, size_t length);
    void validate() const;
};

bool ParseEntity(bsp_file_t& bsp);
epar_t ParseEpar(bsp_file_t& bsp);
// The value of the key in the entity, the empty string when it has none (exact comparison).
const char* getEntityValue(const bspEntity_t& entity, const char* key);

// Include paths are used relative to the working directory, and only below data/map.
std::string prefixBasePath(const char* path);
bool isAllowedIncludePath(const std::string& path);
