/*
 * Tests loading of common event records: whole CommonEvent.dat files built by the writer, plain or
 * scrambled; single records read with Game_CommonEvent::Read from a cursor; and .common files
 * loaded into chosen slots. The fixture swaps in scoped globals and recording hooks, so every
 * report a load raises is kept with its caption and lines, and exit requests are recorded as
 * codes. Files go into a temporary folder, and LoadDat writes a built file to the BasicData path
 * kept in path before loading it. Damaged input, from changed markers to cut files and wild
 * counts, must fail with exactly one report and no crash.
 */
#include "data/common_event.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data_test_support.h"
#include "game_globals.h"
#include "writers/common_event_writer.h"

namespace {

// Fills every stored field with values that depend on n, so the records differ and a field the
// reader drops or swaps shows in the comparison. The commands end with kEndOfCommandList, and only
// argument names 0 and 10 and self-variable name 99 are set.
Game_CommonEvent SampleEvent(int n) {
  Game_CommonEvent e;
  e.name = "event " + std::to_string(n);
  e.trigger = 0x21;
  e.conditionVariable = 2000000 + n;
  e.conditionValue = n * 3;
  e.argCounts = {2, 1};
  e.commands.assign(2, Game_EventCommand{});
  e.commands[0].args = {101, n};
  e.commands[0].strings = {"line"};
  e.commands[1].args = {kEndOfCommandList};
  e.options = {1, 2};
  e.memo = "memo";
  e.argNames[0] = "first";
  e.argNames[10] = "last";
  e.argSettings[3] = 7;
  e.selectionTexts[1] = {"a", "b"};
  e.selectionValues[2] = {4, 5, 6};
  e.initialValues = {1, 2, 3, 4, 5};
  e.extraNumber = 42;
  e.selfVariableNames[99] = "self 99";
  e.extraText1 = "one";
  e.extraText2 = "two";
  e.returnSlot = 7;
  return e;
}

class CommonEventTest : public testing::Test {
 protected:
  // The body runs after the members are built, so the scoped globals exist when UiLanguage is set;
  // the message texts compared below are those shown under this setting.
  CommonEventTest() { globals->UiLanguage = 0; }

  // Each call overwrites the same BasicData/CommonEvent.dat and leaves its path in path.
  int32_t LoadDat(const Writer_CommonEventDat& w, std::vector<Game_CommonEvent>& list) {
    path = dir.File("BasicData/CommonEvent.dat");
    EXPECT_TRUE(WriteBytesToFile(path, w.Build()));
    return LoadCommonEvents(path, list);
  }

  ScopedGlobals globals;
  RecordingHooks hooks;
  TempFolder dir;
  std::string path;
};

// The loader gives each record its index as id, which SampleEvent leaves unset, so the expectation
// sets it. The scrambled pass uses seeds 11, 22 and 33, and neither pass may raise a report.
TEST_F(CommonEventTest, DatFileRoundTripsPlainAndScrambled) {
  Writer_CommonEventDat w;
  for (int i = 0; i < 3; ++i) w.events.push_back(SampleEvent(i));
  for (bool scrambled : {false, true}) {
    w.scrambled = scrambled;
    w.seeds = {11, 22, 33};
    std::vector<Game_CommonEvent> list;
    ASSERT_EQ(LoadDat(w, list), 1) << scrambled;
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      Game_CommonEvent expected = SampleEvent(i);
      expected.id = i;
      EXPECT_EQ(list[i], expected) << i;
    }
  }
  EXPECT_TRUE(hooks.reports.empty());
}

// A reset loads the file again over the list it loaded before; every record must come out as
// if read into an empty list, whatever the older one held (longer command lists, routes,
// compiled links, sections the new file does not store).
TEST_F(CommonEventTest, LoadingOverAnOlderListReadsAsIntoAnEmptyOne) {
  Writer_CommonEventDat older;
  for (int i = 0; i < 4; ++i) {
    Game_CommonEvent e = SampleEvent(i + 10);
    e.commands.assign(6, Game_EventCommand{});
    for (Game_EventCommand& command : e.commands) {
      command.args = {150, 1, 2, 3, 4, 5, 6, 7};
      command.indent = 3;
      command.strings = {"a longer string than fits inline", "b"};
      Game_MoveRoute route;
      route.commands = {{7, {1}, "x"}};
      command.moveRoutes = {route};
    }
    older.events.push_back(e);
  }
  Writer_CommonEventDat newer;
  newer.sections = 1;
  for (int i = 0; i < 3; ++i) {
    Game_CommonEvent e = SampleEvent(i);
    e.commands.insert(e.commands.begin(), Game_EventCommand{});
    e.commands[0].args = {121, 1, 2};
    newer.events.push_back(e);
  }
  newer.events[1].commands.resize(1);  // shorter than what the slot held
  std::vector<Game_CommonEvent> fresh;
  // fresh is the reference: the newer file read into an empty list.
  ASSERT_EQ(LoadDat(newer, fresh), 1);

  std::vector<Game_CommonEvent> reused;
  ASSERT_EQ(LoadDat(older, reused), 1);
  for (Game_CommonEvent& e : reused) {
    // What the compilation and the interpreter leave in a list.
    for (Game_EventCommand& command : e.commands) {
      command.jumpLinks = {1, 2, 3};
      command.resolvedSlots.resize(2);
      command.plan.index = 5;
    }
  }
  // The newer file loaded over the older list must equal fresh, and every command must lose its
  // compiled state: no jump links, no resolved slots, plan index -1.
  ASSERT_EQ(LoadDat(newer, reused), 1);
  ASSERT_EQ(reused.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(reused[i], fresh[i]) << i;
    for (size_t k = 0; k < fresh[i].commands.size(); ++k) {
      EXPECT_TRUE(reused[i].commands[k].jumpLinks.empty());
      EXPECT_TRUE(reused[i].commands[k].resolvedSlots.empty());
      EXPECT_EQ(reused[i].commands[k].plan.index, -1);
    }
  }
  // A damaged command ends the list early: the rest are default commands, none left over.
  std::vector<Game_EventCommand> list = reused[0].commands;
  // Copies of the first command make the list 5 long, more than the 3 commands asked for, so any
  // leftover would show.
  list.resize(5, list[0]);
  Game_DataCursor cut(std::vector<uint8_t>{1, 7, 0, 0, 0, 0, 0, 0, 2, 0x65, 0, 0, 0});
  // The bytes run out during the read: the call returns false, the list is cut to the 3 commands
  // asked for, and even the command that was read loses the strings its slot held.
  EXPECT_FALSE(ReadEventCommandList(cut, 3, list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].args, std::vector<int32_t>{7});
  EXPECT_TRUE(list[0].strings.empty());
  EXPECT_EQ(list[1], Game_EventCommand{});
  // The last slot gets the end-of-list code, so the list still ends properly.
  EXPECT_EQ(list[2].Code(), kEndOfCommandList);
  EXPECT_TRUE(list[2].strings.empty());
}

TEST_F(CommonEventTest, HandBuiltRecordReadsAsTheLayoutSays) {
  const std::vector<uint8_t> bytes = {
      0x8E,                                                        // marker, not 0
      99,   0,    0,    0,                                         // ID, replaced by the loader
      0x12,                                                        // trigger
      0x40, 0x42, 0x0F, 0,                                         // condition variable 1,000,000
      0xFB, 0xFF, 0xFF, 0xFF,                                      // condition value -5
      3,    4,                                                     // count bytes
      2,    0,    0,    0,    'n', 0,                              // name
      0,    0,    0,    0,                                         // no commands stored
      1,    0,    0,    0,    6,                                   // one option byte
      2,    0,    0,    0,    'm', 0,                              // memo
      0x91,                                                        // section A follows
      1,    0,    0,    0,    2,   0, 0, 0, 'a', 0,                // one argument name
      0,    0,    0,    0,                                         // no argument settings
      1,    0,    0,    0,    1,   0, 0, 0, 2,   0, 0, 0, 's', 0,  // selection texts: [["s"]]
      0,    0,    0,    0,                                         // no selection values
      1,    0,    0,    0,    9,   0, 0, 0,                        // initial value 9
      0x8F,                                                        // ends the record
  };
  Game_DataCursor c(bytes);
  c.textsAreUtf8 = true;
  Game_CommonEvent e;
  // 0x91 does not open section A: another version's record, reported and ended.
  ASSERT_TRUE(e.Read(c));
  // The unknown marker raises one report, yet Read returns true with the fields read before it.
  EXPECT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(e.id, 99);
  EXPECT_EQ(e.trigger, 0x12);
  EXPECT_EQ(e.conditionVariable, 1000000);
  EXPECT_EQ(e.conditionValue, -5);
  EXPECT_EQ(e.argCounts, (std::array<uint8_t, 2>{3, 4}));
  EXPECT_EQ(e.name, "n");
  // With no stored commands the list still holds one command, the end-of-list code.
  ASSERT_EQ(e.commands.size(), 1u);
  EXPECT_EQ(e.commands[0].Code(), kEndOfCommandList);
  EXPECT_EQ(e.options, std::vector<uint8_t>{6});
  EXPECT_EQ(e.memo, "m");

  std::vector<uint8_t> proper = bytes;
  // Index 37 is the byte after the memo: 1 marker + 4 ID + 1 trigger + 4 + 4 condition + 2 counts
  // + 6 name + 4 commands + 5 options + 6 memo = 37. With 0x8F there, section A is read and the
  // record ends on its last byte.
  proper[37] = 0x8F;
  Game_DataCursor d(proper);
  d.textsAreUtf8 = true;
  Game_CommonEvent f;
  ASSERT_TRUE(f.Read(d));
  EXPECT_TRUE(d.AtEnd());
  EXPECT_EQ(f.argNames[0], "a");
  // One stored argument name is padded to 11 entries and one initial value to 5, the rest empty or
  // 0.
  EXPECT_EQ(f.argNames.size(), 11u);
  EXPECT_EQ(f.selectionTexts[0], std::vector<std::string>{"s"});
  EXPECT_EQ(f.initialValues, (std::vector<int32_t>{9, 0, 0, 0, 0}));
}

TEST_F(CommonEventTest, SectionsEndWhereTheMarkersSay) {
  Game_CommonEvent stored = SampleEvent(1);
  // Ends right after the memo (0x8E): section-A lists reset, B..D keep what they held.
  {
    Game_DataWriter out;
    WriteCommonEvent(out, stored, 0);
    Game_CommonEvent e;
    e.extraText1 = "before";
    e.argNames[4] = "old";
    Game_DataCursor c(out.bytes);
    c.textsAreUtf8 = true;
    ASSERT_TRUE(e.Read(c));
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(e.argNames, std::vector<std::string>(11));
    EXPECT_EQ(e.extraText1, "before");
    EXPECT_EQ(e.memo, "memo");
  }
  // Only three argument names stored: names 3..10 stay empty.
  {
    Game_CommonEvent shorter = stored;
    shorter.argNames = {"x", "y", "z"};
    Game_DataWriter out;
    // With 2, the self-variable names are stored and section C is not; e is fresh, so extraText1
    // keeps its default.
    WriteCommonEvent(out, shorter, 2);
    Game_CommonEvent e;
    Game_DataCursor c(out.bytes);
    c.textsAreUtf8 = true;
    ASSERT_TRUE(e.Read(c));
    EXPECT_EQ(e.argNames.size(), 11u);
    EXPECT_EQ(e.argNames[2], "z");
    EXPECT_EQ(e.argNames[3], "");
    EXPECT_EQ(e.selfVariableNames[99], "self 99");
    EXPECT_EQ(e.extraText1, "");  // section C not stored
  }
}

TEST_F(CommonEventTest, ZeroMarkerFailsTheLoadWithTheDamagedMessage) {
  Writer_CommonEventDat w;
  w.events = {SampleEvent(0), SampleEvent(1)};
  auto bytes = w.Build();
  // The second record's first byte: find it by writing the first record alone.
  Game_DataWriter first;
  WriteCommonEvent(first, w.events[0]);
  // 10 + 1 + 4 = 15 is where the first record starts, after the four count bytes at 11..14 that
  // the damaged-count test overwrites; adding the first record's size reaches the second record's
  // marker.
  bytes[10 + 1 + 4 + first.Size()] = 0;
  path = dir.File("BasicData/CommonEvent.dat");
  ASSERT_TRUE(WriteBytesToFile(path, bytes));
  std::vector<Game_CommonEvent> list;
  // A zero marker fails the whole load with one "Error" report that names the file, yet the list
  // already holds both entries: the first read in full, the second carrying id 1.
  EXPECT_EQ(LoadCommonEvents(path, list), 0);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].caption, "Error");
  EXPECT_EQ(hooks.reports[0].lines[0], "コモンイベントファイル \"" + path + "\"が破損しています。");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "event 0");
  EXPECT_EQ(list[1].id, 1);
}

TEST_F(CommonEventTest, UnknownSectionMarkerReportsAndKeepsLoading) {
  Game_DataWriter out;
  WriteCommonEvent(out, SampleEvent(0), 0);
  out.bytes.back() = 0x55;  // neither end nor a known section
  WriteCommonEvent(out, SampleEvent(1), 4);
  Game_DataCursor c(out.bytes);
  c.textsAreUtf8 = true;
  Game_CommonEvent a, b;
  // The unknown marker is reported once under a caption other than "Error", and the cursor still
  // reaches the next record, so b reads whole.
  EXPECT_TRUE(a.Read(c));
  EXPECT_TRUE(b.Read(c));
  EXPECT_EQ(b.name, "event 1");
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].caption, "読み込み失敗");
}

TEST_F(CommonEventTest, VersionAndTrailerBytesAreChecked) {
  struct Case {
    uint8_t version, trailer;
    int32_t result;
  };
  for (Case k :
       {Case{0x8F, 0x8F, 1}, Case{0xC9, 0x90, 1}, Case{0x91, 0x90, 0}, Case{0x90, 0xC9, 0}}) {
    Writer_CommonEventDat w;
    w.events = {SampleEvent(0)};
    w.version = k.version;
    w.trailer = k.trailer;
    std::vector<Game_CommonEvent> list;
    // Reports are cleared so that each case counts only its own.
    hooks.reports.clear();
    EXPECT_EQ(LoadDat(w, list), k.result) << int(k.version) << " " << int(k.trailer);
    EXPECT_EQ(hooks.reports.size(), k.result ? 0u : 1u);
  }
}

TEST_F(CommonEventTest, MissingFileShowsItsMessage) {
  // The list starts with one entry; the missing file makes the load return 0 with its own message.
  std::vector<Game_CommonEvent> list(1);
  EXPECT_EQ(LoadCommonEvents(dir.File("none.dat"), list), 0);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].lines[0], "コモンイベントデータの読み込みに失敗しました");
}

TEST_F(CommonEventTest, FlippedByteRenamesTheFile) {
  Writer_CommonEventDat w;
  w.events = {SampleEvent(0)};
  w.scrambled = true;
  w.seeds = {1, 2, 3};
  auto bytes = w.Build();
  // One bit flipped in a scrambled file fails the load, requests exit code 1 through the hooks and
  // leaves a file named with a .broken suffix.
  bytes[30] ^= 0x10;
  path = dir.File("BasicData/CommonEvent.dat");
  ASSERT_TRUE(WriteBytesToFile(path, bytes));
  std::vector<Game_CommonEvent> list;
  EXPECT_EQ(LoadCommonEvents(path, list), 0);
  EXPECT_EQ(hooks.exitCodes, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::exists(path + ".broken"));
}

TEST_F(CommonEventTest, DamagedCountsNeverCrash) {
  Writer_CommonEventDat w;
  w.events = {SampleEvent(0), SampleEvent(1)};
  const auto good = w.Build();
  for (int32_t count : {-1, 3, 1 << 28}) {
    auto bytes = good;
    // Writes count little-endian into bytes 11..14: -1 gives FF FF FF FF, 3 gives 03 00 00 00 (one
    // record more than the two stored), and 1 << 28 gives 00 00 00 10, far beyond the file. Each
    // must fail with one report.
    for (int i = 0; i < 4; ++i) bytes[11 + i] = uint8_t(uint32_t(count) >> (8 * i));
    path = dir.File("BasicData/CommonEvent.dat");
    ASSERT_TRUE(WriteBytesToFile(path, bytes));
    std::vector<Game_CommonEvent> list;
    hooks.reports.clear();
    EXPECT_EQ(LoadCommonEvents(path, list), 0) << count;
    EXPECT_EQ(hooks.reports.size(), 1u) << count;
  }
  // Cuts the file every 11 bytes, starting from empty; n + 1 < size always leaves out at least the
  // last byte, so each prefix is short and must fail with one report.
  for (size_t n = 0; n + 1 < good.size(); n += 11) {
    path = dir.File("BasicData/CommonEvent.dat");
    ASSERT_TRUE(WriteBytesToFile(path, std::vector<uint8_t>(good.begin(), good.begin() + n)));
    std::vector<Game_CommonEvent> list;
    hooks.reports.clear();
    EXPECT_EQ(LoadCommonEvents(path, list), 0) << n;
    EXPECT_EQ(hooks.reports.size(), 1u) << n;
  }
}

TEST_F(CommonEventTest, CommonFilesFillSlots) {
  const std::string file = dir.File("import.common");
  ASSERT_TRUE(WriteBytesToFile(file, BuildCommonFile({SampleEvent(7), SampleEvent(8)}, true)));

  std::vector<Game_CommonEvent> list;
  // The list starts at 300 slots. Loading two events at slot 500 grows it to 502; slot 499 is a
  // default event with only its id set, and the loaded events take the ids of their slots.
  ResizeCommonEventList(list, 300);
  EXPECT_EQ(LoadCommonEventFile(file, 500, list), 2);
  ASSERT_EQ(list.size(), 502u);
  EXPECT_EQ(list[499], Game_CommonEvent{.id = 499});
  EXPECT_EQ(list[500].id, 500);
  EXPECT_EQ(list[500].name, "event 7");
  EXPECT_EQ(list[501].name, "event 8");

  ResizeCommonEventList(list, 300);
  // Loading inside the list replaces slots 10 and 11 and keeps the size at 300.
  EXPECT_EQ(LoadCommonEventFile(file, 10, list), 2);
  EXPECT_EQ(list.size(), 300u);
  EXPECT_EQ(list[11].name, "event 8");
  EXPECT_EQ(list[11].id, 11);

  // A negative slot, a missing file, a 3-byte file, a changed first byte and an oversized count
  // each give -1; the final check shows the list still has 300 slots after these failures.
  EXPECT_EQ(LoadCommonEventFile(file, -1, list), -1);
  EXPECT_EQ(LoadCommonEventFile(dir.File("none.common"), 0, list), -1);
  ASSERT_TRUE(WriteBytesToFile(file, std::vector<uint8_t>{0x6D, 0x38, 0x0C}));
  EXPECT_EQ(LoadCommonEventFile(file, 0, list), -1);
  auto bad = BuildCommonFile({SampleEvent(1)}, true);
  bad[0] = 0x6E;
  ASSERT_TRUE(WriteBytesToFile(file, bad));
  EXPECT_EQ(LoadCommonEventFile(file, 0, list), -1);
  bad = BuildCommonFile({SampleEvent(1)}, true);
  bad[4] = 0xFF;  // count far beyond the file
  bad[7] = 0x7F;
  ASSERT_TRUE(WriteBytesToFile(file, bad));
  EXPECT_EQ(LoadCommonEventFile(file, 0, list), -1);
  EXPECT_EQ(list.size(), 300u);
}

TEST_F(CommonEventTest, CodePageCommonFileConvertsItsTexts) {
  // With CodePageIndex 1, a name stored as code-page bytes in the file comes out converted to
  // UTF-8.
  globals->CodePageIndex = 1;
  Game_CommonEvent e = SampleEvent(0);
  e.name = "\x93\xFA\x96\x7B";  // 日本 in code page 932
  const std::string file = dir.File("sjis.common");
  ASSERT_TRUE(WriteBytesToFile(file, BuildCommonFile({e}, false)));
  std::vector<Game_CommonEvent> list;
  EXPECT_EQ(LoadCommonEventFile(file, 0, list), 1);
  EXPECT_EQ(list[0].name, "日本");
}

}  // namespace
