// bsp_peek.cpp - bounded lump lookup and the worldspawn "skyname" key of a BSP file.
#include "map/bsp_peek.h"

#include <cstdint>
#include <cstring>

#include "core/exceptions.h"

// BSP version 30 header, little-endian:
//   offset 0   int32 version (30)
//   offset 4   15 lumps of { int32 offset, int32 length }; lump 0 is the entity text
// The entity text is a run of blocks "{ "key" "value" ... }", the first one the worldspawn;
// it ends at the lump's end or at its first NUL byte.
namespace {

constexpr size_t HEADER_SIZE = 4 + 15 * 8;

int32_t readInt32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<int32_t>(v);
}

// Reads one quoted string starting at or after pos; false at '}' or the end of the text.
bool nextQuoted(const char* text, size_t length, size_t& pos, std::string& out) {
    while (pos < length && text[pos] != '"') {
        if (text[pos] == '}') return false;
        ++pos;
    }
    if (pos >= length) return false;
    size_t start = ++pos;
    while (pos < length && text[pos] != '"') ++pos;
    if (pos >= length) throw basic_exception("bsp: entity text ends inside a quoted string");
    out.assign(text + start, pos - start);
    ++pos;
    return true;
}

}  // namespace

void bspLump(const std::string& bytes, int lump, size_t& offset, size_t& length) {
    if (lump < 0 || lump >= BSP_LUMP_COUNT) throw basic_exception("bsp: no such lump");
    if (bytes.size() < HEADER_SIZE) throw basic_exception("bsp: file shorter than its header");
    if (readInt32(bytes, 0) != 30) throw basic_exception("bsp: version is not 30");
    int64_t o = readInt32(bytes, 4 + 8 * static_cast<size_t>(lump));
    int64_t n = readInt32(bytes, 8 + 8 * static_cast<size_t>(lump));
    if (o < 0 || n < 0 || o + n > static_cast<int64_t>(bytes.size()))
        throw basic_exception("bsp: lump offset + length past the end of the file");
    offset = static_cast<size_t>(o);
    length = static_cast<size_t>(n);
}

std::string bspSkyName(const std::string& bytes) {
    size_t offset = 0, end = 0;
    bspLump(bytes, BSP_LUMP_ENTITIES, offset, end);
    const char* text = bytes.data() + offset;
    if (const void* nul = std::memchr(text, '\0', end)) end = static_cast<const char*>(nul) - text;

    size_t pos = 0;
    while (pos < end && text[pos] != '{') ++pos;
    if (pos >= end) throw basic_exception("bsp: no entity in the entity lump");
    ++pos;
    std::string key, value;
    while (nextQuoted(text, end, pos, key)) {
        if (!nextQuoted(text, end, pos, value)) throw basic_exception("bsp: entity key without value");
        if (key == "skyname") return value;
    }
    return {};
}
