/*
 * Writes and reads the bytes of a save in little-endian order. A write goes in two passes over the
 * same calls: BeginMeasure, where only the position moves, then BeginWrite(), which sizes the
 * buffer to the measured position and stores the bytes. BeginRead sets up reading, and a failed
 * read sets overrun and returns false instead of throwing. lastWidth holds the byte width of the
 * last item placed or taken.
 */
#include "save/save_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "data/text_convert.h"
#include "interpreter/text_escapes.h"
#include "platform/log.h"

namespace {

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// sequence.
std::string_view CutAtUtf8Boundary(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = limit;
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

void Game_SaveCursor::BeginMeasure() {
  measureOnly = true;
  position = 0;
  overrun = false;
}

void Game_SaveCursor::BeginWrite() {
  // Sizes the buffer to the position left by the measuring pass, so it must follow one.
  BeginWrite(position);
}

void Game_SaveCursor::BeginWrite(size_t size) {
  measureOnly = false;
  buffer.assign(size, 0);
  position = 0;
  overrun = false;
}

void Game_SaveCursor::BeginRead(std::vector<uint8_t> bytes, int16_t version, bool utf8) {
  buffer = std::move(bytes);
  readLimit = buffer.size();
  position = 0;
  overrun = false;
  measureOnly = false;
  formatVersion = version;
  textsAreUtf8 = utf8;
}

uint8_t* Game_SaveCursor::Place(size_t n) {
  lastWidth = n;
  const size_t at = position;
  position += n;
  // The position still moves while measuring, so a null pointer tells each writer to store
  // nothing.
  if (measureOnly) return nullptr;
  if (buffer.size() < position) buffer.resize(position);
  return buffer.data() + at;
}

void Game_SaveCursor::WriteByte(uint8_t v) {
  if (uint8_t* p = Place(1)) *p = v;
}

void Game_SaveCursor::WriteInt16(int16_t v) {
  if (uint8_t* p = Place(2)) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
  }
}

void Game_SaveCursor::WriteInt32(int32_t v) {
  if (uint8_t* p = Place(4)) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
  }
}

void Game_SaveCursor::WriteFloat(float v) {
  WriteInt32(static_cast<int32_t>(std::bit_cast<uint32_t>(v)));
}

void Game_SaveCursor::WriteBytes(std::span<const uint8_t> bytes) {
  uint8_t* p = Place(bytes.size());
  if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
}

void Game_SaveCursor::WriteCutText(std::string_view text, size_t limit, Count count) {
  std::string_view kept = CutAtUtf8Boundary(text, limit);
  // Logged only in the writing pass, so a cut text is reported once rather than once per pass.
  if (kept.size() != text.size() && !measureOnly) {
    Log_Add("save: a text of " + std::to_string(text.size()) + " bytes was cut to " +
            std::to_string(kept.size()) + " bytes\n");
  }
  // The count includes the closing NUL: "abc" is stored as count 4, then a, b, c and 0.
  if (count == Count::kInt32) {
    WriteInt32(static_cast<int32_t>(kept.size() + 1));
  } else {
    WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(kept.size() + 1)));
  }
  WriteBytes({reinterpret_cast<const uint8_t*>(kept.data()), kept.size()});
  WriteByte(0);
}

void Game_SaveCursor::WriteText16(std::string_view text) {
  WriteCutText(text, kMaxText16Bytes, Count::kInt16);
}

void Game_SaveCursor::WriteTextU16(std::string_view text) {
  WriteCutText(text, kMaxTextU16Bytes, Count::kUint16);
}

void Game_SaveCursor::WriteText32(std::string_view text) {
  // The limit is the text's own length, so a 32-bit text is never cut.
  WriteCutText(text, text.size(), Count::kInt32);
}

void Game_SaveCursor::WriteWith(const std::function<void(Game_DataWriter&)>& write) {
  Game_DataWriter out;
  // The writer runs in both passes, so measuring counts its full length.
  write(out);
  WriteBytes(out.bytes);
}

size_t Game_SaveCursor::Remaining() const {
  const size_t limit = std::min(readLimit, buffer.size());
  // The readable end is the smaller of readLimit and the buffer size; a position past it leaves 0.
  return position < limit ? limit - position : 0;
}

const uint8_t* Game_SaveCursor::Take(size_t n) {
  // On failure neither position nor lastWidth changes.
  if (n > Remaining()) {
    overrun = true;
    return nullptr;
  }
  lastWidth = n;
  const uint8_t* p = buffer.data() + position;
  position += n;
  return p;
}

bool Game_SaveCursor::ReadByte(uint8_t& v) {
  const uint8_t* p = Take(1);
  if (!p) return false;
  v = *p;
  return true;
}

bool Game_SaveCursor::ReadInt16(int16_t& v) {
  const uint8_t* p = Take(2);
  if (!p) return false;
  v = static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
  return true;
}

bool Game_SaveCursor::ReadInt32(int32_t& v) {
  const uint8_t* p = Take(4);
  if (!p) return false;
  v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                           uint32_t(p[3]) << 24);
  return true;
}

bool Game_SaveCursor::ReadBytes(std::span<uint8_t> out) {
  const uint8_t* p = Take(out.size());
  if (!p) return false;
  if (!out.empty()) std::memcpy(out.data(), p, out.size());
  return true;
}

bool Game_SaveCursor::Skip(size_t n) {
  return Take(n) != nullptr;
}

bool Game_SaveCursor::CheckCount(int64_t count, size_t minWidth) {
  // Division keeps count times width from overflowing. With 10 bytes left and a width of 4, at
  // most 2 items pass. A width of 0 rejects only negative counts.
  if (count < 0 || (minWidth > 0 && static_cast<uint64_t>(count) > Remaining() / minWidth)) {
    overrun = true;
    return false;
  }
  return true;
}

bool Game_SaveCursor::ReadRawText(Count count, std::string& text) {
  // Nothing moves unless the count and its bytes are both there.
  const size_t start = position;
  int64_t n = 0;
  if (count != Count::kInt32) {
    int16_t n16 = 0;
    if (!ReadInt16(n16)) return false;
    // A signed count of -1 fails the check below, while the same bytes read as unsigned give
    // 65535.
    n = count == Count::kUint16 ? int64_t{static_cast<uint16_t>(n16)} : int64_t{n16};
  } else {
    int32_t n32 = 0;
    if (!ReadInt32(n32)) return false;
    n = n32;
  }
  if (!CheckCount(n, 1)) {
    position = start;
    return false;
  }
  const char* p = reinterpret_cast<const char*>(Take(static_cast<size_t>(n)));
  // The text ends at the first NUL within its n bytes, or after all n bytes if there is none. A
  // count of 0 gives an empty text.
  const void* nul = n > 0 ? std::memchr(p, 0, static_cast<size_t>(n)) : nullptr;
  const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : size_t(n);
  text.assign(p ? p : "", length);
  // The width covers the count field and the text bytes together.
  lastWidth = position - start;
  return true;
}

bool Game_SaveCursor::ReadRawText16(std::string& text) {
  return ReadRawText(Count::kInt16, text);
}

bool Game_SaveCursor::ReadRawText32(std::string& text) {
  return ReadRawText(Count::kInt32, text);
}

bool Game_SaveCursor::ReadRawTextU16(std::string& text) {
  return ReadRawText(Count::kUint16, text);
}

bool Game_SaveCursor::ReadText16(std::string& text) {
  std::string raw;
  if (!ReadRawText16(raw)) return false;
  text = SaveTextToUtf8(std::move(raw));
  return true;
}

bool Game_SaveCursor::ReadText32(std::string& text) {
  std::string raw;
  if (!ReadRawText32(raw)) return false;
  text = SaveTextToUtf8(std::move(raw));
  return true;
}

std::string Game_SaveCursor::SaveTextToUtf8(std::string raw) const {
  // Non-UTF-8 saves are converted from the game's code page; empty texts are returned as they are.
  if (textsAreUtf8 || raw.empty()) return raw;
  return CodedTextToUtf8(raw, GameCodePageName());
}

std::string Game_SaveCursor::SaveTokenTextToUtf8(std::string raw) const {
  std::string text = SaveTextToUtf8(std::move(raw));
  // Tokens are upgraded after the conversion to UTF-8, and only for saves older than the current
  // token format.
  if (formatVersion < kCurrentTokenFormat) text = UpgradeTextTokens(std::move(text));
  return text;
}

bool Game_SaveCursor::ReadTokenText16(std::string& text) {
  std::string raw;
  if (!ReadRawText16(raw)) return false;
  text = SaveTokenTextToUtf8(std::move(raw));
  return true;
}

bool Game_SaveCursor::ReadTokenText32(std::string& text) {
  std::string raw;
  if (!ReadRawText32(raw)) return false;
  text = SaveTokenTextToUtf8(std::move(raw));
  return true;
}

bool Game_SaveCursor::ReadWith(const std::function<bool(Game_DataCursor&)>& read) {
  // The data cursor borrows the buffer (a move, not a copy) limited to the readable bytes;
  // anything beyond the limit is set aside and put back afterwards.
  const size_t limit = std::min(readLimit, buffer.size());
  std::vector<uint8_t> beyond(buffer.begin() + static_cast<std::ptrdiff_t>(limit), buffer.end());
  buffer.resize(limit);
  Game_DataCursor data(std::move(buffer));
  data.textsAreUtf8 = textsAreUtf8;
  data.position = std::min(position, limit);
  // Success needs both the callback's true and no overrun in the data cursor. The position is
  // taken from the data cursor even when the read fails.
  const bool ok = read(data) && !data.overrun;
  const size_t start = position;
  position = data.position;
  buffer = std::move(data.buffer);
  buffer.insert(buffer.end(), beyond.begin(), beyond.end());
  // If the data cursor ends before the old position, the width is 0 rather than wrapping around.
  lastWidth = position - std::min(start, position);
  if (!ok) overrun = true;
  return ok;
}
