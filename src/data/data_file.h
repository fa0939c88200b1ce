// Data-file headers, the scrambling of bodies and their checksum.
//
// Every data file opens with a header that says whether its body is stored plain or
// scrambled, whether its texts are UTF-8 and (all but Game.dat) carries a checksum byte.
// A loader runs, in this order: ReadWholeDataFile, OpenDataFileBody, its body readers,
// VerifyDataFileChecksum (files with a checksum), then Release of the cursor.
//
// Scrambling XORs the body with the Microsoft C run-time rand sequence, once per seed byte,
// each pass touching every stride-th byte. The strides and the shift are the format's own and
// live in ScrambleParams, shared by the readers here and our writers in tools/. The same
// routine serves the save files, in both directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/data_cursor.h"

struct ScrambleParams {
  // Distance between touched bytes in the pass of seed 1, 2 and 3.
  static constexpr std::array<size_t, 3> kStrides = {1, 3, 7};
  // rand() gives 15 bits; (value >> kShift) & 0xFF keeps all eight bits in play.
  static constexpr int kShift = 4;
};

// The Microsoft C run-time linear congruential generator: x = x * 214013 + 2531011,
// result (x >> 16) & 0x7FFF. Our own, so that scrambled files read alike everywhere.
class MsRand {
 public:
  static constexpr uint32_t kMultiplier = 214013u;
  static constexpr uint32_t kIncrement = 2531011u;

  explicit MsRand(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  uint32_t State() const { return state_; }
  int Next() {
    state_ = state_ * kMultiplier + kIncrement;
    return ValueOf(state_);
  }
  // The value drawn when the generator reaches `state`.
  static int ValueOf(uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFF); }

 private:
  uint32_t state_;
};

enum class DataHeaderLayout {
  kData10,     // databases, CommonEvent.dat, TileSetData.dat: seeds 0,3,9; sum 2; "U" at 6
  kGameDat10,  // Game.dat: seeds 0,8,6; no checksum; "U" at 9
  kMap20,      // map files and saves: seeds 0,3,9; sum 2; "ORLEM" at 10; "U" at 16
};

size_t DataHeaderSize(DataHeaderLayout layout);

struct Game_DataFileHeader {
  std::array<uint8_t, 3> seeds = {0, 0, 0};
  uint8_t checksum = 0;
  bool hasChecksum = false;
  bool plain = false;
  bool textsAreUtf8 = false;
  size_t bodyStart = 0;
};

// ScrambleMode of DescrambleDataFile.
inline constexpr int kScrambleWrite = -1;  // store the checksum of the plain body, scramble
inline constexpr int kScrambleRead = 0;    // descramble only
inline constexpr int kScrambleVerify = 1;  // descramble, then compare the checksum

// Works on bytes start .. end-1 of `buffer` in place (end is cut to the buffer). When
// seedCount >= 1 and all those seeds are 0, nothing happens. Write mode stores the sum of the
// plain bytes (mod 256) in *checksum before scrambling; verify mode compares it afterwards and
// on a difference runs the broken-file procedure on `fileName` and returns false.
// `generator`, when given, receives the generator of the last pass as the pass left it
// (unchanged when no pass ran), for a caller that goes on drawing from it.
bool DescrambleDataFile(std::span<uint8_t> buffer, size_t start, size_t end, int seedCount,
                        std::span<const uint8_t> seeds, int mode, uint8_t* checksum,
                        std::string_view fileName, MsRand* generator = nullptr);

// The largest data file read whole (Game.dat, databases, common events, maps, tilesets, the
// icon list, CSV files): the editor's largest are tens of MiB (a 500 x 500 map of three
// layers is 3 MiB), so a larger file is no game data, and reading it would cost its size.
inline constexpr int64_t kMaxDataFileBytes = int64_t{256} << 20;

// Reads a whole file through the file layer into the cursor (position 0, overrun cleared).
// False when it cannot be opened or read, or is larger than kMaxDataFileBytes (then nothing
// is allocated for it).
bool ReadWholeDataFile(std::string_view path, Game_DataCursor& cursor);

// The header step: takes the seeds and checksum, moves past the header, descrambles the rest
// of a file that is not plain and sets the cursor's textsAreUtf8. `typeLetter` is the letter
// expected at offset 8 of a 10-byte header ('M' or 'C'). False (overrun set) when the file is
// shorter than its header.
bool OpenDataFileBody(Game_DataCursor& cursor, char typeLetter, DataHeaderLayout layout,
                      Game_DataFileHeader& header);

// The closing step, after the body's last field: when any seed is non-zero, the sum of the
// body from its start up to the cursor's position must equal the checksum byte; otherwise the
// broken-file procedure runs on `fileName` and false is returned.
bool VerifyDataFileChecksum(const Game_DataCursor& cursor, const Game_DataFileHeader& header,
                            std::string_view fileName);

// Puts a damaged or refused file aside: renames `fileName` to `fileName` + `suffix`, with
// one "x" more for every name that is taken (never replacing a file), at most 100 tries.
// Returns the new name in the caller's form, or an empty text when no rename succeeded
// (the file then stays as it was) or the name leads out of the game folder.
std::string RenameFileAside(std::string_view fileName, std::string_view suffix);

// Renames `fileName` to "<name>.broken" (RenameFileAside), shows the damaged-file error box
// and ends the program through the terminate hook.
void RunBrokenFileProcedure(std::string_view fileName);
