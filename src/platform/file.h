// The file layer: every game data file, image, sound and save is read through it. Paths
// may use "\" or "/"; relative paths resolve against the program's folder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Size in bytes, or -1 when the file cannot be read.
int64_t File_GetSize(std::string_view path);

// Reads a whole file into `out`; false (and `out` empty) when it cannot be read.
bool File_ReadAll(std::string_view path, std::vector<uint8_t>& out);
