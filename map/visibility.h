// visibility.h - decoding the run-length coded visibility rows of a BSP map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the row at visofs into ascending leaf numbers: from leaf 1, a non-zero byte holds
// eight leaves (bit k is leaf n + k), a zero byte is followed by a count of eight-leaf groups
// to skip; decoding stops once visleafs leaves are covered. Throws basic_exception when the
// row runs past the lump or names a leaf at or above leafCount.
void decodeVisibilityRow(const uint8_t* vis, size_t visLength, int visofs, int visleafs, int leafCount,
                         std::vector<int>& out);
