// diagnostics.cpp - formatted diagnostic lines through std::cerr.
#include "core/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

// Formats in two passes, measuring first and then writing, so that no fixed buffer cuts the line.
void diagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string text(size_t(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(n));
        std::cerr << text << std::flush;
    }
    va_end(args);
}
