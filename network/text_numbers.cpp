// text_numbers.cpp - leadingInt and leadingDouble on strtoll and strtod.
#include "network/text_numbers.h"

#include <climits>
#include <cstdlib>

int leadingInt(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double leadingDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
