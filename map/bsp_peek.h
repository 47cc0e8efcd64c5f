// bsp_peek.h - small bounded reads of a BSP version 30 file: one lump's place, the sky name.
#pragma once

#include <cstddef>
#include <string>

constexpr int BSP_LUMP_COUNT = 15;
constexpr int BSP_LUMP_ENTITIES = 0;
constexpr int BSP_LUMP_VERTICES = 3;
constexpr int BSP_LUMP_EDGES = 12;

// Offset and length of lump `lump` within the file. Throws basic_exception naming the check when
// the header is short, the version is not 30 or the lump lies outside the file.
void bspLump(const std::string& bytes, int lump, size_t& offset, size_t& length);

// The "skyname" value of the first entity (the worldspawn); "" when it has no such key. Throws
// basic_exception as bspLump does, or when the entity text is malformed.
std::string bspSkyName(const std::string& bytes);
