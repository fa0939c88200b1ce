// The whole content of a file as bytes in a string (empty when it cannot be read).
#pragma once

#include <filesystem>
#include <string>

std::string Harness_ReadFileText(const std::filesystem::path& path);
