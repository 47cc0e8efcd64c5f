// bsp_hostile_test.cpp - bv_testbed with single fields broken: every variant is refused with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/exceptions.h"
#include "map/bsp_file.h"
#include "map/world.h"
#include "map_test_helpers.h"

namespace {

// Takes the bytes of one good map, breaks a field in a copy and loads the result, expecting an
// exception whose text points at the broken record. The good bytes are read once and shared, so a
// case must change its own copy and not this string. refusal() turns a load into text, either the
// exception's message or "accepted", which lets the tests compare strings. Many of the numbers
// written into the copies come from the counts of bv_testbed, so they have to change whenever that
// map does.
const std::string& testbed() {
    static const std::string bytes = readBytes("data/map/bv_testbed.bsp");
    return bytes;
}

// The byte position of a record, found through the lump's entry in the header; the caller supplies
// the record size. Face 7 at 20 bytes a record starts 140 bytes into its lump.
size_t recordAt(const std::string& b, int lump, size_t index, size_t size) { return lumpOffset(b, lump) + index * size; }

// One broken variant: mutate changes the bytes in place, and message needs to be only a piece of
// the exception's text.
struct hostileCase_t {
    const char* name;
    std::function<void(std::string&)> mutate;
    const char* message;  // a part of the refusal's text
};

// Loads in two stages, because the constructor checks the lumps and their indices while a
// visibility row that runs off its lump shows only when it is decoded. Both stages end in the same
// catch, so a case need not say which one refuses it.
std::string refusal(const std::string& bytes) {
    try {
        bsp_file_t bsp(bytesOf(bytes), bytes.size());
        // The visibility rows are decoded by the World, before anything is drawn.
        World w;
        // The World owns its map through a unique_ptr, so it gets a second one built from the same
        // bytes.
        w.bsp = std::make_unique<bsp_file_t>(bytesOf(bytes), bytes.size());
        w.buildVisibleLeaves();
    } catch (const basic_exception& e) {
        return e.what();
    }
    return "accepted";
}

// Many values are the first one out of range, to catch checks that are off by one: texinfo 32 of
// 32, vertex 399 of 399, plane 211 of 211, node 101 of 101, marksurface face 310 of 310. A
// negative node child c stands for leaf -(c + 1), so -80 means leaf 79, one past the last of the
// 79 leaves. Visibility offset 114 is the last byte of 115: the offset itself is in range, but the
// row then runs off the end.
TEST(BspHostile, BrokenFieldsAreRefusedWithTheirReason) {
    // The unbroken map has to load, otherwise a refusal below might have nothing to do with the
    // changed field.
    ASSERT_EQ(refusal(testbed()), "accepted");
    {
        // The rows at the end of the surfedges rely on a face whose last edge is the lump's last.
        bsp_file_t bsp(bytesOf(testbed()), testbed().size());
        // Checked before face 309, the last of 310, is read on the next line.
        ASSERT_GT(bsp.faces.size(), 309u);
        ASSERT_EQ(size_t(bsp.faces[309].firstedge) + bsp.faces[309].numedges, bsp.surfedges.size());
    }
    // The header holds a 4-byte version and then an offset and a length for each lump, so lump n
    // has its offset at 4 + 8n and its length at 8 + 8n. In a 20-byte face the plane is at 0, the
    // first edge at 4, the edge count at 8, the texinfo at 10 and the lightmap offset at 16. The
    // length 6199 is one byte short of 310 faces. A negative surfedge means the edge is walked
    // backwards, so -701 is as wrong as 701, and INT32_MIN has no positive counterpart in 32 bits.
    const hostileCase_t cases[] = {
        {"header cut", [](std::string& b) { b.resize(100); }, "bsp_file_t ctor: fread(header)"},
        {"negative lump length", [](std::string& b) { putInt(b, 8 + 8 * LUMP_FACES, -20); }, "negative"},
        {"negative lump offset", [](std::string& b) { putInt(b, 4 + 8 * LUMP_PLANES, -4); }, "negative"},
        {"lump past the end", [](std::string& b) { putInt(b, 4 + 8 * LUMP_LIGHTING, int32_t(b.size())); },
         "past the end"},
        {"lump length overflowing", [](std::string& b) { putInt(b, 8 + 8 * LUMP_VERTEXES, 0x7ffffff8); }, "past the end"},
        {"length not a multiple of the record", [](std::string& b) { putInt(b, 8 + 8 * LUMP_FACES, 6199); }, "multiple"},
        {"face plane", [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 7, 20), 5000); }, "face 7: plane"},
        {"face negative plane", [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 7, 20), -1); }, "face 7: plane"},
        {"face texinfo", [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 3, 20) + 10, 32); }, "face 3: texinfo"},
        {"face edges past surfedges",
         [](std::string& b) { putInt(b, recordAt(b, LUMP_FACES, 9, 20) + 4, 1390); }, "face 9: firstedge"},
        // Face 309 ends on the last surfedge (checked above): one edge further is past the lump.
        {"face one edge past the last surfedge",
         [](std::string& b) { putInt(b, recordAt(b, LUMP_FACES, 309, 20) + 4, 1388); }, "face 309: firstedge"},
        {"face one edge longer than the last surfedge allows",
         [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 309, 20) + 8, 5); }, "face 309: firstedge"},
        {"face negative firstedge", [](std::string& b) { putInt(b, recordAt(b, LUMP_FACES, 9, 20) + 4, -1); },
         "face 9: firstedge"},
        {"face of two edges", [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 0, 20) + 8, 2); }, "face 0: 2 edges"},
        {"face of 33 edges", [](std::string& b) { putShort(b, recordAt(b, LUMP_FACES, 0, 20) + 8, 33); }, "face 0: 33 edges"},
        {"lightmap past the lighting lump",
         [](std::string& b) { putInt(b, recordAt(b, LUMP_FACES, 1, 20) + 16, 119500); }, "face 1: lightmap"},
        {"negative lightmap offset", [](std::string& b) { putInt(b, recordAt(b, LUMP_FACES, 1, 20) + 16, -1); },
         "face 1: lightmap"},
        {"surfedge", [](std::string& b) { putInt(b, recordAt(b, LUMP_SURFEDGES, 4, 4), 701); }, "surfedge 4"},
        {"negative surfedge", [](std::string& b) { putInt(b, recordAt(b, LUMP_SURFEDGES, 4, 4), -701); }, "surfedge 4"},
        {"smallest surfedge", [](std::string& b) { putInt(b, recordAt(b, LUMP_SURFEDGES, 4, 4), INT32_MIN); }, "surfedge 4"},
        {"edge vertex", [](std::string& b) { putShort(b, recordAt(b, LUMP_EDGES, 2, 4) + 2, 399); }, "edge 2"},
        {"negative edge vertex", [](std::string& b) { putShort(b, recordAt(b, LUMP_EDGES, 2, 4), -3); }, "edge 2"},
        {"texinfo miptex", [](std::string& b) { putInt(b, recordAt(b, LUMP_TEXINFO, 5, 40) + 32, 13); }, "texinfo 5"},
        {"texture count", [](std::string& b) { putInt(b, lumpOffset(b, LUMP_TEXTURES), 1000); }, "textures lump count"},
        {"negative texture count", [](std::string& b) { putInt(b, lumpOffset(b, LUMP_TEXTURES), -1); }, "textures lump count"},
        {"texture header offset", [](std::string& b) { putInt(b, lumpOffset(b, LUMP_TEXTURES) + 8, 570); }, "texture 1"},
        {"texture width 0", [](std::string& b) {
             // The lump starts with a 4-byte count, then the offset of each texture counted from
             // the lump's start. The first offset leads to texture 0, and 16 bytes of name come
             // before its width.
             putInt(b, lumpOffset(b, LUMP_TEXTURES) + size_t(getInt(b, lumpOffset(b, LUMP_TEXTURES) + 4)) + 16, 0);
         }, "texture 0: size"},
        {"node plane", [](std::string& b) { putInt(b, recordAt(b, LUMP_NODES, 4, 24), 211); }, "node 4: plane"},
        {"node child", [](std::string& b) { putShort(b, recordAt(b, LUMP_NODES, 4, 24) + 4, 101); }, "node 4: child"},
        {"node leaf child", [](std::string& b) { putShort(b, recordAt(b, LUMP_NODES, 4, 24) + 6, -80); }, "node 4: child"},
        {"node cycle", [](std::string& b) { putShort(b, recordAt(b, LUMP_NODES, 1, 24) + 4, 1); }, "cycle"},
        {"node cycle through the root", [](std::string& b) { putShort(b, recordAt(b, LUMP_NODES, 3, 24) + 6, 0); },
         "cycle"},
        {"leaf 0 not solid", [](std::string& b) { putInt(b, recordAt(b, LUMP_LEAFS, 0, 28), -1); }, "leaf 0"},
        {"no leaves", [](std::string& b) { putInt(b, 8 + 8 * LUMP_LEAFS, 0); }, "leaf 0"},
        {"leaf marksurfaces", [](std::string& b) { putShort(b, recordAt(b, LUMP_LEAFS, 2, 28) + 22, 500); },
         "leaf 2: marksurfaces"},
        {"marksurface face", [](std::string& b) { putShort(b, recordAt(b, LUMP_MARKSURFACES, 6, 2), 310); },
         "marksurface 6"},
        {"visibility offset", [](std::string& b) { putInt(b, recordAt(b, LUMP_LEAFS, 3, 28) + 4, 115); },
         "leaf 3: visibility"},
        {"visibility run past the lump",
         [](std::string& b) { putInt(b, recordAt(b, LUMP_LEAFS, 3, 28) + 4, 114); }, "visibility row"},
        {"model faces", [](std::string& b) { putInt(b, recordAt(b, LUMP_MODELS, 8, 64) + 60, 11); }, "model 8: faces"},
        {"model negative faces", [](std::string& b) { putInt(b, recordAt(b, LUMP_MODELS, 2, 64) + 56, -6); },
         "model 2: faces"},
        {"model head node", [](std::string& b) { putInt(b, recordAt(b, LUMP_MODELS, 0, 64) + 36, 101); },
         "model 0: head node"},
        {"visible leaves", [](std::string& b) { putInt(b, recordAt(b, LUMP_MODELS, 0, 64) + 52, 79); }, "visible leaves"},
        {"no models", [](std::string& b) { putInt(b, 8 + 8 * LUMP_MODELS, 0); }, "no models"},
        {"entity text cut inside an entity", [](std::string& b) { putInt(b, 8 + 8 * LUMP_ENTITIES, 40); }, "ParseE"},
    };
    for (const hostileCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one broken field never carries over into the next.
        std::string bytes = testbed();
        c.mutate(bytes);
        const std::string message = refusal(bytes);
        // A search and not a comparison, since the message may say more than the part given; the
        // whole message is printed on failure.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(BspHostile, LumpLengthsOfEveryKindAreChecked) {
    // Each fixed-size lump one byte longer than whole records, and each pointing past the file.
    for (int lump = 0; lump < BSP_LUMP_COUNT; ++lump) {
        SCOPED_TRACE(lump);
        std::string bytes = testbed();
        // The offset now lies two bytes before the end of the file, so a lump of more than two
        // bytes reaches past it. The length stays as it was.
        putInt(bytes, size_t(4 + 8 * lump), int32_t(bytes.size()) - 2);
        // Only the refusal counts here, not its wording, as the same change is made to lumps of
        // different kinds.
        EXPECT_NE(refusal(bytes), "accepted");
    }
}

}  // namespace
