// Event command 124 in a running game: the assignment kinds and their limits, the indirect
// target, characters and their fields, map places with the old tile numbering, tags and
// flag bits, the once-per-run position warning, program state and pictures.
#include <climits>
#include <string>
#include <vector>

#include "interpreter/variable_plus.h"
#include "world_fixture.h"

namespace {

constexpr int32_t kVar = 2000000;
enum : int32_t { kCharacter = 1, kPlace = 2, kOther = 3, kPicture = 4 };

// Command 124: target, source kind, assignment kind, arguments 3 and 4, extra flags.
Game_EventCommand Plus(int32_t target, int32_t source, int32_t assign, int32_t a3, int32_t a4,
                       int32_t extra = 0) {
  return WorldCmd(124, {target, (source << 12) | (assign << 8) | extra, a3, a4});
}
Game_EventCommand PlaceQuery(int32_t target, int32_t query, int32_t x, int32_t y,
                             bool half = false) {
  return Plus(target, kPlace, 0, x, y, (query << 16) | (half ? 0x20 : 0));
}

class VariablePlusTest : public WorldTest {
 protected:
  VariablePlusTest() { VariablePlusPositionWarned() = false; }
  // Runs one command and gives back variable 1.
  int32_t One(const Game_EventCommand& command, int32_t before = 0) {
    SetVar(1, before);
    Run({command});
    return Var(1);
  }
  void SetVersion(int16_t version) {
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = version;
  }
  // Tile cell (x, y) of `layer` as stored: chips 0.. are tile numbers 32..; autotiles n are
  // n x 100,000 + 100,000.
  void SetCell(int layer, int32_t x, int32_t y, int32_t stored) {
    G().GameMap.mapData.Cell(layer, x, y) = stored;
  }
};

TEST_F(VariablePlusTest, AssignmentKindsStayWithinTheirLimits) {
  Start();
  // The value: event A's tile X (5), or -1 for a character that does not exist.
  const auto x = [](int32_t assign, int32_t extra = 0) {
    return Plus(kVar + 1, kCharacter, assign, kEventA, 0, extra);
  };
  const auto none = [](int32_t assign) { return Plus(kVar + 1, kCharacter, assign, -10, 0); };
  struct Case {
    const char* what;
    Game_EventCommand command;
    int32_t before, after;
  };
  const std::vector<Case> cases = {
      {"=", x(0), 9, 5},
      {"+= up to the limit", x(1), 1999999999, 2000000000},
      {"-= down to the limit", x(2), -1999999999, -2000000000},
      {"×=", x(3), 7, 35},
      {"×= beyond the limit", x(3), 1000000000, 2000000000},
      {"×= with the small clamp", x(3, 0x1), 1000000, 999999},
      {"÷=", x(4), 11, 2},
      {"mod=", x(5), 11, 1},
      {"lower bound", x(6), 3, 5},
      {"upper bound", x(7), 3, 3},
      {"absolute value", none(8), 3, 1},
      {"a missing character is -1", none(1), 10, 9},
      {"INT_MIN ÷= -1 does not trap", none(4), INT_MIN, 2000000000},
      {"INT_MIN mod= -1", none(5), INT_MIN, 0},
      {"kinds 9 and up store nothing", x(9), 42, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(One(c.command, c.before), c.after);
  }
  // ÷= and mod= by a value of 0 divide by 1: event B's height is 0.
  EXPECT_EQ(One(Plus(kVar + 1, kCharacter, 4, kEventB, 4), 17), 17);
  EXPECT_EQ(One(Plus(kVar + 1, kCharacter, 5, kEventB, 4), 17), 0);
  // Source kinds 0 and 5 do nothing at all.
  EXPECT_EQ(One(Plus(kVar + 1, 0, 0, kEventA, 0), 42), 42);
  EXPECT_EQ(One(Plus(kVar + 1, 5, 0, kEventA, 0), 42), 42);
}

TEST_F(VariablePlusTest, AnIndirectTargetNamesANormalVariableByItsNumber) {
  Start();
  SetVar(2, 5);
  Run({Plus(kVar + 2, kOther, 0, 15, 0, 0x10)});  // the map's width
  EXPECT_EQ(Var(5), 20);
  SetVar(2, kVar + 7);
  Run({Plus(kVar + 2, kOther, 0, 16, 0, 0x10)});
  EXPECT_EQ(Var(7), 15);
}

TEST_F(VariablePlusTest, CharacterFields) {
  // Event 9 has no active page: its page asks for variable 50 to be 1.
  Game_MapEventData hidden = Event(9, 2, 2);
  hidden.pages[0].conditionOps[0] = 0x21;  // active, "=="
  hidden.pages[0].conditionIds[0] = kVar + 50;
  hidden.pages[0].conditionValues[0] = 1;
  hidden.pages[0].trigger = 3;
  game.maps[0].map.events.push_back(hidden);
  Start();
  const auto field = [&](int32_t who, int32_t n) {
    return One(Plus(kVar + 1, kCharacter, 0, who, n));
  };
  EXPECT_EQ(field(kEventA, 0), 5);
  EXPECT_EQ(field(kEventA, 1), 5);
  EXPECT_EQ(field(kEventA, 2), 10);
  EXPECT_EQ(field(kEventA, 3), 10);
  EXPECT_EQ(field(kEventA, 10), kEventA);
  EXPECT_EQ(field(kEventA, 12), 1);
  EXPECT_EQ(field(-1, 10), kEventA);  // this event
  EXPECT_EQ(field(-2, 10), -2);
  EXPECT_EQ(field(-2, 12), 0);
  EXPECT_EQ(field(kEventA, 99), 0);
  // The active page's trigger; without one -1 from data version 230, else the stored kind.
  EXPECT_EQ(field(9, 12), 0);
  SetVersion(230);
  EXPECT_EQ(field(9, 13), -1);
  SetVersion(229);
  EXPECT_EQ(field(9, 13), EventOf(9).trigger);
  EXPECT_EQ(field(9, 16), 0);
  EXPECT_EQ(field(9, 17), 0);
}

TEST_F(VariablePlusTest, MapPlacesWithTheOldNumberingTagsAndFlagBits) {
  Start();
  G().BasicData.isUtf8 = 1;
  SetCell(0, 3, 3, 8);            // chip 8: tile 40
  SetCell(1, 3, 3, 21 * 100000);  // autotile 20
  SetCell(2, 3, 3, 100000);       // nothing
  SetCell(0, 4, 3, 7);            // tile 39 alone
  SetCell(1, 4, 3, 100000);
  SetCell(2, 4, 3, 100000);
  SetVersion(229);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 5, 3, 3)), 24);  // layer 0: 40 is 24 in the old numbering
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 6, 3, 3)), -1);  // layer 1: autotile 20 did not exist
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 4, 3, 3)), -1);  // topmost: layer 1
  SetVersion(230);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 5, 3, 3)), 40);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 6, 3, 3)), 20);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 4, 4, 3)), 39);        // layers 2 and 1 empty: layer 0
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 6, 7, 7, true)), 20);  // a half cell of that tile

  // Flag bits of the layer's tile.
  std::vector<int32_t>& flags = G().GameMap.tileFlags;
  if (flags.size() <= 40) flags.resize(41, 0);
  for (const auto& [word, bits] :
       std::vector<std::pair<int32_t, int32_t>>{{0x240, 12}, {0x2C0, 28}, {0x110, 3}, {0, 0}}) {
    flags[40] = word;
    EXPECT_EQ(One(PlaceQuery(kVar + 1, 17, 3, 3)), bits) << std::hex << word;
  }
  flags.resize(40);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 17, 3, 3)), -1);  // past the table

  // Tags of a layer in tile mode: the larger of the two lower half cells.
  std::vector<uint8_t>& tags = G().GameMap.tileTags;
  if (tags.size() <= 40) tags.resize(41, 0);
  tags[40] = 7;
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 8, 3, 3)), 7);
  tags.resize(40);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 8, 3, 3)), 0);  // past the table

  // The event standing there.
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 1, 5, 5)), kEventA);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 1, 10, 10, true)), kEventA);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 1, 6, 6)), -1);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 20, 6, 6)), 0);
}

TEST_F(VariablePlusTest, ThePositionWarningComesOncePerRunInTestPlay) {
  Start();
  SetVersion(230);
  EXPECT_EQ(One(PlaceQuery(kVar + 1, 5, 25, 0)), One(PlaceQuery(kVar + 1, 5, 5, 0)));
  EXPECT_TRUE(boxes.empty());  // not in test play
  G().TestPlayMode = 1;
  Run({PlaceQuery(kVar + 1, 5, 25, 0), PlaceQuery(kVar + 1, 5, -1, 3)});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("【変数操作+】"), std::string::npos);
  EXPECT_EQ(boxes[0].line2, "指定した位置 X 25 Y 0  （マップ限界 X 20  Y 15）");
  Run({PlaceQuery(kVar + 1, 5, 99, 99)});
  EXPECT_EQ(boxes.size(), 1u);
  // With the marker file's flag, never.
  VariablePlusPositionWarned() = false;
  G().PosErrorStopFlag = 1;
  Run({PlaceQuery(kVar + 1, 5, 99, 99)});
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(VariablePlusTest, ProgramStateAndPictures) {
  Start();
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 0, 0)), 0);  // the map
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 14, 0)), kEventA);
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 17, 0)), -1);
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 26, 0)), 2);
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 22, 0)), 256);  // the headless device's figure
  EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 27, 0), 5), 0);
  // The event the main context runs, and its line.
  Run({WorldCmd(103), Plus(kVar + 1, kOther, 0, 18, 0), Plus(kVar + 2, kOther, 0, 19, 0)}, kEventA,
      12);
  EXPECT_EQ(Var(1), 500012);
  EXPECT_EQ(Var(2), 2);
  // The language of the code-page byte.
  std::vector<int8_t>& bytes = G().BasicData.settingBytes;
  for (const auto& [code, language] :
       std::vector<std::pair<int8_t, int32_t>>{{5, 2}, {2, 6}, {105, 2}, {10, 0}, {-1, 0}}) {
    bytes[Game_BasicData::kByteCodePage] = code;
    EXPECT_EQ(One(Plus(kVar + 1, kOther, 0, 24, 0)), language) << int{code};
  }
  // No picture is shown: property 9 reads 0, the others -1.
  EXPECT_EQ(One(Plus(kVar + 1, kPicture, 0, 1, 9), 5), 0);
  EXPECT_EQ(One(Plus(kVar + 1, kPicture, 0, 1, 0), 5), -1);
}

}  // namespace
