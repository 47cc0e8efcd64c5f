// entity_values.cpp - integers and model references read from entity values.
#include "map/entity_values.h"

#include <cctype>
#include <climits>
#include <cstdlib>

// Reads decimal integers in text order, clamping each to the int range: "12 -3x 7" stores 12 and
// -3, returns 2 and leaves later slots untouched.
int scanInts(const char* text, int* out, int count) {
    int n = 0;
    const char* p = text;
    while (n < count) {
        char* end = nullptr;
        long long v = std::strtoll(p, &end, 10);
        if (end == p) break;
        out[n++] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
        p = end;
    }
    return n;
}

// "*5" gives 5; "5" and a lone "*" fail.
bool scanModelNumber(const char* text, int& out) {
    if (text[0] != '*') return false;
    return scanInts(text + 1, &out, 1) == 1;
}
