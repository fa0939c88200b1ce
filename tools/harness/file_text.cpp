/*
 * Reads a file whole in binary mode; an unreadable file yields an empty string.
 */
#include "harness/file_text.h"

#include <fstream>
#include <sstream>

std::string Harness_ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
