/*
 * Holds the cursor's out-of-line reads. Each one goes through Take, so a short buffer gives zeros
 * or an empty text and sets overrun instead of failing. TakeStoredString finds a text's bytes in
 * the buffer, and the callers then copy them as stored or convert them from the game's code page.
 */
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
  // clear alone would keep the file's capacity, and shrink_to_fit gives that memory back.
  buffer.shrink_to_fit();
  position = 0;
}

int16_t Game_DataCursor::ReadInt16() {
  const uint8_t* p = Take(2);
  if (!p) return 0;
  return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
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

std::string_view Game_DataCursor::TakeStoredString() {
  const int32_t n = ReadInt32();
  // A width of 1 refuses any count larger than the bytes left before Take runs, and a count of 0
  // yields an empty text.
  if (!CheckCount(n, 1)) return {};
  const char* p = reinterpret_cast<const char*>(Take(static_cast<size_t>(n)));
  if (!p) return {};
  const void* nul = std::memchr(p, 0, static_cast<size_t>(n));
  // Without a NUL, all n bytes are the text; a count of 5 over "ab\0xy" gives "ab".
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : size_t(n);
  return std::string_view(p, len);
}

std::string Game_DataCursor::ReadRawString() {
  return std::string(TakeStoredString());
}

void Game_DataCursor::ReadStoredStringInto(std::string& out) {
  const std::string_view text = TakeStoredString();
  // An empty text never reaches the conversion call.
  if (textsAreUtf8 || text.empty()) {
    out.assign(text);
  } else {
    out = CodePageToUtf8(text, GameCodePageName());
  }
}

std::string Game_DataCursor::ReadString() {
  std::string out;
  ReadStoredStringInto(out);
  return out;
}

void Game_DataCursor::Skip(size_t n) {
  Take(n);
}

void Game_DataCursor::Seek(int64_t offset) {
  // An offset equal to the size is allowed and leaves the cursor at the end without overrun.
  if (offset < 0 || static_cast<uint64_t>(offset) > buffer.size()) {
    position = buffer.size();
    overrun = true;
    return;
  }
  position = static_cast<size_t>(offset);
}
