// Shared between the files of the file layer; not for callers of the layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

// The components of the full path of `path` ("." and ".." resolved, case as given).
std::vector<std::string> FileInternal_SplitFull(std::string_view path);

// Search information of an existing plain file or folder; false when `nativePath` is gone.
bool FileInternal_StatInfo(const std::string& nativePath, File_FindInfo& out);
