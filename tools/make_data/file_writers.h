// file_writers.h - BMP, TGA, PNG and WAV writers for the generated data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make_data/canvas.h"

// Bytes of a BMP (40-byte information header, uncompressed, rows bottom-up, no row padding:
// 8- and 24-bit widths must be multiples of 4). 8 bits: a 256-entry palette whose entry 0 is
// pure blue (0, 0, 255), the transparent colour; pixels with alpha below 128 take it, the others
// their nearest palette colour (exact when the picture has at most 255 opaque colours).
std::string bmpBytes(const canvas_t& c, int bits);
// Bytes of an uncompressed TGA with a bottom-left origin: 24 or 32 bits (type 2), or 8 bits
// (type 3, the red channel as grey).
std::string tgaBytes(const canvas_t& c, int bits);
// Bytes of a RIFF WAVE file: PCM, 16 bits, one channel.
std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate);

// Writers: make the parent folders, write to a temporary file, rename over the path.
bool writeDataFile(const std::string& path, const std::string& bytes);
bool writePng(const std::string& path, const canvas_t& c);  // SDL_image's IMG_SavePNG, RGBA
bool makeParentDirs(const std::string& path);
