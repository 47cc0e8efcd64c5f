// data_file_check.cpp - header checks of every data format, as the program's readers take them.
#include "data_file_check.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <mpg123.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/exceptions.h"
#include "map/bsp_file.h"

namespace {

// Judges a file from its bytes: checkDataFile picks a checker by the reference's format, and the
// checker answers an empty string or the first problem it meets. Pictures end in sizeCheck, which
// applies the limits of the table row. PNG, MP3, font and BSP bytes also go to the library or
// reader that decodes them, so damage behind a good header can be found. The integer helpers do
// not check bounds, so the length has to be tested before they are called.
uint32_t u16(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }
uint32_t be32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
// A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. Zero is
// ruled out first, since it would pass the bit test.
bool isPowerOfTwo(uint64_t v) { return v >= 1 && v <= 1024 && (v & (v - 1)) == 0; }

std::string sizeCheck(const dataFile_t& row, uint64_t w, uint64_t h) {
    if (w == 0 || h == 0) return "empty picture";
    // A zero width or height in the row leaves that side free.
    if ((row.width && w != static_cast<uint64_t>(row.width)) || (row.height && h != static_cast<uint64_t>(row.height)))
        return "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", must be " +
               std::to_string(row.width) + "x" + std::to_string(row.height);
    if ((row.flags & DATA_POWER_OF_TWO) && !(isPowerOfTwo(w) && isPowerOfTwo(h)))
        return "sides must be powers of two up to 1024";
    return {};
}

// The game's BMP reader takes the pixels right after the 40-byte header (and the palette), with no
// row padding, so the pixel offset and the width are checked as well as the header.
std::string checkBmp(const dataFile_t& row, const std::string& b, bool rgbOnly) {
    // 54 bytes are the 14-byte file header and the 40-byte information header, so the fixed fields
    // read below are inside the string.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return "not a BMP";
    if (u32(b, 14) != 40) return "information header is not 40 bytes";
    // The sides are signed in a BMP: a negative height marks rows stored from the top, and the
    // sign test below refuses it.
    int32_t w = static_cast<int32_t>(u32(b, 18)), h = static_cast<int32_t>(u32(b, 22));
    uint32_t bits = u16(b, 28), compression = u32(b, 30), used = u32(b, 46);
    if (w <= 0 || h <= 0) return "width and height must be positive (bottom-up rows)";
    if (compression != 0) return "compressed";
    if (rgbOnly ? bits != 24 : (bits != 8 && bits != 32)) return "wrong depth: " + std::to_string(bits) + " bits";
    // BMP rows are padded to 4 bytes. A 24-bit row of 128 pixels takes 384 bytes and needs no
    // padding; one of 127 takes 381 and would get 3 bytes the reader does not skip.
    if (bits != 32 && w % 4 != 0) return "width is not a multiple of 4";
    // A count of 0 stands for the full 256 colours, 1024 bytes, so the pixels must start at 1078.
    // With 16 colours they would start at 118.
    uint64_t palette = bits == 8 ? 4ull * (used ? used : 256) : 0;
    if (bits == 8 && used > 256) return "more than 256 palette entries";
    if (u32(b, 10) != 54 + palette) return "pixels do not follow the header directly";
    // Worked out in 64 bits, because width times height from a bad header can exceed 32 bits and
    // wrap to a small size that passes.
    if (b.size() < 54 + palette + uint64_t(w) * h * (bits / 8)) return "pixel data is short";
    return sizeCheck(row, w, h);
}

std::string checkTga(const dataFile_t& row, const std::string& b, bool rgbOnly) {
    if (b.size() < 18) return "shorter than a TGA header";
    unsigned idLength = static_cast<unsigned char>(b[0]), mapType = static_cast<unsigned char>(b[1]);
    unsigned type = static_cast<unsigned char>(b[2]), bits = static_cast<unsigned char>(b[16]);
    unsigned descriptor = static_cast<unsigned char>(b[17]);
    uint64_t w = u16(b, 12), h = u16(b, 14);
    // Types 2 and 3 are plain true colour and plain grey; the run-length coded types are refused
    // here.
    if (mapType != 0 || (type != 2 && type != 3)) return "not an uncompressed TGA";
    if (rgbOnly ? bits != 24 : (bits != 8 && bits != 24 && bits != 32)) return "wrong depth";
    if (descriptor & 0x20) return "top-left origin";
    // The identification text sits between the 18-byte header and the pixels, so its length counts
    // too.
    if (b.size() < 18 + idLength + w * h * (bits / 8)) return "pixel data is short";
    return sizeCheck(row, w, h);
}

std::string checkPng(const dataFile_t& row, const std::string& b) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk, which must come first. Its
    // numbers are big-endian, hence be32 for the sides.
    if (b.size() < 33 || b.compare(0, 8, signature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return "not a PNG";
    if (b[25] != 6 || b[24] != 8) return "not 8-bit RGBA";
    std::string size = sizeCheck(row, be32(b, 16), be32(b, 20));
    if (!size.empty()) return size;
    // The last argument makes SDL_image close the stream, even when loading fails. The stream only
    // points into b, which outlives the call.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1);
    if (!s) return std::string("SDL_image cannot read it: ") + IMG_GetError();
    SDL_FreeSurface(s);
    return {};
}

std::string checkWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return "not a WAV";
    bool fmt = false;
    uint32_t rate = 0, bits = 0;
    for (uint64_t at = 12; at + 8 <= b.size();) {
        uint64_t size = u32(b, at + 4);
        // Tested before any field is read: with the 16-byte minimum below, it keeps the format
        // fields inside the file.
        if (at + 8 + size > b.size()) return "chunk past the end";
        if (b.compare(at, 4, "fmt ") == 0) {
            if (size < 16) return "short format chunk";
            if (u16(b, at + 8) != 1) return "not PCM";
            if (u16(b, at + 10) != 1) return "not mono";
            rate = u32(b, at + 12);
            bits = u16(b, at + 22);
            fmt = true;
        } else if (b.compare(at, 4, "data") == 0) {
            if (!fmt) return "data before format";
            if (size == 0) return "no samples";
            if (rate == 0 || bits == 0 || size / (bits / 8) / rate > 10) return "longer than 10 seconds";
            return {};
        }
        // Chunks are aligned to 2 bytes: one of 5 bytes is followed by a pad byte that its size
        // leaves out.
        at += 8 + size + (size & 1);
    }
    return "no data chunk";
}

// The music player decodes with libmpg123: the whole track must decode, as mono.
std::string decodeMp3(const std::string& b) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return "mpg123_new failed";
    std::string problem;
    long rate = 0;
    int channels = 0, encoding = 0;
    size_t decoded = 0, done = 0;
    std::vector<unsigned char> out(1 << 16);
    if (mpg123_open_feed(mh) != MPG123_OK) problem = "mpg123_open_feed failed";
    // The first call hands over the whole file; those in the loop pass no input and only drain
    // what the decoder still holds.
    int r = problem.empty() ? mpg123_decode(mh, reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                                            out.data(), out.size(), &done)
                            : MPG123_ERR;
    while (problem.empty()) {
        // Counted before the result is looked at, since a call that asks for more input may have
        // produced samples as well.
        decoded += done;
        if (r == MPG123_NEW_FORMAT) mpg123_getformat(mh, &rate, &channels, &encoding);
        else if (r == MPG123_NEED_MORE) break;
        else if (r != MPG123_OK) problem = std::string("mpg123 cannot decode it: ") + mpg123_strerror(mh);
        if (problem.empty()) r = mpg123_decode(mh, nullptr, 0, out.data(), out.size(), &done);
    }
    mpg123_delete(mh);
    // channels is still 0 if no format was ever announced, so such a file is refused here too.
    if (problem.empty() && channels != 1) problem = "not mono";
    if (problem.empty() && decoded < 4096) problem = "decodes to almost nothing";
    return problem;
}

// MPEG audio frame header: 11 sync bits, version, layer, ...; checks two frames in a row.
std::string checkMp3(const std::string& b) {
    uint64_t at = 0;
    // An ID3 tag stores its length as four 7-bit groups: bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257,
    // which puts the first frame at 267.
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0)
        at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    static const int rates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int freq[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    for (int frame = 0; frame < 2; ++frame) {
        if (at + 4 > b.size()) return "no MPEG frame";
        uint32_t h = be32(b, at);
        if ((h >> 21) != 0x7FF) return "no MPEG frame sync";
        int version = (h >> 19) & 3, layer = (h >> 17) & 3, rateIndex = (h >> 12) & 15, freqIndex = (h >> 10) & 3;
        if (layer != 1) return "not layer III";
        // Must come before the table lookups: version 1 has only zero frequencies, which would be
        // divided by, and index 3 is past the end of a row.
        if (version == 1 || freqIndex == 3) return "bad frame header";
        int kbps = (version == 3 ? rates1 : rates2)[rateIndex];
        if (kbps == 0) return "bad bit rate";
        // The frame's length in bytes, rounded down, plus one when the padding bit is set. At 128
        // kbit/s and 44100 Hz that is 417 or 418, where the second header must begin.
        at += (version == 3 ? 144 : 72) * kbps * 1000 / freq[version][freqIndex] + ((h >> 9) & 1);
    }
    return decodeMp3(b);
}

std::string checkTtf(const std::string& b) {
    if (b.size() < 12) return "not a font";
    uint32_t tag = be32(b, 0);
    if (tag != 0x00010000 && tag != 0x74727565 /* true */ && tag != 0x4F54544F /* OTTO */) return "not a TrueType font";
    // SDL_ttf stays started after the first font, so later calls skip TTF_Init.
    if (!TTF_WasInit() && TTF_Init() != 0) return {};  // header only when SDL_ttf cannot start
    // The font reads from b through the stream, so it is closed before this function returns.
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1, 16);
    if (!f) return std::string("SDL_ttf cannot open it: ") + TTF_GetError();
    TTF_CloseFont(f);
    return {};
}

std::string checkBsp(const std::string& b) {
    try {
        bsp_file_t bsp(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    } catch (const basic_exception& e) {
        return e.what();
    }
    return {};
}

std::string checkWad(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "WAD3") != 0) return "not a WAD3 archive";
    uint64_t count = u32(b, 4), dir = u32(b, 8);
    // Both fields were widened to 64 bits: a huge entry count times 32 would wrap in 32 bits and
    // look small.
    if (dir + count * 32 > b.size()) return "directory past the end";
    return {};
}

std::string checkMdl(const std::string& b) {
    // 76 bytes make the length field at offset 72 readable.
    if (b.size() < 76 || b.compare(0, 4, "IDST") != 0) return "not a studio model";
    if (u32(b, 4) != 10) return "not version 10";
    if (u32(b, 72) != b.size()) return "length field differs from the file's size";
    return {};
}

std::string checkIni(const std::string& b) {
    if (b.empty()) return "empty";
    // Taken as unsigned so that accented letters, which are negative in a signed char, are not
    // mistaken for control characters.
    for (unsigned char c : b)
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return "not text";
    if (b.find('[') == std::string::npos) return "no section";
    return {};
}

}  // namespace

std::string checkDataFile(const dataFileRef_t& ref, const std::string& bytes) {
    const dataFile_t& row = *ref.row;
    // ref.row has already been dereferenced, so a reference must point to a table row even for
    // formats that ignore it. A new format needs a case here, or its files are reported as
    // unknown.
    switch (ref.format) {
    case FORMAT_INI: return checkIni(bytes);
    case FORMAT_TTF: return checkTtf(bytes);
    case FORMAT_MDL: return checkMdl(bytes);
    case FORMAT_BSP: return checkBsp(bytes);
    case FORMAT_WAD: return checkWad(bytes);
    case FORMAT_WAV_MONO: return checkWav(bytes);
    case FORMAT_MP3: return checkMp3(bytes);
    case FORMAT_PNG_RGBA: return checkPng(row, bytes);
    case FORMAT_BMP_RGB: return checkBmp(row, bytes, true);
    case FORMAT_BMP_RGBA: return checkBmp(row, bytes, false);
    case FORMAT_TGA: return checkTga(row, bytes, false);
    case FORMAT_TGA_RGB: return checkTga(row, bytes, true);
    case FORMAT_PICTURE_RGBA: return "format not resolved";
    }
    return "unknown format";
}
