// Tilesets: for each, its name, 32 image names, and per tile entry a tag byte and a flag
// word (passage and drawing flags). All of a game's tilesets are stored in
// "BasicData/TileSetData.dat" in one of four formats; older formats are brought to the
// layout of the newest (format 4) as they are read.
//
// Stored layout after the 10-byte header: version byte (0xCF..0xD2 = format 1..4); int32
// count; the tilesets; trailer byte 0xCF. A tileset: name; image names 0-7 (8-15 in
// formats 3 and 4, 16-31 in format 4); separator byte 0xFF; int32 tag count and the tag
// bytes; one byte skipped; int32 flag count and the flags (a byte each in format 1, int32
// in formats 2 to 4).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_cursor.h"

struct Game_TileSet {
  std::string name;
  std::array<std::string, 32> imageNames;
  std::vector<uint8_t> tagBytes = DefaultTags();
  std::vector<int32_t> flagWords = std::vector<int32_t>(32, 0);

  // Reads one tileset stored in `format` (1..4) and normalises it to format 4: formats 1
  // and 2 get 8 zero entries at index 8 (and every flag with 0x10 or 0x100 also 0x200);
  // formats 1 to 3 get 16 zero entries at index 16 (tables shorter than an insert position
  // are padded with zeros first). A wrong separator shows a message box and reading goes
  // on. False on overrun.
  bool Read(Game_DataCursor& cursor, int format);

  bool operator==(const Game_TileSet&) const = default;

 private:
  static std::vector<uint8_t> DefaultTags();
};

// A list of one default tileset.
std::vector<Game_TileSet> CreateTileSetList();

// Reads DataPath + "BasicData/TileSetData.dat" into `list`. 1 when loaded; 0 with a message
// box when the file is missing, has an unknown version, a wrong trailer or is damaged (the
// list then keeps what it held, or for a wrong trailer the tilesets read). A checksum
// mismatch runs the broken-file procedure.
int LoadTileSets(std::vector<Game_TileSet>& list);
// The reading steps of LoadTileSets on a file already in the cursor.
int ParseTileSets(Game_DataCursor& cursor, std::vector<Game_TileSet>& list,
                  const std::string& path);
