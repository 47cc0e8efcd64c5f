// data_file_check.h - checks one data file's bytes against its row of the data-file table.
#pragma once

#include <string>

#include "core/data_files.h"

// "" when the bytes are a well-formed file of the row's format, size and constraints; otherwise
// what is wrong, in a few words.
std::string checkDataFile(const dataFileRef_t& ref, const std::string& bytes);
