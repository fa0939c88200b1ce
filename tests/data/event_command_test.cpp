/*
 * Checks the event readers against hand-built bytes and writer round trips: single commands,
 * command lists, move routes and event pages, then the page condition table. Every read goes
 * through a Game_DataCursor, and a read that runs past the bytes returns false and sets the
 * cursor's overrun flag instead of crashing. A command list read ends with a command whose code is
 * kEndOfCommandList, whatever the stored last command held, so round-trip comparisons patch the
 * expected value first. CheckConditions takes the event number and a lookup function for ids.
 */
#include "data/event_command.h"

#include <gtest/gtest.h>

#include <map>

#include "data/event_page.h"
#include "writers/event_writer.h"

namespace {

// Marks the cursor's texts as UTF-8 before any read.
Game_DataCursor Utf8Cursor(std::vector<uint8_t> bytes) {
  Game_DataCursor c(std::move(bytes));
  c.textsAreUtf8 = true;
  return c;
}

// Two move commands, one with arguments and one with a text, give every field of a route something
// to compare after a round trip.
Game_MoveRoute SampleRoute() {
  Game_MoveRoute r;
  r.options = {1, 2, 3, 4, 5, 6};
  r.commands = {{7, {1, -2}, ""}, {58, {}, "sound.ogg"}};
  return r;
}

TEST(EventCommand, HandBuiltBytesReadAsTheLayoutSays) {
  // A command is laid out as follows. It starts with an argument-count byte and 32-bit arguments,
  // then an indent byte. Next comes a string-count byte and strings, each with a 32-bit length
  // that counts the terminating zero, then a route flag byte. A nonzero flag adds six option bytes
  // and a 32-bit move-command count. Each move command is a code byte, an argument-count byte, its
  // arguments and a text with a one-byte length.
  const std::vector<uint8_t> bytes = {
      2,  0x65, 0,  0,  0,  0xFF, 0xFF, 0xFF, 0xFF,  // 2 args: 101, -1
      3,                                             // indent
      1,  3,    0,  0,  0,  'h',  'i',  0,           // 1 string "hi"
      2,                                             // route flag 2: a route follows
      11, 12,   13, 10, 14, 15,                      // options 1, 2, 3, 0, 4, 5
      1,  0,    0,  0,                               // one move command
      9,  1,    5,  0,  0,  0,    2,    'x',  0,     // code 9, arg 5, text "x"
  };
  Game_DataCursor c = Utf8Cursor(bytes);
  Game_EventCommand cmd;
  ASSERT_TRUE(cmd.Read(c));
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(cmd.args, (std::vector<int32_t>{101, -1}));
  EXPECT_EQ(cmd.indent, 3);
  EXPECT_EQ(cmd.strings, std::vector<std::string>{"hi"});
  ASSERT_EQ(cmd.moveRoutes.size(), 1u);
  // The stored option bytes fill the array's indexes 1, 2, 3, 0, 4, 5, so the stored 11, 12, 13,
  // 10 land at indexes 1, 2, 3, 0.
  EXPECT_EQ(cmd.moveRoutes[0].options, (std::array<uint8_t, 6>{10, 11, 12, 13, 14, 15}));
  ASSERT_EQ(cmd.moveRoutes[0].commands.size(), 1u);
  EXPECT_EQ(cmd.moveRoutes[0].commands[0], (Game_MoveCommand{9, {5}, "x"}));

  // The writer stores exactly these bytes back.
  Game_DataWriter w;
  WriteEventCommand(w, cmd);
  std::vector<uint8_t> expected = bytes;
  // The flag is byte 18: it follows 9 bytes of arguments, the indent, the string count and the 7
  // bytes of "hi".
  expected[18] = 1;  // our writer marks a route with 1
  EXPECT_EQ(w.bytes, expected);
}

TEST(EventCommand, RouteFlagZeroLeavesNoRoute) {
  // The command has one argument, 7, indent 0, no strings and route flag 0. Code reads back as
  // that first argument.
  Game_DataCursor c = Utf8Cursor({1, 7, 0, 0, 0, 0, 0, 0});
  Game_EventCommand cmd;
  ASSERT_TRUE(cmd.Read(c));
  EXPECT_TRUE(cmd.moveRoutes.empty());
  EXPECT_EQ(cmd.Code(), 7);
}

TEST(EventCommand, ListsRoundTripAndEndWithCodeMinusOne) {
  std::vector<Game_EventCommand> list(3);
  list[0].args = {101, 1, 2};
  list[0].strings = {"text", ""};
  list[1].args = {201};
  list[1].indent = 1;
  list[1].moveRoutes = {SampleRoute()};
  list[2].args = {0};
  Game_DataWriter w;
  WriteEventCommandList(w, list);
  Game_DataCursor c = Utf8Cursor(w.bytes);
  std::vector<Game_EventCommand> read;
  // The writer stores the count first, so it is read here and handed to the list reader.
  ASSERT_TRUE(ReadEventCommandList(c, c.ReadInt32(), read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], list[0]);
  EXPECT_EQ(read[1], list[1]);
  // The third command was written with code 0 but reads back with the end code, as the last one
  // does.
  EXPECT_EQ(read[2].Code(), kEndOfCommandList);

  // A list stored with no commands still ends with one.
  Game_DataCursor empty = Utf8Cursor({});
  ASSERT_TRUE(ReadEventCommandList(empty, 0, read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Code(), kEndOfCommandList);
}

TEST(EventCommand, DamagedCountsFailWithoutCrashing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"negative argument count", {0xFF, 0, 0, 0}},
      {"argument count beyond the bytes", {100, 1, 0, 0, 0}},
      {"negative string count", {0, 0, 0x80, 0}},
      {"string beyond the bytes", {0, 0, 1, 50, 0, 0, 0, 'a'}},
      {"negative move-command count", {0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"move command args beyond", {0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 1, 0, 0, 0, 3, 200}},
      {"move text beyond", {0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 1, 0, 0, 0, 3, 0, 9, 'a'}},
      {"cut short", {2, 1, 0}},
  };
  for (const Case& k : cases) {
    Game_DataCursor c = Utf8Cursor(k.bytes);
    Game_EventCommand cmd;
    EXPECT_FALSE(cmd.Read(c)) << k.name;
    EXPECT_TRUE(c.overrun) << k.name;
  }
  // A list count that cannot fit, and a negative one.
  for (int32_t count : {-1, 1000}) {
    Game_DataCursor c = Utf8Cursor(std::vector<uint8_t>(40));
    std::vector<Game_EventCommand> list;
    EXPECT_FALSE(ReadEventCommandList(c, count, list)) << count;
    EXPECT_EQ(list.back().Code(), kEndOfCommandList);
  }
}

TEST(MoveRoute, CountLimitIs65536) {
  // The bytes are six zero option bytes and the count, then three bytes per move command: code 1,
  // no arguments and an empty text.
  auto routeBytes = [](int32_t count) {
    Game_DataWriter w;
    for (int i = 0; i < 6; ++i) w.WriteByte(0);
    w.WriteInt32(count);
    for (int32_t i = 0; i < count; ++i) {
      w.WriteByte(1);
      w.WriteByte(0);
      w.WriteByte(0);
    }
    return w.bytes;
  };
  Game_DataCursor c = Utf8Cursor(routeBytes(65536));
  Game_MoveRoute r;
  EXPECT_TRUE(r.Read(c));
  EXPECT_EQ(r.commands.size(), 65536u);

  Game_DataCursor over = Utf8Cursor(routeBytes(65537));
  Game_MoveRoute refused;
  EXPECT_FALSE(refused.Read(over));
  EXPECT_TRUE(refused.commands.empty());
  // Position 10 is just past the six options and the count. 65,537 is refused before any command
  // is read while the bytes were all present, so there is no overrun.
  EXPECT_EQ(over.position, 10u) << "commands left unread";
  EXPECT_FALSE(over.overrun);
}

TEST(MoveRoute, SaveDataRoundTripsAndShortReadsFail) {
  Game_DataWriter w;
  SampleRoute().WriteSaveData(w);
  Game_DataCursor c(w.bytes);
  Game_MoveRoute r;
  ASSERT_TRUE(r.Read(c));
  EXPECT_EQ(r, SampleRoute());
  EXPECT_TRUE(c.AtEnd());

  // Every prefix shorter than the full save data, the empty one included, must fail with the
  // overrun flag set.
  for (size_t n = 0; n < w.bytes.size(); ++n) {
    Game_DataCursor cut(std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + n));
    Game_MoveRoute partial;
    EXPECT_FALSE(partial.Read(cut)) << n;
    EXPECT_TRUE(cut.overrun) << n;
  }
}

TEST(EventPage, RoundTripsWithCommandsRouteAndOptions) {
  Game_EventPage page;
  page.graphicNumber = 12;
  page.graphicName = "chara/hero.png";
  page.appearance = {8, 2, 128, 1};
  page.trigger = 2;
  page.conditionOps = {0x21, 0x31, 0x20, 0x20};
  page.conditionIds = {1000003, 5, 0, 0};
  page.conditionValues = {5, 1100002, 0, 0};
  page.moveRoute = SampleRoute();
  page.commands.assign(3, Game_EventCommand{});
  page.commands[0].args = {101};
  page.commands[0].strings = {"hello"};
  page.commands[1].args = {150, 4};
  page.options = {1, 2, 3, 4};
  Game_DataWriter w;
  WriteEventPage(w, page);

  Game_DataCursor c = Utf8Cursor(w.bytes);
  Game_EventPage read;
  ASSERT_TRUE(read.Read(c));
  EXPECT_TRUE(c.AtEnd());
  // A read page carries the stored command count, and its last command holds the end code. The
  // expected page is patched to match before the comparison.
  page.commandCount = 3;
  page.commands[2].args = {kEndOfCommandList};
  EXPECT_EQ(read, page);

  // Fewer option bytes than the defaults: the others stay zero.
  page.options = {9};
  Game_DataWriter w2;
  WriteEventPage(w2, page);
  Game_DataCursor c2 = Utf8Cursor(w2.bytes);
  Game_EventPage fewer;
  ASSERT_TRUE(fewer.Read(c2));
  // A single stored option byte reads back padded with zeros to three entries.
  EXPECT_EQ(fewer.options, (std::vector<uint8_t>{9, 0, 0}));

  // Cut anywhere: a failed read, never a crash.
  for (size_t n = 0; n + 1 < w.bytes.size(); n += 3) {
    Game_DataCursor cut = Utf8Cursor(std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + n));
    Game_EventPage partial;
    EXPECT_FALSE(partial.Read(cut)) << n;
  }
}

TEST(EventPage, HandBuiltBytesReadAsTheLayoutSays) {
  const std::vector<uint8_t> bytes = {
      0x55,                                                           // marker
      7,    0,    0,    0,                                            // graphic number
      2,    0,    0,    0,    'g', 0,                                 // graphic name
      4,    3,    200,  1,                                            // appearance
      3,                                                              // trigger: player touch
      0x21, 0x11, 0x20, 0x20,                                         // operators
      1,    0,    0,    0,    2,   0,  0, 0, 3, 0, 0, 0, 4, 0, 0, 0,  // IDs
      5,    0,    0,    0,    6,   0,  0, 0, 7, 0, 0, 0, 8, 0, 0, 0,  // values
      21,   22,   23,   20,   24,  25, 0, 0, 0, 0,                    // route: options, no commands
      1,    0,    0,    0,                                            // one command
      1,    0x65, 0,    0,    0,   0,  0, 0,  // code 101, indent 0, no strings, no route
      2,    0,    0,    0,    9,   8,         // two option bytes
      0x66,                                   // marker
  };
  Game_DataCursor c = Utf8Cursor(bytes);
  Game_EventPage page;
  ASSERT_TRUE(page.Read(c));
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(page.graphicNumber, 7);
  EXPECT_EQ(page.graphicName, "g");
  EXPECT_EQ(page.appearance, (std::array<uint8_t, 4>{4, 3, 200, 1}));
  EXPECT_EQ(page.trigger, 3);
  EXPECT_EQ(page.conditionOps, (std::array<uint8_t, 4>{0x21, 0x11, 0x20, 0x20}));
  EXPECT_EQ(page.conditionIds, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(page.conditionValues, (std::array<int32_t, 4>{5, 6, 7, 8}));
  // The route options 21, 22, 23, 20 fill indexes 1, 2, 3, 0, as they do for single commands.
  EXPECT_EQ(page.moveRoute.options, (std::array<uint8_t, 6>{20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(page.commandCount, 1);
  ASSERT_EQ(page.commands.size(), 1u);
  EXPECT_EQ(page.commands[0].Code(), kEndOfCommandList);  // the last command, whatever stored
  EXPECT_EQ(page.options, (std::vector<uint8_t>{9, 8, 0}));
}

TEST(EventPage, ConditionTable) {
  std::map<int32_t, int32_t> vars = {{1000123, 5}, {7, 6}, {8, 12}, {1000124, 3}, {9100125, 40}};
  // Ids below 1,000,000 read the map, or the id itself when absent, so 7 reads 6 and 8 reads 12.
  // Larger ids read the map or 0.
  auto get = [&](int32_t id) {
    if (id < 1000000) {
      auto it = vars.find(id);
      return it == vars.end() ? id : it->second;
    }
    return vars.count(id) ? vars[id] : 0;
  };
  struct Case {
    const char* name;
    uint8_t op;
    int32_t id, value;
    bool holds;
  };
  // In these cases the operator's high nibble picks the comparison, and a low nibble of 0 turns
  // the condition off. With event 12, the left id 1000003 is read as 1000123 (5), and 9190005 as
  // 9100125 (40). A right value of 1100004 is read as 1000124 (3), so 0x21 fails on 5 == 3 while
  // 0x11 holds on 5 >= 3.
  const Case cases[] = {
      {"inactive first condition passes", 0x20, 7, 999, true},
      {"own self variable (event 12, number 3) equals 5", 0x21, 1000003, 5, true},
      {"self variable of another event number rewritten too", 0x21, 1000013, 5, true},
      {"right side self-variable range starts at 1,100,000", 0x21, 1000003, 1100004, false},
      {"right side own self variable", 0x11, 1000003, 1100004, true},
      {"information field made the event's own", 0x21, 9190005, 40, true},
      {"0 greater", 0x01, 8, 7, true},
      {"1 greater or equal", 0x11, 7, 6, true},
      {"3 less or equal", 0x31, 8, 6, false},
      {"4 less", 0x41, 7, 8, true},
      {"5 not equal", 0x51, 7, 6, false},
      {"6 bits set (12 AND 4 == 4)", 0x61, 8, 4, true},
      {"6 bits missing (12 AND 3 != 3)", 0x61, 8, 3, false},
      {"7 always fails", 0x71, 7, 6, false},
  };
  for (const Case& k : cases) {
    Game_EventPage page;
    page.conditionOps[0] = k.op;
    page.conditionIds[0] = k.id;
    page.conditionValues[0] = k.value;
    EXPECT_EQ(page.CheckConditions(12, get), k.holds) << k.name;
  }
  // A failing second condition after a passing first.
  Game_EventPage page;
  page.conditionOps = {0x21, 0x71, 0x21, 0x21};
  EXPECT_FALSE(page.CheckConditions(12, get));
  // After an inactive 0x20 condition, the two always-failing conditions do not count, so the page
  // holds.
  page.conditionOps = {0x21, 0x20, 0x71, 0x71};
  EXPECT_TRUE(page.CheckConditions(12, get));
}

}  // namespace
