// visibility_decode_test.cpp - run-length coded visibility rows to leaf lists, and rows that are refused.
#include <gtest/gtest.h>

#include <vector>

#include "core/exceptions.h"
#include "map/visibility.h"

namespace {

// Feeds small hand-made rows to decodeVisibilityRow and checks the leaf list, or that
// basic_exception is thrown. Bit k of the byte at position i in the unpacked row stands for leaf 8
// * i + k + 1, and a zero byte is followed by the number of zero bytes it replaces.
struct rowCase_t {
    const char* name;
    std::vector<uint8_t> bytes;
    int visofs, visleafs, leafCount;
    std::vector<int> want;
};

TEST(VisibilityDecode, RowsGiveAscendingLeafNumbers) {
    // In the first row 5 gives leaves 1 and 3, the pair 0, 2 skips leaves 9 to 24, and 128 is the
    // top bit of leaves 25 to 32, so 32.
    const rowCase_t cases[] = {
        {"bits and a zero run", {5, 0, 2, 128}, 0, 33, 40, {1, 3, 32}},
        {"row at an offset", {0xff, 1}, 1, 9, 10, {1}},
        {"every leaf of one byte", {0xff}, 0, 9, 10, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"zero run covers the row", {0, 4}, 0, 33, 40, {}},
        {"stops once visleafs are covered", {1, 1, 0xff}, 0, 9, 40, {1}},
        {"one leaf: nothing to decode", {0xff}, 0, 1, 2, {}},
    };
    for (const rowCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The leftover 99 must vanish: the decoder replaces the list instead of adding to it.
        std::vector<int> out{99};
        decodeVisibilityRow(c.bytes.data(), c.bytes.size(), c.visofs, c.visleafs, c.leafCount, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST(VisibilityDecode, RowsRunningPastTheLumpOrTheLeavesAreRefused) {
    // In the last row 0x80 names leaf 8, but a file of 8 leaves has only numbers 0 to 7.
    const rowCase_t cases[] = {
        {"bytes end before visleafs", {1}, 0, 33, 40, {}},
        {"zero byte without its count", {0}, 0, 33, 40, {}},
        {"offset at the end", {1}, 1, 9, 10, {}},
        {"bit names a leaf past the file's leaves", {0x80}, 0, 9, 8, {}},
    };
    for (const rowCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> out;
        EXPECT_THROW(decodeVisibilityRow(c.bytes.data(), c.bytes.size(), c.visofs, c.visleafs, c.leafCount, out),
                     basic_exception);
    }
}

}  // namespace
