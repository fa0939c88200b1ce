// Read cursor over a whole data file held in memory.
//
// Contract:
// - `buffer` owns the bytes of the file being parsed; `position` is the index of the next
//   byte. Every multi-byte value is little-endian.
// - A read that would end past the buffer reads nothing, returns 0 (or an empty text), moves
//   `position` to the end and sets `overrun`. The flag stays set until the cursor is reset;
//   a loader that finds it set after parsing treats the file as damaged.
// - Before anything is sized by a count read from the file, the reader calls CheckCount:
//   a negative count, or one whose items (each at least `minWidth` bytes) cannot fit in the
//   bytes left, sets `overrun` and is refused. Nothing is ever allocated from an unchecked
//   count.
// - ReadString converts the game's code page (DataSettings().CodePageIndex) to UTF-8 unless
//   `textsAreUtf8` is set; the result is always UTF-8.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Game_DataCursor {
 public:
  std::vector<uint8_t> buffer;
  size_t position = 0;
  bool textsAreUtf8 = false;
  bool overrun = false;

  Game_DataCursor() = default;
  explicit Game_DataCursor(std::vector<uint8_t> bytes) : buffer(std::move(bytes)) {}

  // Starts over on new bytes: position 0, overrun cleared; `textsAreUtf8` is kept, as the
  // header of the next file sets it.
  void Reset(std::vector<uint8_t> bytes);
  // Drops the bytes once a loader is done with them.
  void Release();

  size_t Size() const { return buffer.size(); }
  size_t Remaining() const { return position < buffer.size() ? buffer.size() - position : 0; }
  bool AtEnd() const { return Remaining() == 0; }

  // Inline with Take and CheckCount: a command list reads several of them per command.
  int32_t ReadInt32() {
    const uint8_t* p = Take(4);
    if (!p) return 0;
    const uint32_t v =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
  }
  // Reads out.size() int32 values at once; on a short buffer fills `out` with zeros, reads
  // nothing and sets `overrun`.
  void ReadInt32s(std::span<int32_t> out) {
    const uint8_t* p = Take(out.size() * 4);
    if (!p) {
      std::fill(out.begin(), out.end(), 0);
      return;
    }
    if constexpr (std::endian::native == std::endian::little) {
      CopyFew(out.data(), p, out.size() * 4);
    } else {
      for (int32_t& v : out) {
        v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                 uint32_t(p[3]) << 24);
        p += 4;
      }
    }
  }
  int16_t ReadInt16();
  uint8_t ReadByte() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
  }
  int8_t ReadSignedByte() { return static_cast<int8_t>(ReadByte()); }
  // Copies out.size() bytes; on a short buffer fills `out` with zeros and sets `overrun`.
  bool ReadBytes(std::span<uint8_t> out);

  // int32 n, then n bytes (NUL included); the text is the bytes before the first NUL.
  std::string ReadString();
  // The same layout, the bytes kept as stored (no code-page conversion).
  std::string ReadRawString();
  // `out = ReadString()` without a text made and moved in: a record read again over itself
  // reuses the storage of its texts. Most stored texts are empty (a count of 1 and the NUL).
  void ReadStringInto(std::string& out) {
    const uint8_t* p = buffer.data() + position;
    if (Remaining() >= 5 && p[0] == 1 && p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0) {
      position += 5;
      out.clear();
      return;
    }
    ReadStoredStringInto(out);
  }

  // Advances by n bytes; past the end sets `overrun`.
  void Skip(size_t n);
  // Moves to an absolute offset; an offset beyond the end sets `overrun`.
  void Seek(int64_t offset);

  // True when `count` items of at least `minWidth` bytes each can still be read. False (and
  // `overrun` set) for a negative count or one larger than the bytes left allow.
  bool CheckCount(int64_t count, size_t minWidth) {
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

 private:
  // A stored text's bytes up to its NUL, inside the buffer; empty when the count is damaged
  // or the buffer ends first.
  std::string_view TakeStoredString();
  void ReadStoredStringInto(std::string& out);
  // Copies n bytes by fixed-size moves: a command's few arguments cost less that way than a
  // call or a string move sized at run time.
  static void CopyFew(void* to, const uint8_t* from, size_t n) {
    auto* d = static_cast<uint8_t*>(to);
    if (n > 32) {
      std::memcpy(d, from, n);
    } else if (n >= 16) {
      std::memcpy(d, from, 16);
      std::memcpy(d + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(d, from, 8);
      std::memcpy(d + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(d, from, 4);
      std::memcpy(d + n - 4, from + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; ++i) d[i] = from[i];
    }
  }
  const uint8_t* Take(size_t n) {
    if (n > Remaining()) {
      position = buffer.size();
      overrun = true;
      return nullptr;
    }
    const uint8_t* p = buffer.data() + position;
    position += n;
    return p;
  }
};
