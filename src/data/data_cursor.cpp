#include "data/data_cursor.h"

#include <algorithm>
#include <cstring>

#include "data/text_convert.h"

void Game_DataCursor::Reset(std::vector<uint8_t> bytes) {
  buffer = std::move(bytes);
  position = 0;
  overrun = false;
}

void Game_DataCursor::Release() {
  buffer.clear();
  buffer.shrink_to_fit();
  position = 0;
}

const uint8_t* Game_DataCursor::Take(size_t n) {
  if (n > Remaining()) {
    position = buffer.size();
    overrun = true;
    return nullptr;
  }
  const uint8_t* p = buffer.data() + position;
  position += n;
  return p;
}

int32_t Game_DataCursor::ReadInt32() {
  const uint8_t* p = Take(4);
  if (!p) return 0;
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

int16_t Game_DataCursor::ReadInt16() {
  const uint8_t* p = Take(2);
  if (!p) return 0;
  return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

uint8_t Game_DataCursor::ReadByte() {
  const uint8_t* p = Take(1);
  return p ? *p : 0;
}

bool Game_DataCursor::ReadBytes(std::span<uint8_t> out) {
  const uint8_t* p = Take(out.size());
  if (!p) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    return false;
  }
  if (!out.empty()) std::memcpy(out.data(), p, out.size());
  return true;
}

std::string Game_DataCursor::ReadRawString() {
  int32_t n = ReadInt32();
  if (!CheckCount(n, 1)) return {};
  const char* p = reinterpret_cast<const char*>(Take(static_cast<size_t>(n)));
  if (!p) return {};
  const void* nul = std::memchr(p, 0, static_cast<size_t>(n));
  size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : size_t(n);
  return std::string(p, len);
}

std::string Game_DataCursor::ReadString() {
  std::string raw = ReadRawString();
  if (textsAreUtf8 || raw.empty()) return raw;
  return CodePageToUtf8(raw, GameCodePageName());
}

void Game_DataCursor::Skip(size_t n) {
  Take(n);
}

void Game_DataCursor::Seek(int64_t offset) {
  if (offset < 0 || static_cast<uint64_t>(offset) > buffer.size()) {
    position = buffer.size();
    overrun = true;
    return;
  }
  position = static_cast<size_t>(offset);
}

bool Game_DataCursor::CheckCount(int64_t count, size_t minWidth) {
  if (count < 0) {
    overrun = true;
    return false;
  }
  if (minWidth == 0) return true;
  if (static_cast<uint64_t>(count) > Remaining() / minWidth) {
    overrun = true;
    return false;
  }
  return true;
}
