// Game_SaveCursor: the byte stream on which every part of a saved game is written and read.
//
// Contract:
// - Little-endian, packed. text16 = int16 n, then n bytes: the text and its NUL (n = length
//   + 1); text32 the same with an int32 n.
// - Writing runs twice over the same writers: a measuring pass (`measureOnly`, nothing is
//   stored, only `position` advances) and a writing pass into `buffer`, which BeginWrite
//   sizes to the measured length. A write that would pass the end of the buffer grows it,
//   so a writer that measured wrong still loses nothing.
// - Reading checks every item against the readable size (`readLimit`, never more than the
//   buffer) before it touches anything: an item that would pass it sets `overrun`, reads
//   nothing, leaves the target as it was and returns false. Part readers stop at the first
//   false; the fields read so far stay changed.
// - Counts read from a save are checked with CheckCount before anything is sized by them.
// - `textsAreUtf8` says whether the save being read stores UTF-8 texts; otherwise texts are
//   in the game's code page and ReadText* convert them. Writing always stores UTF-8.
// - `formatVersion` is the save format of the save being read (the writer always writes
//   kSaveFormatVersion); readers skip the items that an older format lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Game_DataCursor;
class Game_DataWriter;

inline constexpr int16_t kSaveFormatVersion = 140;
// Saves older than this format hold text tokens in their old form (without a length byte).
inline constexpr int16_t kCurrentTokenFormat = 125;
// Longest text a text16 item can carry (its count, the NUL included, must fit an int16).
inline constexpr size_t kMaxText16Bytes = 32766;
inline constexpr size_t kMaxTextU16Bytes = 65534;

class Game_SaveCursor {
 public:
  std::vector<uint8_t> buffer;
  size_t position = 0;
  bool measureOnly = false;
  size_t readLimit = 0;
  bool overrun = false;
  size_t lastWidth = 0;  // width in bytes of the last item written or read
  bool textsAreUtf8 = true;
  int16_t formatVersion = kSaveFormatVersion;

  // Measuring pass: position 0, nothing stored.
  void BeginMeasure();
  // Writing pass: the buffer sized to the length measured (or `size`), position 0.
  void BeginWrite();
  void BeginWrite(size_t size);
  // Reading: the bytes, their format version and text encoding; position 0, no overrun.
  void BeginRead(std::vector<uint8_t> bytes, int16_t version, bool utf8);

  void WriteByte(uint8_t v);
  void WriteInt16(int16_t v);
  void WriteInt32(int32_t v);
  void WriteFloat(float v);
  void WriteBytes(std::span<const uint8_t> bytes);
  // A text longer than kMaxText16Bytes is cut at a UTF-8 boundary (and the cut logged), so
  // its count never wraps.
  void WriteText16(std::string_view text);
  void WriteText32(std::string_view text);
  // The form with an unsigned 16-bit count (texts longer than 65534 bytes are cut).
  void WriteTextU16(std::string_view text);
  // Runs a data-file writer (the stored forms of move routes, database blocks) and appends
  // what it wrote.
  void WriteWith(const std::function<void(Game_DataWriter&)>& write);

  bool ReadByte(uint8_t& v);
  bool ReadInt16(int16_t& v);
  bool ReadInt32(int32_t& v);
  bool ReadBytes(std::span<uint8_t> out);
  bool Skip(size_t n);
  // Texts up to their first NUL, converted to UTF-8 unless the save is UTF-8. A count of 0
  // is an empty text; a negative count is damage (overrun).
  bool ReadText16(std::string& text);
  bool ReadText32(std::string& text);
  // Texts that can carry text tokens (string variables, database strings, texts of the
  // system state and of pictures): as ReadText16/32, and from a save older than
  // kCurrentTokenFormat their tokens are brought to the current form.
  bool ReadTokenText16(std::string& text);
  bool ReadTokenText32(std::string& text);
  // The same forms, the bytes kept as stored.
  bool ReadRawText16(std::string& text);
  bool ReadRawText32(std::string& text);
  bool ReadRawTextU16(std::string& text);
  // Runs a data-file reader (move routes, database blocks) on the readable bytes at the
  // cursor; the position follows it, and its overrun becomes the cursor's.
  bool ReadWith(const std::function<bool(Game_DataCursor&)>& read);

  // True when `count` items of at least `minWidth` bytes can still be read; else overrun.
  bool CheckCount(int64_t count, size_t minWidth);
  size_t Remaining() const;

  // A text read from a save in the save's encoding, as UTF-8.
  std::string SaveTextToUtf8(std::string raw) const;
  // The same for a text that can carry text tokens (see ReadTokenText16).
  std::string SaveTokenTextToUtf8(std::string raw) const;

 private:
  uint8_t* Place(size_t n);
  const uint8_t* Take(size_t n);
  enum class Count { kInt16, kUint16, kInt32 };
  bool ReadRawText(Count count, std::string& text);
  void WriteCutText(std::string_view text, size_t limit, Count count);
};
