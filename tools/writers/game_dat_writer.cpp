/*
 * Builds Game.dat from setting bytes, strings and words. String setting 2 is replaced by piece
 * tables whose offsets are absolute file positions. The body therefore keeps placeholder int32
 * fields and patches them once the layout is known, then wraps everything in the Game.dat header.
 */
#include "writers/game_dat_writer.h"

#include "data/data_writer.h"
#include "writers/data_file_writer.h"

Writer_GameDat Writer_GameDat::FromDefaults() {
  Game_BasicData defaults;
  Writer_GameDat w;
  w.bytes = defaults.settingBytes;
  w.strings = defaults.settingStrings;
  w.words = defaults.settingWords;
  return w;
}

std::vector<uint8_t> Writer_GameDat::Build() const {
  constexpr size_t kHeader = 10;  // offsets in the body are absolute in the file
  Game_DataWriter body;
  body.WriteInt32(static_cast<int32_t>(bytes.size()));
  for (int8_t b : bytes) body.WriteByte(static_cast<uint8_t>(b));
  body.WriteInt32(static_cast<int32_t>(strings.size()));
  // Slot 2 is written as an empty string so that the count still matches. Its text goes into the
  // pool below.
  for (size_t i = 0; i < strings.size(); ++i) body.WriteString(i == 2 ? std::string() : strings[i]);

  // With two strings or fewer, there is no text and both tables are empty.
  const std::string pieces = strings.size() > 2 ? strings[2] : std::string();
  const size_t trailerField = body.Size();
  body.WriteInt32(0);  // trailer offset, patched below
  body.WriteInt32(static_cast<int32_t>(pieces.size()));
  body.WriteInt32(static_cast<int32_t>(words.size()));
  for (int16_t w : words) body.WriteInt16(w);
  const size_t tableFields = body.Size();
  body.WriteInt32(0);
  body.WriteInt32(0);

  // Table A, table B, then a pool holding the characters; A[i] + B[i] points into the pool.
  const size_t tableA = kHeader + body.Size();
  // Each table holds one int16 per character, so every table is 2 * pieces.size() bytes long.
  const size_t tableB = tableA + 2 * pieces.size();
  const size_t pool = tableB + 2 * pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) body.WriteInt16(static_cast<int16_t>(7 * i + 3));
  for (size_t i = 0; i < pieces.size(); ++i) {
    // B[i] is chosen so that A[i] + B[i] = pool + i. For example, with pool = 100 and i = 1, A is
    // 10, B is 91, and the sum 101 is the file offset of the second character.
    body.WriteInt16(static_cast<int16_t>(pool + i - (7 * i + 3)));
  }
  for (char c : pieces) body.WriteByte(static_cast<uint8_t>(c));
  body.PatchInt32(tableFields, static_cast<int32_t>(tableA));
  body.PatchInt32(tableFields + 4, static_cast<int32_t>(tableB));
  // The trailer offset is the file position of the trailer byte written next, counting the 10-byte
  // header.
  body.PatchInt32(trailerField, static_cast<int32_t>(kHeader + body.Size()));
  body.WriteByte(trailer);

  Writer_DataHeader header;
  header.layout = DataHeaderLayout::kGameDat10;
  header.typeLetter = 'M';
  header.utf8 = utf8;
  header.scrambled = scrambled;
  header.seeds = seeds;
  return WrapDataFile(body.bytes, header);
}
