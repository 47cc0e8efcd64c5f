// file_digest.cpp - md5File on libnettle, fed in 64 KiB pieces, and readMacAddress on the
// platform's adapter list.
#include "network/file_digest.h"

#include <nettle/md5.h>

#include <cstdio>
#include <vector>

#include "platform/adapter_list.h"
#include "platform/paths.h"

namespace {
// Turns binary values into lower-case hexadecimal text: a file's MD5 digest, read piece by piece,
// and the first usable adapter address. Both public functions write through writeHex, and only
// once they have succeeded, so a failure leaves the caller's buffer alone.
void writeHex(char* dest, const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        // High half first: byte 0xA7 becomes "a7".
        dest[2 * i] = digits[bytes[i] >> 4];
        dest[2 * i + 1] = digits[bytes[i] & 15];
    }
    dest[2 * n] = '\0';
}

constexpr size_t MD5_PIECE = 64 * 1024;
constexpr size_t MAC_BYTES = 6;
}  // namespace

bool md5File(char* dest, const char* path) {
    FILE* f = path ? openFile(path, "rb") : nullptr;  // data/ paths match case-insensitively
    if (!f) return false;
    md5_ctx ctx;
    md5_init(&ctx);
    std::vector<uint8_t> piece(MD5_PIECE);
    size_t n;
    while ((n = std::fread(piece.data(), 1, piece.size(), f)) > 0) md5_update(&ctx, n, piece.data());
    // fread returns 0 both at the end and on an error, so only ferror tells them apart, and it
    // must be asked before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    writeHex(dest, digest, sizeof digest);
    return true;
}

int readMacAddress(char* dest) {
    for (const adapterEntry_t& a : listAdapters()) {
        if (a.loopback || a.address.size() != MAC_BYTES) continue;
        bool zero = true;
        for (uint8_t b : a.address) zero = zero && b == 0;
        if (zero) continue;
        writeHex(dest, a.address.data(), MAC_BYTES);
        return 1;
    }
    return 0;
}
