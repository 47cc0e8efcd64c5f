// player_file.cpp - fuzz target: the text of "data/player.ini" as the account reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/account.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sealed tokens are opened with a key of the fuzzer's own.
    char dir[] = "/tmp/bv_fuzz_player_XXXXXX";
    if (::mkdtemp(dir)) ::setenv("XDG_CONFIG_HOME", dir, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    account_t a;
    a.loadFromText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
