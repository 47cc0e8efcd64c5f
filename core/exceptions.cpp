// exceptions.cpp - basic_exception keeps at most 255 characters of its text.
#include "core/exceptions.h"

#include <cstring>

basic_exception::basic_exception(const char* text) {
    message[0] = '\0';
    if (text) {
        std::strncpy(message, text, sizeof(message) - 1);
        message[sizeof(message) - 1] = '\0';
    }
}

const char* basic_exception::what() const { return message; }

out_of_memory::out_of_memory() : basic_exception("out of memory") {}
