// zip_builder.h - writes ZIP archives for the tests (minizip's writer), optionally after a stub of
// other bytes, as a self-extracting package has.
#pragma once

#include <string>
#include <utility>
#include <vector>

using zipEntries_t = std::vector<std::pair<std::string, std::string>>;  // stored name, content

// Writes the stub (may be empty) and then the archive of the entries, deflated. False on failure.
bool writeZip(const std::string& path, const zipEntries_t& entries, const std::string& stub = "");
// The same archive's bytes.
std::string zipBytes(const zipEntries_t& entries, const std::string& stub = "");
