// contact_sheet.h - draws every generated picture of the tree on one PNG for a person to look at.
#pragma once

#include <string>
#include <vector>

#include "core/data_files.h"

bool writeContactSheet(const std::vector<dataFileRef_t>& files, const std::string& dataDir, const std::string& out);
