// image_readers_test.cpp - TGA, BMP and SDL_image readers on byte fixtures; image edits.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gl_test_context.h"
#include "graphics/image.h"
#include "graphics/image_decode.h"
#include "image_fixtures.h"

namespace {

// Copies the pixels out so that they can be compared as a whole. Rows are taken as tightly packed,
// with no padding, and bits as a multiple of 8.
std::vector<uint8_t> pixelsOf(const image_t& img) {
    return std::vector<uint8_t>(img.pixels, img.pixels + size_t(img.width) * img.height * (img.bits / 8));
}

struct readCase_t {
    const char* name;
    // The name is part of the case, because the reader is chosen from the path and not from the
    // bytes.
    const char* fileName;
    std::string bytes;
    int width, height, bits;
    std::vector<uint8_t> expected;  // bottom row first, R,G,B[,A]
};

// Two rows in file order: row A then row B. Bottom-left origin keeps A first; top-left flips.
const std::vector<uint8_t> bgrRows = {1, 2, 3, 4, 5, 6,  /* row A */ 7, 8, 9, 10, 11, 12 /* row B */};
// Only blue and red trade places, so 1, 2, 3 in the file becomes 3, 2, 1; the pixel order stays.
const std::vector<uint8_t> rgbKept = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
const std::vector<uint8_t> rgbFlipped = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
// Two pixels of four bytes; 40 and 80 are the alphas, which stay last when blue and red are
// swapped.
const std::vector<uint8_t> bgraRows = {1, 2, 3, 40, 5, 6, 7, 80};
const std::vector<uint8_t> greyRows = {10, 20, 30, 40};

std::vector<uint8_t> bmpPalette256() {
    // Each entry takes four bytes, so index i starts at i * 4. Entries left at zero, such as index
    // 0, are black and come out opaque.
    std::vector<uint8_t> pal(256 * 4, 0);
    // index 1: pure blue (the transparent key); 2: blue 254 (opaque); 3: a grey
    pal[4] = 255;
    pal[8] = 254;
    // Stored as blue 50, green 60, red 70, hence 70, 60, 50 in the expected pixels.
    pal[12] = 50, pal[13] = 60, pal[14] = 70;
    return pal;
}

// Every case must load and match byte for byte. 8-bit BMP pixels come out as RGBA: pure blue turns
// into four zeros, while blue 254 stays opaque. A colour count of 0 in the header stands for the
// full 256 entries.
std::vector<readCase_t> readCases() {
    // BMP rows are padded to four bytes: a 24-bit row of three pixels has 9 bytes and 3 of
    // padding, and an 8-bit row of one pixel is followed by three 9s that must not show up. In the
    // two-entry case the bottom row is index 1, pure blue, so the transparent pixel comes first.
    // The seven id bytes of the TGA case have to be skipped, or every pixel would be shifted.
    return {
        {"tga 24 bottom-left keeps file order", "a.tga", makeTga(2, 2, 2, 24, false, bgrRows), 2, 2, 24, rgbKept},
        {"tga 24 top-left flips rows", "a.tga", makeTga(2, 2, 2, 24, true, bgrRows), 2, 2, 24, rgbFlipped},
        {"tga 32 bottom-left", "a.tga", makeTga(2, 1, 2, 32, false, bgraRows), 1, 2, 32, {3, 2, 1, 40, 7, 6, 5, 80}},
        {"tga 32 top-left", "a.tga", makeTga(2, 1, 2, 32, true, bgraRows), 1, 2, 32, {7, 6, 5, 80, 3, 2, 1, 40}},
        {"tga 8 grey bottom-left", "a.tga", makeTga(3, 2, 2, 8, false, greyRows), 2, 2, 8, {10, 20, 30, 40}},
        {"tga 8 grey top-left", "a.tga", makeTga(3, 2, 2, 8, true, greyRows), 2, 2, 8, {30, 40, 10, 20}},
        {"tga with an id field", "a.tga", makeTga(2, 2, 2, 24, false, bgrRows, 7), 2, 2, 24, rgbKept},
        {"tga found anywhere in the path", "a.tga.old", makeTga(3, 2, 2, 8, false, greyRows), 2, 2, 8, {10, 20, 30, 40}},
        {"tga tested before bmp", "a.bmp.tga", makeTga(3, 2, 2, 8, false, greyRows), 2, 2, 8, {10, 20, 30, 40}},
        {"bmp 8 blue key only for pure blue", "a.bmp",
         makeBmp(4, 1, 8, {{1, 2, 3, 0}}, bmpPalette256(), 0), 4, 1, 32,
         {0, 0, 0, 0, 0, 0, 254, 255, 70, 60, 50, 255, 0, 0, 0, 255}},
        {"bmp 8 with two palette entries and padded rows", "a.bmp",
         makeBmp(1, 2, 8, {{1, 9, 9, 9}, {0, 9, 9, 9}}, {0, 0, 200, 0, 255, 0, 0, 0}, 2), 1, 2, 32,
         {0, 0, 0, 0, 200, 0, 0, 255}},
        {"bmp 24 with row padding", "a.bmp",
         makeBmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}}), 3,
         2, 24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}},
        {"bmp 32", "a.bmp", makeBmp(2, 1, 32, {{1, 2, 3, 4, 5, 6, 7, 8}}), 2, 1, 32, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"bmp 24 without pixel offset reads right after the headers", "a.bmp",
         makeBmp(1, 1, 24, {{1, 2, 3, 0}}, {}, 0, 0, false), 1, 1, 24, {3, 2, 1}},
    };
}

TEST(imageReaders, readEachFormatAsItsReaderStates) {
    tempDir dir;
    for (const auto& c : readCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.fileName);
        ASSERT_TRUE(writeBytes(path, c.bytes));
        image_t img;
        ASSERT_TRUE(loadImageFile(path.c_str(), img));
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.bits, c.bits);
        // These formats must go through the game's own readers and not through SDL_image.
        EXPECT_FALSE(img.fromSdl);
        EXPECT_EQ(pixelsOf(img), c.expected);
        img.release();
    }
}

struct refuseCase_t {
    const char* name;
    const char* fileName;
    std::string bytes;
    const char* message;  // part of the reason given
};

// Each case spoils one thing and names a word the reason must contain, so a file refused on other
// grounds fails the test.
std::vector<refuseCase_t> refuseCases() {
    std::string bigBmp = makeBmp(1, 1, 24, {{0, 0, 0, 0}});
    // Bytes 18 to 21 hold the width. The file still has the pixels of a 1 x 1 picture, so
    // expecting "8192" also requires the size to be checked before the length.
    putLe32(bigBmp, 18, 9000);
    std::string negBmp = makeBmp(1, 1, 24, {{0, 0, 0, 0}});
    // Bytes 22 to 25 hold the height. A negative one marks a picture stored from the top row down,
    // which is refused.
    putLe32(negBmp, 22, uint32_t(-1));
    std::string notBm = makeBmp(1, 1, 24, {{0, 0, 0, 0}});
    notBm[0] = 'X';
    std::string offsetInHeader = makeBmp(1, 1, 24, {{0, 0, 0, 0}});
    // The two headers take 54 bytes, so pixels starting at 20 would lie inside them.
    putLe32(offsetInHeader, 10, 20);
    // The cut files end just short: the TGA keeps 11 of its 12 pixel bytes, and the two-row BMP
    // has one row. The cut palette has 4 of the 1024 bytes that 8 bits with a colour count of 0
    // call for. Index 5 meets a palette of two entries. A width of 0 shares its message with one
    // that is too large.
    return {
        {"tga header cut", "a.tga", makeTga(2, 2, 2, 24, false, bgrRows).substr(0, 10), "header"},
        {"tga pixels cut", "a.tga", makeTga(2, 2, 2, 24, false, bgrRows).substr(0, 18 + 11), "shorter"},
        {"tga id field past the end", "a.tga", makeTga(2, 1, 1, 8, false, {}, 200).substr(0, 40), "shorter"},
        {"tga run-length coded", "a.tga", makeTga(10, 2, 2, 24, false, bgrRows), "compressed"},
        {"tga colour-mapped", "a.tga", makeTga(1, 2, 2, 8, false, greyRows, 0, 1), "colour-mapped"},
        {"tga colour map on a true-colour type", "a.tga", makeTga(2, 2, 2, 24, false, bgrRows, 0, 1), "colour-mapped"},
        {"tga 16 bits", "a.tga", makeTga(2, 2, 1, 16, false, {0, 0, 0, 0}), "bits"},
        {"tga oversized", "a.tga", makeTga(2, 9000, 1, 8, false, std::vector<uint8_t>(9000)), "8192"},
        {"tga zero width", "a.tga", makeTga(2, 0, 1, 8, false, {}), "8192"},
        {"bmp headers cut", "a.bmp", makeBmp(1, 1, 24, {{0, 0, 0, 0}}).substr(0, 40), "headers"},
        {"bmp pixels cut", "a.bmp", makeBmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}}), "shorter"},
        {"bmp palette cut", "a.bmp", makeBmp(1, 1, 8, {}, {0, 0, 0, 0}, 0).substr(0, 60), "palette"},
        {"bmp over 256 colours", "a.bmp", makeBmp(1, 1, 8, {{0, 0, 0, 0}}, std::vector<uint8_t>(300 * 4), 300), "256"},
        {"bmp index past the palette", "a.bmp", makeBmp(1, 1, 8, {{5, 0, 0, 0}}, std::vector<uint8_t>(8), 2), "index"},
        {"bmp compressed", "a.bmp", makeBmp(1, 1, 8, {{0, 0, 0, 0}}, std::vector<uint8_t>(1024), 0, 1), "compressed"},
        {"bmp 4 bits", "a.bmp", makeBmp(1, 1, 4, {{0, 0, 0, 0}}, std::vector<uint8_t>(64), 16), "bits"},
        {"bmp oversized", "a.bmp", bigBmp, "8192"},
        {"bmp top-down", "a.bmp", negBmp, "top-down"},
        {"bmp without BM", "a.bmp", notBm, "BM"},
        {"bmp pixel offset inside the headers", "a.bmp", offsetInHeader, "offset"},
        {"other format that SDL_image cannot read", "a.png", "not a picture at all", "SDL_image"},
    };
}

TEST(imageReaders, refuseBadFilesWithAReasonAndLeaveTheImageEmpty) {
    tempDir dir;
    for (const auto& c : refuseCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.fileName);
        ASSERT_TRUE(writeBytes(path, c.bytes));
        image_t img;
        img.width = 7;  // loadImageFile must reset what it was given
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadImageFile(path.c_str(), img));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A caller that ignores the result finds no pixels and no size, not half a picture.
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(img.width, 0);
        EXPECT_EQ(img.height, 0);
    }
}

TEST(imageReaders, missingFileAndNullPathGiveFalse) {
    image_t img;
    // A null path is refused before any file is looked for; only the missing file below has to be
    // reported.
    EXPECT_FALSE(loadImageFile(nullptr, img));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadImageFile("data/img/no_such_picture.png", img));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not found"), std::string::npos);
}

TEST(imageReaders, pngGoesThroughSdlImageAsRgbaBottomUp) {
    tempDir dir;
    // RGBA32 means the bytes R, G, B, A in memory on any machine, so the arrays below can be
    // copied in as they are.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* p = static_cast<uint8_t*>(s->pixels);
    const uint8_t top[8] = {255, 0, 0, 255, 0, 255, 0, 128};
    // The last pixel has alpha 0 but keeps its colour, so a reader that cleared or premultiplied
    // it would fail.
    const uint8_t bottom[8] = {0, 0, 255, 255, 10, 20, 30, 0};
    std::memcpy(p, top, 8);
    // Rows are pitch bytes apart, which may be more than the 8 bytes of two pixels.
    std::memcpy(p + s->pitch, bottom, 8);
    const std::string path = dir.file("pic.png");
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    image_t img;
    ASSERT_TRUE(loadImageFile(path.c_str(), img));
    EXPECT_TRUE(img.fromSdl);
    EXPECT_EQ(img.bits, 32);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    // SDL stores the top row first and image_t the bottom row first, so the expected bytes are the
    // two rows swapped.
    std::vector<uint8_t> want(bottom, bottom + 8);
    want.insert(want.end(), top, top + 8);
    EXPECT_EQ(pixelsOf(img), want);
    img.release();
}

TEST(imageEdits, resizeCanvasKeepsThePictureAtTheBottomLeft) {
    image_t img;
    img.width = 2, img.height = 2, img.bits = 8;
    // Four grey pixels: 1, 2 is the bottom row and 3, 4 the top.
    img.pixels = new unsigned char[4]{1, 2, 3, 4};
    img.resizeCanvas(3, 3);
    // Each old row gains a zero on its right, and a row of zeros is added above them.
    EXPECT_EQ(pixelsOf(img), (std::vector<uint8_t>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    img.resizeCanvas(1, 2);  // crops from the right and the top
    // One column and two rows remain: the left pixel of the bottom row, then that of the row
    // above.
    EXPECT_EQ(pixelsOf(img), (std::vector<uint8_t>{1, 3}));
    img.flipRows();
    EXPECT_EQ(pixelsOf(img), (std::vector<uint8_t>{3, 1}));
    img.release();
}

TEST(imageEdits, flipSurfaceRowsReversesRows) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    // Marks the first byte of each row with 1, 2, 3, which is enough to follow where the rows go.
    for (int r = 0; r < 3; ++r) static_cast<uint8_t*>(s->pixels)[r * s->pitch] = uint8_t(r + 1);
    SDL_Surface* f = flipSurfaceRows(s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->format->format, s->format->format);
    // Reads with the new surface's own pitch, which need not be that of the source.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(static_cast<uint8_t*>(f->pixels)[r * f->pitch], 3 - r);
    // The flip returns a separate surface and leaves the source alive, so the caller frees both.
    SDL_FreeSurface(f);
    SDL_FreeSurface(s);
}

}  // namespace
