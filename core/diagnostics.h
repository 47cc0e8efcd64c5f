// diagnostics.h - one diagnostic line to the standard error stream (cerr.txt while the game runs).
#pragma once

// printf-style; the line goes through std::cerr, which start-up points at cerr.txt.
void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
