// paths.h - opening files under data/ with '/' paths and a case-insensitive fallback.
#pragma once

#include <cstdio>
#include <string>

// The path as given when it exists; otherwise the same path with each component
// matched case-insensitively against the directory entries. Empty when neither exists.
std::string resolvePath(const std::string& path);

// fopen through resolvePath (for reading); writing modes open the path as given.
FILE* openFile(const std::string& path, const char* mode);

// Reads a whole file through resolvePath; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

// Replaces '\\' by '/'.
std::string slashPath(std::string path);

// Writes bytes to a temporary file beside path, then renames it over path, so that
// a failed or interrupted write leaves the previous file whole. The file gets the given mode.
// False on failure.
bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);
