// make_file.h - makes one data file of the table, or the picture behind it.
#pragma once

#include <string>

#include "core/data_files.h"
#include "tools/make_data/makers.h"

bool isPictureRow(dataFileId_t id);
// The picture of a picture row (dataDir gives the maps for thumbnails). Throws basic_exception.
picture_t makePicture(const dataFileRef_t& ref, const std::string& dataDir);
// Makes the file at target; false with a reason in error.
bool makeDataFile(const dataFileRef_t& ref, const std::string& dataDir, const std::string& target,
                  std::string& error);
