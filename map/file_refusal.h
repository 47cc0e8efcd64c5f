// file_refusal.h - refusing a map or texture file with a message naming the failed check.
#pragma once

// Throws basic_exception with the formatted text (at most 255 characters).
[[noreturn]] void refuseFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
