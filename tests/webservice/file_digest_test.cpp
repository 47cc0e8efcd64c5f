// file_digest_test.cpp - MD5 digests of files against md5sum and the standard's vectors, and the
// adapter address from a given adapter list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gl_test_context.h"
#include "network/file_digest.h"
#include "platform/adapter_list.h"

namespace {
// Takes the digest from the system's md5sum as an independent reference. The path stands in single
// quotes for the shell, so it must not contain one itself. If the command fails, the result is
// shorter than 32 characters and the comparison fails.
std::string md5sumOf(const std::string& path) {
    const std::string command = "md5sum '" + path + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "";
    char out[33] = {};
    const size_t n = std::fread(out, 1, 32, p);
    ::pclose(p);
    return std::string(out, n);
}

TEST(FileDigest, EqualsMd5sumAcrossBlockEdges) {
    tempDir dir;
    // MD5 works in blocks of 64 bytes and appends one marker byte and an 8-byte length. 55 + 1 + 8
    // = 64 still fits into one block, while 56 needs a second. 63, 64 and 65 surround the block
    // edge itself, and 65536 is a whole number of blocks where 65537 leaves one byte over.
    for (size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 65536u, 65537u, 1000000u}) {
        std::string bytes(size, '\0');
        // The bytes vary with their position (7, 138, 13, ...), so a part that is skipped or read
        // at the wrong offset changes the digest, which a file of equal bytes could hide.
        for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) & 0xFF);
        const std::string path = dir.file("f" + std::to_string(size));
        ASSERT_TRUE(writeBytes(path, bytes));
        // 32 hexadecimal characters and the terminating zero.
        char digest[33];
        ASSERT_TRUE(md5File(digest, path.c_str()));
        EXPECT_EQ(std::string(digest), md5sumOf(path)) << size << " bytes";
    }
}

TEST(FileDigest, StandardVectors) {
    tempDir dir;
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeBytes(dir.file("v"), c.text));
        char digest[33];
        ASSERT_TRUE(md5File(digest, dir.file("v").c_str()));
        EXPECT_STREQ(digest, c.digest) << c.text;
    }
}

TEST(FileDigest, FailureIsReportedAndLeavesTheDigest) {
    tempDir dir;
    // The old content shows that the buffer is written only on success, so a caller can keep its
    // previous digest when reading fails.
    char digest[33] = "previous";
    EXPECT_FALSE(md5File(digest, dir.file("missing").c_str()));
    // On Linux a folder can be opened for reading and only the read itself fails, so checking the
    // open alone would not catch this case.
    EXPECT_FALSE(md5File(digest, dir.path().c_str())) << "a folder cannot be read to its end";
    EXPECT_STREQ(digest, "previous");
}

// Takes the first adapter in list order that is neither flagged as loopback nor all zero. With
// dummy, wlan0 and eth1 the first has no address and wlan0 is chosen, although eth1 would do as
// well. In the third case lo has an address but is still skipped for its flag.
TEST(AdapterAddress, FirstRealAdapterOrNothing) {
    using list_t = std::vector<adapterEntry_t>;
    const struct {
        list_t adapters;
        int result;
        // When no adapter fits, the result is 0 and the buffer keeps the text it had before the
        // call.
        const char* text;
    } cases[] = {
        {{{"lo", true, {0, 0, 0, 0, 0, 0}}, {"eth0", false, {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xEF}}}, 1, "001a2bc3d4ef"},
        {{{"dummy", false, {0, 0, 0, 0, 0, 0}}, {"wlan0", false, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
          {"eth1", false, {1, 2, 3, 4, 5, 6}}},
         1, "aabbccddeeff"},
        {{{"tun0", false, {}}, {"lo", true, {1, 2, 3, 4, 5, 6}}}, 0, "kept"},
        {{}, 0, "kept"},
    };
    for (const auto& c : cases) {
        // The source refers to the loop's current case, so it must not be used after that
        // iteration. The next pass replaces it, and the reset after the loop removes the last one.
        setAdapterListSource([&] { return c.adapters; });
        char text[100] = "kept";
        EXPECT_EQ(readMacAddress(text), c.result);
        EXPECT_STREQ(text, c.text);
        if (c.result) {
            EXPECT_EQ(std::strlen(text), 12u);
            EXPECT_EQ(std::string(text).find_first_not_of("0123456789abcdef"), std::string::npos);
        }
    }
    setAdapterListSource(nullptr);
    char text[100] = "";
    const int r = readMacAddress(text);
    // The real adapter list is unknown here, so both outcomes are accepted: 0 with an untouched
    // empty buffer, or a full address of 12 digits.
    EXPECT_TRUE(r == 0 ? text[0] == 0 : std::strlen(text) == 12) << "this machine: " << text;
}
}  // namespace
