// Tilesets: the four formats and their normalisation, from hand-built files and from our
// writer; damaged files and the failure messages.
#include <gtest/gtest.h>

#include "data/data_writer.h"
#include "data/tileset.h"
#include "database_fixture.h"
#include "writers/map_writer.h"

namespace {

class TileSets : public DataFolderTest {
 protected:
  // Writes `body` to BasicData/TileSetData.dat under the data folder, inside a default data
  // header, and returns whether the write succeeded.
  bool Put(const std::vector<uint8_t>& body) {
    return WriteBytesToFile(DataPath() + "BasicData/TileSetData.dat",
                            WrapDataFile(body, Writer_DataHeader{}));
  }
  // One stored tileset in `format` with `tags` tags valued 1.. and `flags` flags.
  static void TileSet(Game_DataWriter& b, int format, int tags, std::vector<int32_t> flags,
                      uint8_t separator = 0xFF) {
    b.WriteString("Field");
    // Formats 1 and 2 store 8 image names, format 3 stores 16, and format 4 or higher stores 32.
    int images = format >= 4 ? 32 : format == 3 ? 16 : 8;
    for (int i = 0; i < images; ++i) b.WriteString("img" + std::to_string(i));
    // The loader expects 0xFF here. Any other byte is reported but does not stop the read, as the
    // wrong-separator test shows.
    b.WriteByte(separator);
    b.WriteInt32(tags);
    for (int i = 0; i < tags; ++i) b.WriteByte(static_cast<uint8_t>(i + 1));
    // A zero byte ends the tag bytes before the flag count.
    b.WriteByte(0);
    b.WriteInt32(static_cast<int32_t>(flags.size()));
    for (int32_t f : flags) {
      // Format 1 stores each flag as one byte, so values above 0xFF would be truncated here. The
      // later formats store full int32 words.
      if (format == 1) {
        b.WriteByte(static_cast<uint8_t>(f));
      } else {
        b.WriteInt32(f);
      }
    }
  }
  static std::vector<uint8_t> File(int format, int tags, std::vector<int32_t> flags,
                                   uint8_t trailer = 0xCF, int count = 1) {
    Game_DataWriter b;
    // The version byte runs from 0xCF for format 1 to 0xD2 for format 4.
    b.WriteByte(static_cast<uint8_t>(0xCF + format - 1));
    b.WriteInt32(count);
    // Every tileset in the file gets the same name, images, tags and flags.
    for (int i = 0; i < count; ++i) TileSet(b, format, tags, flags);
    // A trailer of 0xCF is what a valid file ends with. Tests pass another byte to break the file.
    b.WriteByte(trailer);
    return b.bytes;
  }
};

TEST_F(TileSets, Format1GetsBothInsertsAndTheDerivedFlag) {
  std::vector<int32_t> flags(40);
  // Worked layout: the 40 stored flags become 64 words. Stored entries 0..7 stay at 0..7, 24 zeros
  // are inserted at 8..31, and stored entries 8..39 land at 32..63.
  for (int i = 0; i < 40; ++i) flags[i] = i % 8 + 1;  // no bit 0x10 or 0x100
  // In format 1, a flag with 0x10 also gains 0x200, which gives 0x210.
  flags[0] = 0x10;
  ASSERT_TRUE(Put(File(1, 40, flags)));
  std::vector<Game_TileSet> list;
  ASSERT_EQ(LoadTileSets(list), 1);
  ASSERT_EQ(list.size(), 1u);
  const auto& f = list[0].flagWords;
  ASSERT_EQ(f.size(), 64u);
  EXPECT_EQ(f[0], 0x210);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(f[i], i % 8 + 1) << i;
  for (int i = 8; i < 32; ++i) EXPECT_EQ(f[i], 0) << i;
  for (int i = 32; i < 64; ++i) EXPECT_EQ(f[i], (i - 24) % 8 + 1) << i;  // stored 8..39
  EXPECT_EQ(list[0].tagBytes.size(), 64u);
  EXPECT_EQ(list[0].imageNames[7], "img7");
  // Only 8 names were stored, so name 8 onward is empty.
  EXPECT_EQ(list[0].imageNames[8], "");
  EXPECT_TRUE(reports.empty());
}

TEST_F(TileSets, Format2ShiftsFlagsOf0x100AndEmptiesLaterImages) {
  std::vector<Game_TileSet> list(1);
  // This name was set before the load. It must be cleared, not kept.
  list[0].imageNames[20] = "old";
  ASSERT_TRUE(Put(File(2, 10, {0x100, 0x1, 0x10, 0x4})));
  ASSERT_EQ(LoadTileSets(list), 1);
  EXPECT_EQ(list[0].imageNames[20], "");
  // In format 2, a flag with 0x100 also gains 0x200.
  EXPECT_EQ(list[0].flagWords[0], 0x300);
  EXPECT_EQ(list[0].flagWords[1], 0x1);
  EXPECT_EQ(list[0].flagWords[2], 0x210);
  // Fewer entries than the insert positions: padded with zeros first.
  EXPECT_EQ(list[0].flagWords.size(), 32u);
  EXPECT_EQ(list[0].tagBytes.size(), 34u);  // 10 stored: 8 + 8 zeros + 2, then 16 zeros
  EXPECT_EQ(list[0].tagBytes[7], 8);
  EXPECT_EQ(list[0].tagBytes[9], 0);
  EXPECT_EQ(list[0].tagBytes[33], 10);
}

TEST_F(TileSets, Format3GetsTheSecondInsertOnly) {
  // In format 3, 48 stored tags become 64. Tags 0..15 stay, 16 zeros are inserted, and stored tags
  // 16..47 move to 32..63.
  ASSERT_TRUE(Put(File(3, 48, std::vector<int32_t>(48, 0x10))));
  std::vector<Game_TileSet> list;
  ASSERT_EQ(LoadTileSets(list), 1);
  const auto& t = list[0].tagBytes;
  ASSERT_EQ(t.size(), 64u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], i + 1);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(t[i], 0);
  for (int i = 32; i < 64; ++i) EXPECT_EQ(t[i], i - 16 + 1);
  EXPECT_EQ(list[0].flagWords[0], 0x10);  // no derived flag in format 3
  EXPECT_EQ(list[0].imageNames[15], "img15");
  EXPECT_EQ(list[0].imageNames[16], "");
}

TEST_F(TileSets, Format4IsKeptAsStoredAndRoundTrips) {
  std::vector<Game_TileSet> source(2);
  source[0].name = "A";
  source[0].imageNames[31] = "last.png";
  // Seventy entries, more than the 64 that older formats are normalised to, must come back
  // unchanged from format 4.
  source[0].tagBytes.assign(70, 3);
  source[0].flagWords.assign(70, 0x10);
  // A non-ASCII name checks that the writer and loader agree on its bytes.
  source[1].name = "\xE5\xA1\x94";
  for (bool scrambled : {false, true}) {
    Writer_TileSetOptions options;
    options.header.scrambled = scrambled;
    options.header.seeds = {5, 6, 7};
    ASSERT_TRUE(WriteBytesToFile(DataPath() + "BasicData/TileSetData.dat",
                                 WriteTileSetFile(source, options)));
    std::vector<Game_TileSet> list = CreateTileSetList();
    ASSERT_EQ(LoadTileSets(list), 1);
    // The loaded list must equal the source both with and without scrambling.
    EXPECT_EQ(list, source);
  }
}

TEST_F(TileSets, NoTileSetsStillNeedTheTrailer) {
  std::vector<Game_TileSet> list = CreateTileSetList();
  // A count of zero still needs the 0xCF trailer. With it the load succeeds and leaves no
  // tilesets.
  ASSERT_TRUE(Put(File(4, 0, {}, 0xCF, 0)));
  EXPECT_EQ(LoadTileSets(list), 1);
  EXPECT_TRUE(list.empty());

  list = CreateTileSetList();
  // With 0xD2 as the trailer the load fails.
  ASSERT_TRUE(Put(File(4, 0, {}, 0xD2, 0)));
  EXPECT_EQ(LoadTileSets(list), 0);
  EXPECT_TRUE(list.empty());  // what was read stays
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].caption, "ファイル読み込みエラー");
  EXPECT_EQ(reports[0].lines[0], "タイルセットデータの読み込みに失敗しました");
}

TEST_F(TileSets, MissingFileAndUnknownVersionAreReported) {
  std::vector<Game_TileSet> list = CreateTileSetList();
  // With no file written yet, the load fails with a report.
  EXPECT_EQ(LoadTileSets(list), 0);
  std::vector<uint8_t> body = File(4, 1, {1});
  // 0xD3 is one past the format 4 version byte, so the version is unknown.
  body[0] = 0xD3;
  ASSERT_TRUE(Put(body));
  EXPECT_EQ(LoadTileSets(list), 0);
  EXPECT_EQ(list.size(), 1u);  // unchanged
  ASSERT_EQ(reports.size(), 2u);
  for (const auto& r : reports) {
    EXPECT_EQ(r.lines[0], "タイルセットデータの読み込みに失敗しました\n" + DataPath() +
                              "BasicData/TileSetData.dat");
  }
}

TEST_F(TileSets, WrongSeparatorIsReportedAndReadingGoesOn) {
  Game_DataWriter b;
  b.WriteByte(0xD2);
  b.WriteInt32(2);
  // Both separators are wrong, so each of the two tilesets produces one report. The load still
  // returns 1 with both tilesets read.
  TileSet(b, 4, 2, {1, 2}, 0x00);
  TileSet(b, 4, 2, {1, 2}, 0x01);
  b.WriteByte(0xCF);
  ASSERT_TRUE(Put(b.bytes));
  std::vector<Game_TileSet> list;
  EXPECT_EQ(LoadTileSets(list), 1);
  EXPECT_EQ(list.size(), 2u);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].lines[0],
            "タイルセットのロードに失敗しました、ファイル破損の可能性があります");
}

TEST_F(TileSets, DamagedCountsLeaveTheListAsItWas) {
  auto withCounts = [](int32_t count, int32_t tags, int32_t flags) {
    Game_DataWriter b;
    b.WriteByte(0xD2);
    b.WriteInt32(count);
    b.WriteString("x");
    // Version 0xD2 is format 4, so 32 image names follow the tileset name.
    for (int i = 0; i < 32; ++i) b.WriteString("");
    b.WriteByte(0xFF);
    b.WriteInt32(tags);
    b.WriteByte(0);
    b.WriteInt32(flags);
    b.WriteByte(0xCF);
    return b.bytes;
  };
  // These cases are a huge count, a negative count, a negative tag count, a flag count with no
  // flag data, and a count of two with only one tileset present. Each must fail with one report
  // and leave the list untouched.
  for (auto body : {withCounts(2000000000, 0, 0), withCounts(-1, 0, 0), withCounts(1, -1, 0),
                    withCounts(1, 0, 1000000), withCounts(2, 0, 0)}) {
    reports.clear();
    std::vector<Game_TileSet> list = CreateTileSetList();
    list[0].name = "kept";
    ASSERT_TRUE(Put(body));
    EXPECT_EQ(LoadTileSets(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "kept");
    EXPECT_EQ(reports.size(), 1u);
  }
}

}  // namespace
