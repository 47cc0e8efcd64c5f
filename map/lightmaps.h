// lightmaps.h - brightening the map's lightmaps by the gamma setting.
#pragma once

#include <cstddef>

// Raises every byte of length / 3 RGB triplets by level * 10, limited to 255.
void brightenLightmap(unsigned char* bytes, size_t length, float level);
