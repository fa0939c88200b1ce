// Map files: hand-built fixtures from the stored layout, damaged sizes and counts, the
// checksum span and writer round trips.
#include <gtest/gtest.h>

#include "data/data_writer.h"
#include "data/map_data.h"
#include "database_fixture.h"
#include "platform/file.h"
#include "writers/event_writer.h"
#include "writers/map_writer.h"

namespace {

// Builds map bodies with Game_DataWriter, wraps them in a kMap20 data header through Put, and
// loads them by file name relative to DataPath(); reports and exitCodes come from DataFolderTest.
class MapFile : public DataFolderTest {
 protected:
  // Body up to the tile data: unused int32, version, name, tileset, width, height, events.
  static Game_DataWriter Head(uint8_t version, int32_t w, int32_t h, int32_t events) {
    Game_DataWriter b;
    b.WriteInt32(0);
    // 'e' and 'f' load, while 'g' is refused in WrongVersionLeavesAnEmptyMap.
    b.WriteByte(version);
    b.WriteString("Town");
    b.WriteInt32(3);
    b.WriteInt32(w);
    b.WriteInt32(h);
    b.WriteInt32(events);
    return b;
  }
  // One stored event with the given pages.
  static void Event(Game_DataWriter& b, int32_t id, std::vector<Game_EventPage> pages,
                    int32_t storedPageCount) {
    // Bytes 0x6F and 0x70 open and close each event; storedPageCount is passed apart from pages,
    // so a test can store a count that disagrees with them, such as -4.
    b.WriteByte(0x6F);
    b.WriteInt32(0);
    b.WriteInt32(id);
    b.WriteString("ev" + std::to_string(id));
    // x is id + 1, so event 5 reads back with x 6.
    b.WriteInt32(id + 1);  // x
    b.WriteInt32(2);       // y
    b.WriteInt32(storedPageCount);
    b.WriteInt32(2);  // options
    // The options count 2 written above is followed by these two bytes, which read back as options
    // {7, 8}.
    b.WriteByte(7);
    b.WriteByte(8);
    for (const auto& p : pages) WriteEventPage(b, p);
    b.WriteByte(0x70);
  }
  bool Put(const std::string& name, const std::vector<uint8_t>& body, bool scrambled = false) {
    Writer_DataHeader h{DataHeaderLayout::kMap20};
    h.scrambled = scrambled;
    // The seeds are passed along with the scrambled flag.
    h.seeds = {9, 1, 4};
    return WriteBytesToFile(DataPath() + name, WrapDataFile(body, h));
  }
  std::vector<uint8_t> SmallMap(uint8_t version = 'e') {
    // A 3 x 2 map with four events; the 18 values that follow fill three layers of six cells.
    Game_DataWriter b = Head(version, 3, 2, 4);
    for (int32_t i = 0; i < 18; ++i) b.WriteInt32(i);  // three layers of 3 x 2
    Game_EventPage page;
    page.graphicName = "hero.png";
    // IDs are written as 5, 2, 9, 2, so the test can check sorting by ID and that equal IDs keep
    // file order.
    Event(b, 5, {page}, 1);
    Event(b, 2, {}, 0);
    Event(b, 9, {page, page}, 2);
    Event(b, 2, {page}, 1);
    // The closing byte; ChecksumCoversTheClosingByteOnly flips this byte and expects the load to
    // fail.
    b.WriteByte(0x66);
    return b.bytes;
  }
};

TEST_F(MapFile, ReadsAHandBuiltMap) {
  ASSERT_TRUE(Put("a.mps", SmallMap()));
  Game_MapData map;
  ASSERT_TRUE(map.Load("a.mps"));
  EXPECT_EQ(map.mapInfo.name, "Town");
  EXPECT_EQ(map.mapInfo.tileSetNumber, 3);
  EXPECT_EQ(map.mapInfo.width, 3);
  EXPECT_EQ(map.mapInfo.height, 2);
  EXPECT_EQ(map.mapInfo.eventCount, 4);
  // Stored column by column: (0,0), (0,1), (1,0), (1,1), (2,0), (2,1).
  EXPECT_EQ(map.Cell(0, 0, 1), 1);
  // Cell(layer, x, y) reads value layer * 6 + x * 2 + y: (0, 2, 1) gives 5, (1, 0, 0) gives 6, and
  // (2, 2, 1) gives 12 + 5 = 17.
  EXPECT_EQ(map.Cell(0, 1, 0), 2);
  EXPECT_EQ(map.Cell(0, 2, 1), 5);
  EXPECT_EQ(map.Cell(1, 0, 0), 6);
  EXPECT_EQ(map.Cell(2, 2, 1), 17);

  ASSERT_EQ(map.events.size(), 4u);
  std::vector<int32_t> ids, xs;
  for (const auto& e : map.events) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 2, 5, 9}));
  // Equal IDs keep file order: the page-less event came first.
  EXPECT_EQ(map.events[0].pageCount, 0);
  EXPECT_EQ(map.events[0].pages.size(), 1u);  // one default page, unread
  EXPECT_EQ(map.events[0].pages[0], Game_EventPage{});
  EXPECT_EQ(map.events[1].pages[0].graphicName, "hero.png");
  EXPECT_EQ(map.events[3].pages.size(), 2u);
  EXPECT_EQ(map.events[2].name, "ev5");
  EXPECT_EQ(map.events[2].x, 6);
  EXPECT_EQ(map.events[2].options, (std::vector<uint8_t>{7, 8}));
  // FindEvent returns the index in the sorted list of the first event with that ID, or -1 when
  // none has it.
  EXPECT_EQ(map.FindEvent(2), 0);
  EXPECT_EQ(map.FindEvent(9), 3);
  EXPECT_EQ(map.FindEvent(4), -1);
  EXPECT_TRUE(reports.empty());
}

TEST_F(MapFile, NoTileDataFillsTheStoredSize) {
  Game_DataWriter b = Head('f', 4, 7, 0);
  // A -1 in place of the tile data stores none; each layer is still sized 4 x 7 = 28 and filled
  // with 100000.
  b.WriteInt32(-1);
  b.WriteByte(0x66);
  ASSERT_TRUE(Put("b.mps", b.bytes));
  Game_MapData map;
  ASSERT_TRUE(map.Load("b.mps"));
  for (const auto& layer : map.layers) {
    EXPECT_EQ(layer.size(), 28u);
    EXPECT_TRUE(std::all_of(layer.begin(), layer.end(), [](int32_t v) { return v == 100000; }));
  }
}

TEST_F(MapFile, WrongVersionLeavesAnEmptyMap) {
  ASSERT_TRUE(Put("g.mps", SmallMap('g')));
  Game_MapData map;
  EXPECT_FALSE(map.Load("g.mps"));
  // A refused file resets the record to its defaults (width 20, no events), unlike a missing file,
  // which leaves it untouched.
  EXPECT_EQ(map.mapInfo.name, "なし");
  EXPECT_EQ(map.mapInfo.width, 20);
  EXPECT_TRUE(map.events.empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].caption, "マップ移動エラー");
  EXPECT_EQ(reports[0].lines[0],
            "エラー：マップデータ g.mps が破損しているか、\r\nマップファイル形式ではありません。");
}

TEST_F(MapFile, MissingFileLeavesTheRecordUnchanged) {
  Game_MapData map;
  map.mapInfo.name = "kept";
  EXPECT_FALSE(map.Load("none.mps"));
  // An empty file name gets its own message; both failures leave the earlier name in place.
  EXPECT_FALSE(map.Load(""));
  EXPECT_EQ(map.mapInfo.name, "kept");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].caption, "読み込みエラー");
  EXPECT_EQ(reports[0].lines[0], "マップファイル " + DataPath() + "none.mps がありません");
  EXPECT_EQ(reports[1].lines[0],
            "マップファイル名が設定されていないマップに移動しようとしました。");
}

TEST_F(MapFile, DamagedSizesAndCountsAreRefused) {
  auto map = [](int32_t w, int32_t h, int32_t events, std::vector<int32_t> rest) {
    Game_DataWriter b = Head('f', w, h, events);
    for (int32_t v : rest) b.WriteInt32(v);
    b.WriteByte(0x66);
    return b.bytes;
  };
  const std::vector<std::vector<uint8_t>> cases = {
      map(0, 5, 0, {-1}),
      map(5, 0, 0, {-1}),
      map(-3, 5, 0, {-1}),
      map(65536, 65536, 0, {-1}),         // 3 x w x h overflows 32 bits
      map(3000, 3000, 0, {-1}),           // more cells than any map holds
      map(100, 100, 0, {1, 2, 3}),        // tile data shorter than the layers
      map(1, 1, 2000000000, {-1}),        // events that cannot fit
      map(1, 1, 1, {-1, 0x0000006F, 0}),  // the file ends inside an event
  };
  // Built apart from the lambda cases because it needs Event to store a page count of -4.
  Game_DataWriter negativePages = Head('f', 1, 1, 1);
  negativePages.WriteInt32(-1);
  Event(negativePages, 1, {}, -4);
  negativePages.WriteByte(0x66);
  std::vector<std::vector<uint8_t>> all = cases;
  all.push_back(negativePages.bytes);
  for (size_t i = 0; i < all.size(); ++i) {
    reports.clear();
    ASSERT_TRUE(Put("d.mps", all[i]));
    Game_MapData m;
    EXPECT_FALSE(m.Load("d.mps")) << i;
    ASSERT_EQ(reports.size(), 1u) << i;
    EXPECT_EQ(reports[0].caption, "マップ移動エラー") << i;
    // Every refused file leaves the defaults and exactly one report, as the wrong version does.
    EXPECT_EQ(m.mapInfo.width, 20) << i;
    EXPECT_TRUE(m.events.empty()) << i;
  }
}

TEST_F(MapFile, ChecksumCoversTheClosingByteOnly) {
  ASSERT_TRUE(Put("c.mps", SmallMap()));
  std::vector<uint8_t> file;
  // Reads the whole written file back, capped at 1 << 20 bytes.
  ASSERT_TRUE(File_ReadAll(DataPath() + "c.mps", file, 1 << 20));
  file.push_back(0x55);  // a byte after the closing byte is not covered
  ASSERT_TRUE(WriteBytesToFile(DataPath() + "c.mps", file));
  Game_MapData map;
  EXPECT_TRUE(map.Load("c.mps"));
  // The extra byte changes nothing: the load succeeds and no exit code is recorded.
  EXPECT_TRUE(exitCodes.empty());

  file[file.size() - 2] ^= 1;  // the closing byte
  ASSERT_TRUE(WriteBytesToFile(DataPath() + "c.mps", file));
  EXPECT_FALSE(map.Load("c.mps"));
  // A changed closing byte is not reported as a message; the load fails and exit code 1 is
  // recorded.
  EXPECT_EQ(exitCodes, std::vector<int>{1});
}

TEST_F(MapFile, WriterRoundTripPlainAndScrambled) {
  Game_MapData source;
  // The name is given as raw UTF-8 bytes, so the round trip also covers non-ASCII text.
  source.mapInfo.name = "\xE8\xA1\x97";
  source.mapInfo.width = 5;
  source.mapInfo.height = 3;
  source.mapInfo.tileSetNumber = 2;
  // Layers must be allocated from width and height before Cell is used; the value layer * 1000 + x
  // * 10 + y makes every cell distinct.
  source.AllocateLayers();
  for (int layer = 0; layer < 3; ++layer)
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 3; ++y) source.Cell(layer, x, y) = layer * 1000 + x * 10 + y;
  Game_MapEventData e;
  e.id = 1;
  e.name = "door";
  e.options = {1, 2, 3};
  Game_EventPage page;
  page.graphicNumber = 4;
  Game_EventCommand cmd;
  cmd.args = {101, 7};
  cmd.strings = {"hello"};
  Game_EventCommand end;
  end.args = {-1};
  page.commands = {cmd, end};
  page.commandCount = 2;
  Game_EventPage second;  // a stored list always ends with code -1
  second.commands = {end};
  second.commandCount = 1;
  e.pages = {page, second};
  e.pageCount = 2;
  source.events = {e};
  source.mapInfo.eventCount = 1;
  for (bool scrambled : {false, true}) {
    Writer_MapOptions options;
    options.header.scrambled = scrambled;
    options.header.seeds = {1, 2, 3};
    ASSERT_TRUE(WriteBytesToFile(DataPath() + "r.mps", WriteMapFile(source, options)));
    Game_MapData map;
    ASSERT_TRUE(map.Load("r.mps"));
    // The whole record must compare equal after both the plain and the scrambled write.
    EXPECT_EQ(map, source);
  }
  EXPECT_TRUE(reports.empty());
}

}  // namespace
