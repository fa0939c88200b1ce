/*
 * Loads the game's tileset file into a list of Game_TileSet. LoadTileSets reads the whole file
 * into a cursor. ParseTileSets then checks the header and version, reads each tileset through
 * Game_TileSet::Read, and checks the trailer and the checksum. Each failure shows a message box
 * through ReportLoadFailure and returns 0.
 */
#include "data/tileset.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/data_report.h"
#include "data/data_settings.h"

namespace {

// The smallest stored tileset in format 1: nine empty strings, separator, two counts and
// the skipped byte.
constexpr size_t kMinTileSetBytes = 9 * 4 + 1 + 4 + 1 + 4;

template <typename T>
void InsertZeros(std::vector<T>& table, size_t at, size_t count) {
  // Padding first keeps the insert position within the table: 5 tags with an insert at 8 grow to
  // 8, then to 16.
  if (table.size() < at) table.resize(at, T{0});
  table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), count, T{0});
}

// A missing, unknown or damaged file names its path on a second line; a wrong trailer
// shows the text alone.
void ReportLoadFailure(const std::string& path = std::string()) {
  std::string text = LookupMessageUtf8("タイルセットデータの読み込みに失敗しました");
  if (!path.empty()) text += "\n" + path;
  ShowDataMessageBox(LookupMessageUtf8("ファイル読み込みエラー"), text);
}

}  // namespace

std::vector<uint8_t> Game_TileSet::DefaultTags() {
  std::vector<uint8_t> tags(32);
  for (size_t i = 0; i < tags.size(); ++i) tags[i] = static_cast<uint8_t>(i);
  return tags;
}

bool Game_TileSet::Read(Game_DataCursor& c, int format) {
  name = c.ReadString();
  for (size_t i = 0; i < imageNames.size(); ++i) {
    // Names 0..7 are stored in every format, 8..15 from format 3, and 16..31 only in format 4; the
    // others become empty.
    bool stored = i < 8 || (i < 16 && format >= 3) || format >= 4;
    imageNames[i] = stored ? c.ReadString() : std::string();
  }
  // The message appears only when the byte was actually read; after an overrun the later checks
  // report the failure instead.
  if (c.ReadByte() != 0xFF && !c.overrun) {
    ShowDataMessageBox(
        "",
        LookupMessageUtf8("タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
  }
  int32_t tags = c.ReadInt32();
  if (!c.CheckCount(tags, 1)) return false;
  tagBytes.resize(tags);
  c.ReadBytes(tagBytes);
  c.Skip(1);
  int32_t flags = c.ReadInt32();
  // Each flag takes 1 byte in format 1 and 4 bytes in the later formats, the per-entry size passed
  // to CheckCount.
  if (!c.CheckCount(flags, format == 1 ? 1 : 4)) return false;
  flagWords.resize(flags);
  for (int32_t& flag : flagWords) flag = format == 1 ? c.ReadByte() : c.ReadInt32();
  if (c.overrun) return false;

  if (format <= 2) {
    InsertZeros(tagBytes, 8, 8);
    InsertZeros(flagWords, 8, 8);
    for (int32_t& flag : flagWords) {
      // This runs after the insert at index 8, so the new zero entries stay zero.
      if (flag & (0x10 | 0x100)) flag |= 0x200;
    }
  }
  if (format <= 3) {
    InsertZeros(tagBytes, 16, 16);
    InsertZeros(flagWords, 16, 16);
  }
  return true;
}

std::vector<Game_TileSet> CreateTileSetList() {
  return std::vector<Game_TileSet>(1);
}

int LoadTileSets(std::vector<Game_TileSet>& list) {
  const std::string path = DataSettings().DataPath + "BasicData/TileSetData.dat";
  Game_DataCursor c;
  if (!ReadWholeDataFile(path, c)) {
    ReportLoadFailure(path);
    return 0;
  }
  return ParseTileSets(c, list, path);
}

int ParseTileSets(Game_DataCursor& c, std::vector<Game_TileSet>& list, const std::string& path) {
  Game_DataFileHeader header;
  OpenDataFileBody(c, 'M', DataHeaderLayout::kData10, header);
  const uint8_t version = c.ReadByte();
  if (version < 0xCF || version > 0xD2) {
    ReportLoadFailure(path);
    return 0;
  }
  // Versions 0xCF..0xD2 map to formats 1..4.
  const int format = version - 0xCF + 1;
  int32_t count = c.ReadInt32();
  if (!c.CheckCount(count, kMinTileSetBytes)) {
    ReportLoadFailure(path);
    return 0;
  }
  // Read into a copy, so that a damaged file leaves the list as it was.
  std::vector<Game_TileSet> read = list;
  // Entries beyond the old list start as default tilesets, and Read overwrites every field it
  // reads.
  read.resize(count);
  for (Game_TileSet& tileSet : read) {
    if (!tileSet.Read(c, format)) {
      ReportLoadFailure(path);
      return 0;
    }
  }
  const uint8_t trailer = c.ReadByte();
  // The list is replaced before the trailer check, so a wrong trailer still leaves the tilesets
  // that were read, and that message carries no path.
  list = std::move(read);
  if (c.overrun || trailer != 0xCF) {
    ReportLoadFailure();
    return 0;
  }
  // 1 only when the checksum also matches.
  return VerifyDataFileChecksum(c, header, path) ? 1 : 0;
}
