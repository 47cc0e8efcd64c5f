// text_entry.h - the key table of the text entry: what each key types alone, with Shift and with Alt.
#pragma once

#include <vector>

struct typedKey_t {
    int key;                  // virtual-key code
    char plain, shift, alt;   // Latin-1; Shift is tested before Alt
};

// Every key that types, in the order a frame tests them (VK_DECIMAL, which types only without Shift,
// is tested after them).
std::vector<typedKey_t> textEntryKeys();
