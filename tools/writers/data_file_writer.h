// Our writer of data-file headers: wraps a body in the 10- or 20-byte header, plain or
// scrambled, with its checksum. The counterpart of OpenDataFileBody/VerifyDataFileChecksum.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/data_file.h"

struct Writer_DataHeader {
  DataHeaderLayout layout = DataHeaderLayout::kData10;
  char typeLetter = 'M';  // 'M' or 'C' (10-byte headers)
  bool utf8 = true;
  bool scrambled = false;
  // Non-zero seeds also make the reader verify the checksum of a plain file.
  std::array<uint8_t, 3> seeds = {0, 0, 0};
};

// Header + body. A scrambled file gets the checksum of its plain body and is scrambled with
// the seeds; a plain file with a non-zero seed gets the checksum only.
std::vector<uint8_t> WrapDataFile(std::span<const uint8_t> body, const Writer_DataHeader& header);

// Writes bytes to a file (folders created); false on failure.
bool WriteBytesToFile(std::string_view path, std::span<const uint8_t> bytes);
