// Appends fields in the data-file encodings (little-endian ints, int32-counted strings with
// their NUL) to a byte vector. The counterpart of Game_DataCursor, used by the save writer
// and by our own data-file writers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class Game_DataWriter {
 public:
  std::vector<uint8_t> bytes;

  size_t Size() const { return bytes.size(); }
  void WriteByte(uint8_t v) { bytes.push_back(v); }
  void WriteInt16(int16_t v) {
    auto u = static_cast<uint16_t>(v);
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  void WriteInt32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(u >> shift));
  }
  void WriteBytes(std::span<const uint8_t> data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  // int32 length + 1, the text's bytes as given, then a NUL.
  void WriteString(std::string_view text) {
    WriteInt32(static_cast<int32_t>(text.size() + 1));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  // Overwrites an int32 written earlier at `offset`.
  void PatchInt32(size_t offset, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(u >> (8 * i));
  }
};
