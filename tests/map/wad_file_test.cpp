// wad_file_test.cpp - WAD3 archives: lookup ignoring case, palette decoding, order of archives, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "gl_test_context.h"
#include "map/wad_file.h"
#include "map_test_helpers.h"

namespace {

// Builds WAD3 archives in memory with wadBytes and miptexLump, writes them to a temporary folder
// and reads them back through wadFile_t or a wadList_t. The tests cover which entry a name finds,
// how palette indices become pixels, and the message given for each damaged archive. The last test
// instead opens the project's own archives and looks up the textures their maps name.
class WadFile : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        writeBytes(path, bytes);
        return path;
    }
    tempDir dir;
};

TEST_F(WadFile, NamesMatchIgnoringCaseAndTheFirstEntryWins) {
    const std::string path = file("a.wad", wadBytes({{"BRICK", miptexLump(solid("BRICK", 16, 16, 10, 20, 30))},
                                                     {"brick", miptexLump(solid("brick", 16, 16, 99, 99, 99))}}));
    wadFile_t wad(path.c_str());
    EXPECT_EQ(wad.lumpCount, 2);
    wadImage_t image;
    wad.readTexture("brick", image);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 16);
    EXPECT_FALSE(image.hasAlpha);
    // Every pixel has palette index 0, so the first bytes are the colour given to solid: 10 and 30
    // from the first entry, where the second would give 99.
    EXPECT_EQ(image.pixels[0], 10);
    EXPECT_EQ(image.pixels[2], 30);
    // The image still holds the brick, so a failed lookup has to empty it rather than leave the
    // earlier picture.
    wad.readTexture("stone", image);
    EXPECT_TRUE(image.empty());
}

TEST_F(WadFile, BraceTexturesMakePaletteBlueTransparent) {
    miptex_t m = solid("{grate", 16, 8, 0, 0, 255);
    m.palette[3] = 0, m.palette[4] = 0, m.palette[5] = 254;  // index 1: not quite blue
    m.indices[1] = 1;
    // One lump is stored under two directory names, and the name inside it keeps its brace both
    // times. The transparency therefore cannot come from the name in the lump.
    const std::string path = file("b.wad", wadBytes({{"{grate", miptexLump(m)}, {"grate", miptexLump(m)}}));
    wadFile_t wad(path.c_str());
    wadImage_t image;
    wad.readTexture("{grate", image);
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.height, 8);
    const unsigned char* p = image.pixels.get();
    // Two RGBA pixels: index 0 is pure blue and becomes 0, 0, 0, 0, with its colour cleared too;
    // index 1 has blue 254 and stays opaque.
    EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 254, 255}));
    // Without the brace the same lump is plain RGB and blue stays blue.
    wad.readTexture("grate", image);
    EXPECT_EQ(std::vector<int>(image.pixels.get(), image.pixels.get() + 3), (std::vector<int>{0, 0, 255}));
}

TEST_F(WadFile, ArchiveOpenedFirstWins) {
    wadList_t list;
    openWadFile(file("first.wad", wadBytes({{"wall", miptexLump(solid("wall", 16, 16, 1, 1, 1))}})).c_str(), list);
    openWadFile(file("second.wad", wadBytes({{"wall", miptexLump(solid("wall", 16, 16, 2, 2, 2))},
                                             {"floor", miptexLump(solid("floor", 16, 16, 3, 3, 3))}}))
                    .c_str(),
                list);
    wadImage_t image;
    findWadTexture(image, list, "WALL");
    EXPECT_EQ(image.pixels[0], 1);
    // Only the second archive has this name, so the search must go on after the first one misses.
    findWadTexture(image, list, "floor");
    EXPECT_EQ(image.pixels[0], 3);
    findWadTexture(image, list, "none");
    EXPECT_TRUE(image.empty());
    closeWadFiles(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(WadFile, SixteenCharacterNamesCompareWithinTheField) {
    // Sixteen characters fill the directory field and leave no room for a terminating null. The
    // lump calls itself x, so the match is made on the directory name.
    const std::string path = file("c.wad", wadBytes({{"abcdefghijklmnop", miptexLump(solid("x", 16, 16, 5, 5, 5))}}));
    wadFile_t wad(path.c_str());
    wadImage_t image;
    wad.readTexture("ABCDEFGHIJKLMNOP", image);
    EXPECT_FALSE(image.empty());
    // The 17th character lies beyond the field; a comparison cut off at 16 would wrongly find the
    // entry.
    wad.readTexture("abcdefghijklmnopq", image);
    EXPECT_TRUE(image.empty());
}

// Returns the exception's text, or "accepted" when opening and reading both succeed. Both steps
// are in the try block, so a fault may be reported by either. The default name is that of the one
// entry in the archive the malformed cases are made from.
std::string refusal(const std::string& path, const char* name = "t") {
    try {
        wadFile_t wad(path.c_str());
        wadImage_t image;
        wad.readTexture(name, image);
    } catch (const basic_exception& e) {
        return e.what();
    }
    return "accepted";
}

TEST_F(WadFile, MalformedArchivesAreRefused) {
    const std::string good = wadBytes({{"t", miptexLump(solid("t", 16, 16, 1, 2, 3))}});
    // The header keeps the directory's offset at byte 8. With one lump of 1150 bytes after the
    // 12-byte header it is 1162. In an entry, +0 is the lump's offset and +4 and +8 are its two
    // sizes.
    const size_t dirAt = size_t(getInt(good, 8));
    // Each call changes one 32-bit value in a fresh copy, so the cases do not affect one another.
    auto with = [&](size_t at, int32_t v) {
        std::string b = good;
        putInt(b, at, v);
        return b;
    };
    EXPECT_EQ(refusal(file("good.wad", good)), "accepted");
    EXPECT_EQ(refusal(dir.file("missing.wad")), "wad cannot be read:" + dir.file("missing.wad"));
    // The lump starts at byte 12, so 12 + 16 is its width and 12 + 24 to 12 + 36 are its four
    // level offsets. A directory offset equal to the file size leaves no room for the 32-byte
    // entry, and a second size of 7 against 1150 reads as compression.
    const std::pair<std::string, std::string> cases[] = {
        {good.substr(0, 11), "wad header"},
        {with(4, 1000), "wad lumps"},
        {with(4, -1), "wad lumps"},
        {with(8, int32_t(good.size())), "wad lumps"},
        {with(dirAt + 4, 100000), "lies outside the file"},
        {with(dirAt, -5), "lies outside the file"},
        {with(dirAt + 8, 7), "is compressed"},
        {with(12 + 16, 0), "size 0x16 out of range"},
        {with(12 + 16, 5000), "out of range"},
        {with(12 + 24, 6000), "mip data past its lump"},
        {with(12 + 36, 6000), "mip data past its lump"},
        {[&] {
             // Both sizes become 39, one less than the 40-byte miptex header; changing only one
             // would make the entry look compressed instead.
             std::string b = with(dirAt + 4, 39);
             putInt(b, dirAt + 8, 39);
             return b;
         }(),
         "lump too short"},
    };
    int n = 0;
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        const std::string got = refusal(file("bad" + std::to_string(n++) + ".wad", bytes));
        EXPECT_NE(got.find(message), std::string::npos) << got;
    }
}

TEST(WadFileMaps, ProjectArchivesHoldEveryTextureTheirMapsName) {
    for (const char* map : {"bv_arena", "bv_ctf", "bv_testbed"}) {
        SCOPED_TRACE(map);
        wadList_t list;
        openWadFile((std::string("data/map/") + map + ".wad").c_str(), list);
        bsp_file_t bsp((std::string("data/map/") + map + ".bsp").c_str());
        for (const bspTextureHeader_t& h : bsp.textureHeaders) {
            wadImage_t image;
            // A name may use all 16 bytes without a null, so its length is bounded before it is
            // copied into a terminated string.
            findWadTexture(image, list, std::string(h.name, strnlen(h.name, 16)).c_str());
            EXPECT_FALSE(image.empty()) << h.name;
            EXPECT_EQ(image.width, int(h.width));
            EXPECT_EQ(image.hasAlpha, h.name[0] == '{');
        }
    }
}

}  // namespace
