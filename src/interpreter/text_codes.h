// Control codes inside event texts: value codes ("\v[5]", "\s[2]", database cells ...)
// are replaced by the value as text; layout codes ("\c[3]", "<C>", "\." ...) become text
// tokens that the renderer acts on. A token is 0x01, L, code, then L - 2 argument bytes;
// numbers are written as base-64 digits plus 14.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Game_TextCodeScan {
  std::vector<std::size_t> positions;
  std::vector<int32_t> codes;
};

// Finds the control codes of `text` in text order. With `valuesOnly` only the value codes
// (scan codes 10..52) are reported.
Game_TextCodeScan ScanTextCodes(std::string_view text, bool valuesOnly);

// The longest text an expansion makes, about 16 million bytes: far beyond any message, file or
// list a game handles, while a few codes can multiply a text (2,000 codes of a 100 KB string
// would make 200 MB). The expansion stops short of it, leaving the codes not yet expanded as
// they stand, and reports that once.
inline constexpr std::size_t kMaxExpandedTextBytes = std::size_t{16} << 20;

struct Game_TextExpansion {
  int32_t eventId = -1;
  int32_t commonEventId = -1;
  int32_t mapId = -1;
  bool valuesOnly = false;
  bool wrap = false;
  std::string prefix;
  std::string suffix;
  bool faceLine = false;
  // The bound the expansion stops short of. The game's texts all take kMaxExpandedTextBytes;
  // the fuzz target takes a smaller one, so that an input that multiplies its text costs
  // little and the search goes on to the next.
  std::size_t maxBytes = kMaxExpandedTextBytes;
};

std::string ExpandTextCodes(std::string text, const Game_TextExpansion& options);

// Appends `count` base-64 digits of `value` (each plus 14), most significant first.
void AppendTokenDigits(std::string& out, int32_t value, int count);
