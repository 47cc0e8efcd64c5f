// file_writers.cpp - byte layouts of the BMP, TGA and WAV files we write, and PNG through SDL_image.
#include "tools/make_data/file_writers.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/paths.h"

namespace {

void put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// 8-bit palette: entry 0 the key, then the picture's own colours when they fit, else a 6 x 7 x 6
// colour cube (252 entries). No entry but 0 is pure blue.
struct palette_t {
    std::vector<colour_t> colours;
    std::map<uint32_t, int> exact;
    bool cube = false;

    static uint32_t key(colour_t c) { return (c.r << 16) | (c.g << 8) | c.b; }

    explicit palette_t(const canvas_t& c) {
        colours.push_back(rgb(0, 0, 255));
        for (int y = 0; y < c.height && !cube; ++y)
            for (int x = 0; x < c.width; ++x) {
                colour_t p = c.get(x, y);
                if (p.a < 128) continue;
                if (p.r == 0 && p.g == 0 && p.b == 255) p.b = 254;
                if (exact.count(key(p))) continue;
                if (colours.size() == 256) {
                    cube = true;
                    break;
                }
                exact[key(p)] = static_cast<int>(colours.size());
                colours.push_back(p);
            }
        if (cube) {
            colours.resize(1);
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b) {
                        colour_t p = rgb(r * 51, g * 255 / 6, b * 51);
                        if (p.r == 0 && p.g == 0 && p.b == 255) p.b = 254;
                        colours.push_back(p);
                    }
        }
        colours.resize(256, rgb(0, 0, 0));
    }

    int index(colour_t p) const {
        if (p.a < 128) return 0;
        if (p.r == 0 && p.g == 0 && p.b == 255) p.b = 254;
        if (!cube) return exact.at(key(p));
        int r = (p.r + 25) / 51, g = (p.g * 6 + 127) / 255, b = (p.b + 25) / 51;
        return 1 + (r * 7 + g) * 6 + b;
    }
};

}  // namespace

// BMP layout written:
//   file header, 14 bytes: "BM", u32 file size, u16 0, u16 0, u32 offset of the pixels
//   information header, 40 bytes: u32 40, i32 width, i32 height (positive: bottom-up), u16 planes 1,
//     u16 bits, u32 compression 0, u32 pixel bytes, i32 2835, i32 2835 (72 dpi), u32 colours used
//     (256 for 8 bits, else 0), u32 0
//   8 bits: 256 palette entries of blue, green, red, 0; then one index byte per pixel
//   24 / 32 bits: blue, green, red[, alpha] per pixel
std::string bmpBytes(const canvas_t& c, int bits) {
    if (bits != 8 && bits != 24 && bits != 32) throw std::invalid_argument("bmp: bits must be 8, 24 or 32");
    if (bits != 32 && c.width % 4 != 0) throw std::invalid_argument("bmp: width must be a multiple of 4");
    const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
    const uint32_t pixelBytes = static_cast<uint32_t>(c.width) * c.height * (bits / 8);
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::string b;
    b.reserve(offset + pixelBytes);
    b += "BM";
    put32(b, offset + pixelBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(c.width));
    put32(b, static_cast<uint32_t>(c.height));
    put16(b, 1);
    put16(b, static_cast<uint32_t>(bits));
    put32(b, 0);
    put32(b, pixelBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, bits == 8 ? 256 : 0);
    put32(b, 0);
    if (bits == 8) {
        palette_t pal(c);
        for (colour_t p : pal.colours) {
            b += static_cast<char>(p.b);
            b += static_cast<char>(p.g);
            b += static_cast<char>(p.r);
            b += '\0';
        }
        for (int y = c.height - 1; y >= 0; --y)
            for (int x = 0; x < c.width; ++x) b += static_cast<char>(pal.index(c.get(x, y)));
        return b;
    }
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) {
            colour_t p = c.get(x, y);
            b += static_cast<char>(p.b);
            b += static_cast<char>(p.g);
            b += static_cast<char>(p.r);
            if (bits == 32) b += static_cast<char>(p.a);
        }
    return b;
}

// TGA layout written (18-byte header, little-endian):
//   0 id length 0; 1 colour-map type 0; 2 image type (2 true colour, 3 grey); 3..7 colour-map
//   colour-map fields 0; 8..11 x and y origin 0; 12 u16 width; 14 u16 height; 16 bits per pixel;
//   17 descriptor: alpha bits (8 for 32 bits, else 0), origin bit 5 clear (bottom-left)
//   then the pixels, bottom row first: blue, green, red[, alpha], or one grey byte
std::string tgaBytes(const canvas_t& c, int bits) {
    if (bits != 8 && bits != 24 && bits != 32) throw std::invalid_argument("tga: bits must be 8, 24 or 32");
    std::string b;
    b += '\0';
    b += '\0';
    b += static_cast<char>(bits == 8 ? 3 : 2);
    b.append(9, '\0');
    put16(b, static_cast<uint32_t>(c.width));
    put16(b, static_cast<uint32_t>(c.height));
    b += static_cast<char>(bits);
    b += static_cast<char>(bits == 32 ? 8 : 0);
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) {
            colour_t p = c.get(x, y);
            if (bits == 8) {
                b += static_cast<char>(p.r);
                continue;
            }
            b += static_cast<char>(p.b);
            b += static_cast<char>(p.g);
            b += static_cast<char>(p.r);
            if (bits == 32) b += static_cast<char>(p.a);
        }
    return b;
}

// WAV layout written: "RIFF", u32 36 + data bytes, "WAVE"; "fmt ", u32 16, u16 1 (PCM), u16 1
// channel, u32 sample rate, u32 byte rate, u16 block align 2, u16 16 bits; "data", u32 data bytes,
// then the samples as signed 16-bit little-endian.
std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string b;
    b += "RIFF";
    put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, static_cast<uint32_t>(sampleRate));
    put32(b, static_cast<uint32_t>(sampleRate * 2));
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
    return b;
}

bool makeParentDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::filesystem::create_directories(parent, ec);
    return !ec;
}

bool writeDataFile(const std::string& path, const std::string& bytes) {
    return makeParentDirs(path) && writeFileAtomically(path, bytes);
}

bool writePng(const std::string& path, const canvas_t& c) {
    if (!makeParentDirs(path)) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(c.px.data()), c.width, c.height, 32,
                                                        c.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    std::string tmp = path + ".part";
    bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
