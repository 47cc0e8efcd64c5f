// image_fixtures.h - builders of small TGA and BMP files as bytes, for the reader tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A TGA file: header, an id field, then the pixels given in file order (B,G,R[,A] or grey).
inline std::string makeTga(int type, int width, int height, int bits, bool topLeft,
                           const std::vector<uint8_t>& pixels, int idLength = 0, int colourMapType = 0) {
    std::string f(18, '\0');
    f[0] = char(idLength);
    f[1] = char(colourMapType);
    f[2] = char(type);
    f[12] = char(width & 0xFF);
    f[13] = char(width >> 8);
    f[14] = char(height & 0xFF);
    f[15] = char(height >> 8);
    f[16] = char(bits);
    f[17] = char(topLeft ? 0x20 : 0);
    f.append(size_t(idLength), 'i');
    f.append(pixels.begin(), pixels.end());
    return f;
}

inline void putLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A BMP file with a 40-byte information header. rows: each row's bytes in file order (bottom
// row first), padding included as given. palette: blue, green, red, reserved entries.
inline std::string makeBmp(int width, int height, int bits, const std::vector<std::vector<uint8_t>>& rows,
                           const std::vector<uint8_t>& palette = {}, uint32_t coloursUsed = 0,
                           uint32_t compression = 0, bool setOffset = true) {
    std::string f(54, '\0');
    f[0] = 'B';
    f[1] = 'M';
    putLe32(f, 14, 40);
    putLe32(f, 18, uint32_t(width));
    putLe32(f, 22, uint32_t(height));
    f[26] = 1;
    f[28] = char(bits);
    putLe32(f, 30, compression);
    putLe32(f, 46, coloursUsed);
    f.append(palette.begin(), palette.end());
    if (setOffset) putLe32(f, 10, uint32_t(f.size()));
    for (const auto& r : rows) f.append(r.begin(), r.end());
    putLe32(f, 2, uint32_t(f.size()));
    return f;
}
