// The frame of a save file: a 20-byte header stored plain, then a body scrambled as a whole.
//
// Header: bytes 0, 3 and 9 are the three seeds of the scrambling, byte 2 the check byte (the
// sum modulo 256 of the plain body from byte 20 on), byte 6 'U' when the body's texts are
// UTF-8, byte 8 zero; the rest is filler drawn from the same generator. The body opens with
// the flag byte and the title header and ends with the end byte; a reader accepts up to
// kSaveMaxTail bytes behind the replay part, the end byte included.
//
// The scrambling is that of the data files (DescrambleDataFile): all three seeds 0 leave the
// body plain. The seeds and the filler come from the C run-time generator seeded with the
// time in seconds, so that sequence is part of the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_file.h"

class Game_SaveCursor;

inline constexpr size_t kSaveHeaderSize = 20;
inline constexpr std::array<size_t, 3> kSaveSeedOffsets = {0, 3, 9};
inline constexpr size_t kSaveCheckOffset = 2;
inline constexpr size_t kSaveUtf8Offset = 6;
inline constexpr size_t kSaveZeroOffset = 8;
inline constexpr uint8_t kSaveUtf8Mark = 'U';
// The first and the last byte of the body.
inline constexpr uint8_t kSaveFlagByte = 0x19;
// Bytes a reader accepts between the end of the replay part and the end of the file, the end
// byte included; the bytes behind the end byte are ignored.
inline constexpr size_t kSaveMaxTail = 200;
// A shorter file holds no body (the empty placeholder a single-value write makes).
inline constexpr size_t kSaveMinFileSize = kSaveHeaderSize + 1;
// The largest save file read and written: a save holds one game's variables, pictures and
// variable database, far below this (its database is a copy of data bounded by
// kMaxDataFileBytes); a larger file is damaged, and reading it would cost its size in memory.
// The writer refuses a larger image (huge string variables can make one), so that no save
// it wrote is ever put aside as damaged.
inline constexpr int64_t kSaveMaxFileBytes = int64_t{256} << 20;

// The title header at the cursor: int16 title length + 1, the title and a NUL, int16 format
// version (kSaveFormatVersion, which also becomes the cursor's formatVersion). Measuring and
// writing pass alike.
void WriteSaveHeader(Game_SaveCursor& cursor, std::string_view title);
// Reads it: the title (converted from the game's code page unless the save is UTF-8) and the
// version, which becomes the cursor's formatVersion. False (overrun) when it is cut off.
bool ReadSaveHeader(Game_SaveCursor& cursor, std::string& title, int16_t& version);

// The three seeds a save written at `unixSeconds` is scrambled with, and the generator as the
// draws left it.
struct Game_SaveSeeds {
  std::array<uint8_t, 3> seeds{};
  MsRand generator;
};
Game_SaveSeeds DrawSaveSeeds(int64_t unixSeconds);

// Turns a written image (20 bytes of room, then the plain body) into the file: the check
// byte taken, the body scrambled and the header filled with the seeds, the check byte, the
// UTF-8 mark and the filler.
void SealSaveImage(std::span<uint8_t> image, int64_t unixSeconds);

// Descrambles the body of a read file in place (nothing happens when all seeds are 0).
// The file must hold at least kSaveHeaderSize bytes.
void OpenSaveImage(std::span<uint8_t> image);

// Whether the check byte of a descrambled image matches the sum of its bytes from 20 up to
// (not including) `end`; always true for a plain file (all seeds 0).
bool SaveCheckByteMatches(std::span<const uint8_t> image, size_t end);
