// file_refusal.cpp - refuseFile: a formatted basic_exception for the map's file readers.
#include "map/file_refusal.h"

#include <cstdarg>
#include <cstdio>

#include "core/exceptions.h"

void refuseFile(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw basic_exception(text);
}
