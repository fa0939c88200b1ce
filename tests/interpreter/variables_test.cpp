// The variable store over every range of variable IDs: reads, writes, growth and the exact
// texts of its error boxes.
#include <unistd.h>

#include <filesystem>
#include <random>

#include "interpreter/event_location.h"
#include "interpreter/variables.h"
#include "interpreter_fixture.h"
#include "writers/database_writer.h"

namespace {

// The three databases are written by our database writer into a temporary game folder and
// loaded from there.
class VariablesTest : public InterpreterFixture {
 protected:
  VariablesTest() {
    folder_ = std::filesystem::temp_directory_path() /
              ("interp1_vars_" + std::to_string(::getpid()) + "_" + std::to_string(serial_++));
    G().DataPath = folder_.string() + "/";
    Game_Database sys, user, variable;
    for (int t = 0; t < 24; ++t) {
      AddDatabaseType(sys, "sys" + std::to_string(t), {1000, 1001, 2000},
                      t == 14 ? 100 : (t == 15 ? 5 : 3), {10, 11});
    }
    AddDatabaseType(user, "user", {1000, 1001, 2000, 2001}, 3, {10, 11});
    AddDatabaseType(variable, "var", {1000, 1001, 2000, 2001}, 10, {10, 11});
    Load(G().SystemDatabase, "SysDataBase", sys, kDbKindSystem);
    Load(G().UserDatabase, "DataBase", user, kDbKindUser);
    Load(G().VariableDatabase, "CDataBase", variable, kDbKindVariable);
    vars().Reset(20, G().SystemDatabase);
  }
  ~VariablesTest() override { std::filesystem::remove_all(folder_); }

  void Load(Game_Database& target, const std::string& name, const Game_Database& source,
            int32_t kind) {
    ASSERT_TRUE(WriteDatabaseFiles(G().DataPath, "BasicData/" + name, source));
    ASSERT_EQ(target.Load("BasicData/" + name), 1);
    target.dbKind = kind;
  }
  Game_Variables& vars() { return G().GameVariables; }
  std::string Location() { return FormatEventLocation(); }

 private:
  std::filesystem::path folder_;
  static inline int serial_ = 0;
};

struct NumberCase {
  int32_t id;
  int32_t written;   // value written first (0: no write)
  int32_t expected;  // read afterwards
  int boxes;         // error boxes of the write and the read together
};

TEST_F(VariablesTest, NumberRangesAtTheirBounds) {
  const NumberCase cases[] = {
      {-5, 7, -5, 0},  // literals read themselves, writes do nothing
      {999999, 7, 999999, 0},
      {1000000, 7, 7, 0},  // map self: event 0 variable 0
      {1000123, 8, 8, 0},  // event 12 variable 3
      {1499999, 9, 9, 0},  // event 9,999 variable 9 (higher IDs alias)
      {1599999, 5, 0, 1},  // former common self: read refused, write ignored
      {1600000, 5, 0, 0},  // unrewritten relative form addresses nothing
      {1999999, 5, 0, 0},
      {2000000, 5, 5, 0},  // normal variable 0
      {2000099, 6, 6, 0},  // the last of 100
      {2000100, 6, 0, 1},  // one past: the size box, nothing stored
      {2100004, 3, 3, 0},  // spare set 1, last of 5
      {2100005, 3, 0, 1},
      {2999999, 3, 0, 1},  // spare set 9 is empty (type 23 has 3 rows)
      {4000000, 3, 0, 0},
      {7999999, 3, 0, 0},
      {9200000, 3, 0, 0},
      {9899999, 3, 0, 0},
      {10000000, 3, 0, 0},
      {14999999, 3, 0, 0},
      {15000000, 4, 4, 0},  // common event 0 slot 0
      {15000004, 4, 4, 0},
      {15000005, 4, 0, 1},  // text slot: the write is refused with a box
      {15000009, 4, 0, 1},
      {15000010, 4, 4, 0},
      {15001999, 4, 4, 0},  // common event 19 slot 99:
                            // the last one
      {15002000, 4, 0, 0},  // common event 20 does not exist: nothing, no box
      {15999999, 4, 0, 0},
      {16000000, 4, 0, 0},
      {999999999, 4, 0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.id);
    boxes.clear();
    ScopedGlobals fresh;
    G().UiLanguage = 0;
    vars().Reset(20, std::vector<int32_t>{100, 5, 3, 3, 3, 3, 3, 3, 3, 0});
    vars().SetNumber(c.id, c.written);
    EXPECT_EQ(vars().GetNumber(c.id), c.expected);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes);
  }
}

TEST_F(VariablesTest, ErrorBoxTexts) {
  vars().GetNumber(1500000);
  vars().GetString(1599999);
  vars().SetString(1500000, nullptr, "x");
  vars().GetNumber(3000000);
  vars().SetNumber(15000307, 1);
  vars().SetString(15000310, nullptr, "x");
  vars().SetNumber(2000100, 1);
  vars().SetNumber(2100005, 1);
  vars().SetNumber(1250000000, 5);
  vars().SetNumber(1400000000, 6);
  vars().SetString(2000001, nullptr, "a%sb");
  std::string loc = Location();
  const ErrorBoxRecord expected[] = {
      {"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません", loc, ""},
      {"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません", loc, ""},
      {"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません", loc, ""},
      {"「変数」呼び出し時の呼び出しIDが不適切です => ID 3000000", loc, ""},
      {"整数をコモンセルフの文字列域に代入しようとしました", loc, "15000307"},
      {"文字列をコモンセルフの整数域に代入しようとしました", loc, "格納先 15000310"},
      {loc,
       "エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを101個に増やしてくださ"
       "い",
       "2000100"},
      {loc,
       "エラー：以下の変数の保存領域が確保されていません、予備変数1のサイズを6個に増やしてください",
       "2100005"},
      {"格納先 1250000000 代入値 5  変数処理:エラー、代入できません", loc, ""},
      {"格納先 1400000000 代入値 6  変数処理:エラー、代入できません", loc, ""},
      {"格納先 2000001 代入値「a%sb」  "
       "文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
       loc, ""},
  };
  ASSERT_EQ(boxes.size(), std::size(expected));
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes[i].line1, expected[i].line1);
    EXPECT_EQ(boxes[i].line2, expected[i].line2);
    EXPECT_EQ(boxes[i].line3, expected[i].line3);
  }
  EXPECT_EQ(vars().GetNumber(3000000), -1);
}

TEST_F(VariablesTest, MapSelfVariablesAreKeptPerMap) {
  vars().SetNumber(1000123, 42);
  ASSERT_EQ(vars().mapSelfVariables.size(), 5u);
  EXPECT_EQ(vars().mapSelfVariables[4].size(), 13u);
  EXPECT_EQ(vars().mapSelfVariables[4][12].size(), 4u);
  EXPECT_TRUE(vars().mapSelfVariables[3].empty());
  EXPECT_EQ(vars().GetNumber(1000123), 42);
  map.mapId = 7;
  EXPECT_EQ(vars().GetNumber(1000123), 0);
  vars().SetNumber(1000123, 9);
  map.mapId = 4;
  EXPECT_EQ(vars().GetNumber(1000123), 42);
  // A named map overrides the current one, for this access only.
  EXPECT_EQ(vars().GetNumber(1000123, nullptr, 7), 9);
  EXPECT_EQ(vars().GetNumber(1000123), 42);
  // Without a map and without a named map: reads 0, writes are ignored.
  map.mapId = -1;
  vars().SetNumber(1000001, 5);
  EXPECT_EQ(vars().GetNumber(1000001), 0);
  EXPECT_EQ(vars().mapSelfVariables.size(), 8u);
}

TEST_F(VariablesTest, StringRanges) {
  vars().SetString(3000001, nullptr, "one");
  EXPECT_EQ(vars().stringVariables.size(), 2u);
  vars().SetString(3000005, nullptr, "five");
  EXPECT_EQ(vars().stringVariables.size(), 6u);
  EXPECT_EQ(vars().GetString(3000005), "five");
  EXPECT_EQ(vars().GetString(3000002), "");
  EXPECT_EQ(vars().GetString(3001000), "");
  EXPECT_EQ(vars().GetString(3999999), "");

  vars().SetString(15000307, nullptr, "seven");
  EXPECT_EQ(vars().GetString(15000307), "seven");
  EXPECT_EQ(vars().GetNumber(15000307), 0);
  EXPECT_EQ(vars().GetString(15000310), "<<ERROR>>");
  // A common event past the list grows the text lists only.
  vars().SetString(15004005, nullptr, "far");
  EXPECT_EQ(vars().commonSelfStrings.size(), 41u);
  EXPECT_EQ(vars().commonSelfNumbers.size(), 20u);
  EXPECT_EQ(vars().GetString(15004005), "far");
  EXPECT_EQ(vars().GetString(15003009), "");

  for (int32_t id : {-1, 0, 999999, 1000000, 2000000, 4000000, 8000000, 9000000, 9100000, 9190009,
                     16000000, 1250000000, 1400000000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(vars().GetString(id), "<<ERROR>>");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VariablesTest, CommonSelfListsShortenedBySaveAreChecked) {
  vars().commonSelfNumbers[3].resize(10);
  vars().SetNumber(15000350, 8);
  EXPECT_EQ(vars().GetNumber(15000350), 0);
  EXPECT_EQ(vars().SlotAddress(15000350, 3).kind, Game_VariableSlot::Kind::None);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VariablesTest, RandomRangeFollowsTheGenerator) {
  // The game's generator is the minimal standard one with values above 2,000,000,000
  // skipped; the range takes it modulo (ID - 8,000,000 + 1).
  std::minstd_rand0 reference(12345);
  for (int i = 0; i < 200; ++i) {
    uint32_t next;
    do next = static_cast<uint32_t>(reference());
    while (next > 2000000000u);
    randomValue = next;
    EXPECT_EQ(vars().GetNumber(8000009), static_cast<int32_t>(next % 10));
    EXPECT_EQ(vars().GetNumber(8999999), static_cast<int32_t>(next % 1000000));
    EXPECT_EQ(vars().GetNumber(8000000), 0);
  }
}

TEST_F(VariablesTest, TheDefaultGeneratorStaysInRange) {
  ResetInterpreterServices();
  for (int i = 0; i < 1000; ++i) {
    int32_t v = vars().GetNumber(8000009);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 9);
  }
}

TEST_F(VariablesTest, IsNumberSlot) {
  for (int32_t id : {1600005, 1600009, 3000000, 3999999, 15000307, 15000005, 9100009, 9189999,
                     9199999, 9900000, 9999999}) {
    EXPECT_FALSE(vars().IsNumberSlot(id)) << id;
  }
  for (int32_t id : {-5, 0, 1600004, 1600010, 1600105, 15000310, 9100008, 9000000, 2000000, 4000000,
                     1250000000, 1400000000}) {
    EXPECT_TRUE(vars().IsNumberSlot(id)) << id;
  }
  // Every literal is a number (the common-event compilation takes them so without asking).
  for (int32_t id : {INT32_MIN, -1, 999999}) EXPECT_TRUE(vars().IsNumberSlot(id)) << id;
  // Database cells by item kind; the data index is not checked.
  EXPECT_TRUE(vars().IsNumberSlot(1000000001));
  EXPECT_FALSE(vars().IsNumberSlot(1000000002));
  EXPECT_TRUE(vars().IsNumberSlot(1000999901));   // row 9,999 does not exist
  EXPECT_FALSE(vars().IsNumberSlot(1000000004));  // no item 4
  EXPECT_FALSE(vars().IsNumberSlot(1001000000));  // no type 1
  EXPECT_TRUE(vars().IsNumberSlot(1314000000));
}

TEST_F(VariablesTest, SetsSizedBySystemDatabase) {
  EXPECT_EQ(vars().variableSets.size(), 10u);
  EXPECT_EQ(vars().variableSets[0].size(), 100u);
  EXPECT_EQ(vars().variableSets[1].size(), 5u);
  EXPECT_EQ(vars().commonSelfNumbers.size(), 20u);
  EXPECT_EQ(vars().commonSelfStrings[19].size(), 5u);
  G().CommonEvents.resize(7);
  vars().ResetFromGame();
  EXPECT_EQ(vars().commonSelfNumbers.size(), 7u);
  EXPECT_EQ(vars().variableSets[0].size(), 100u);

  // Fifteen types are not enough: every set stays empty.
  G().SystemDatabase.typeData.resize(15);
  G().SystemDatabase.types.resize(15);
  vars().Reset(2, G().SystemDatabase);
  for (const auto& set : vars().variableSets) EXPECT_TRUE(set.empty());
  vars().SetNumber(2000000, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line2.find("通常変数のサイズを1個に"), std::string::npos);

  // Sixteen types: the sets of the missing types 16..23 stay empty.
  AddDatabaseType(G().SystemDatabase, "sixteenth", {1000}, 7);
  vars().Reset(2, G().SystemDatabase);
  EXPECT_EQ(vars().variableSets[0].size(), 100u);
  EXPECT_EQ(vars().variableSets[1].size(), 7u);
  EXPECT_TRUE(vars().variableSets[2].empty());
}

TEST_F(VariablesTest, DatabaseCells) {
  // User database: type 0, row 2, item 0 (number) and item 2 (text).
  vars().SetNumber(1000000200, 77);
  EXPECT_EQ(vars().GetNumber(1000000200), 77);
  vars().SetString(1000000202, nullptr, "cell");
  EXPECT_EQ(vars().GetString(1000000202), "cell");
  // Writes grow the type to the row they name, in every database and version.
  dataVersion = 250;
  vars().SetNumber(1000002001, 5);
  EXPECT_EQ(G().UserDatabase.GetDataCount(0), 21);
  EXPECT_EQ(vars().GetNumber(1000002001), 5);
  EXPECT_EQ(vars().GetNumber(1000002000), 10);  // a new row takes the initial value
  vars().SetNumber(1314000500, 6);
  EXPECT_EQ(G().SystemDatabase.GetDataCount(14), 100);
  vars().SetNumber(1314999900, 6);  // row 9,999
  EXPECT_EQ(G().SystemDatabase.GetDataCount(14), 10000);
  EXPECT_TRUE(boxes.empty());

  // Refusals name the database.
  vars().SetNumber(1000000202, 1);
  vars().SetString(1100000200, nullptr, "x");
  vars().SetNumber(1300000002, 1);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].line1,
            "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました");
  EXPECT_EQ(boxes[0].line3, "格納先 1000000202");
  EXPECT_EQ(boxes[1].line1, "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました");
  EXPECT_EQ(boxes[1].line3, "格納先 1100000200");
  EXPECT_EQ(boxes[2].line1,
            "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました");
}

TEST_F(VariablesTest, DatabaseReportsNameTheRunningCommand) {
  ConnectInterpreterToDatabases();
  G().CurrentEventId = 6;
  G().CurrentLine = 2;
  vars().GetNumber(1005000000);  // user database type 5 does not exist
  SetDatabaseLocationSource(nullptr);
  ASSERT_EQ(dbReports.size(), 1u);
  EXPECT_EQ(dbReports[0].line2, "処理地点:【マップEv 6 行 2 】");
}

TEST_F(VariablesTest, VariableDatabaseReadGrowthDependsOnVersion) {
  dataVersion = 319;
  EXPECT_EQ(vars().GetNumber(1100002001), 11);  // quiet: the initial value
  EXPECT_EQ(G().VariableDatabase.GetDataCount(0), 10);
  dataVersion = 318;
  EXPECT_EQ(vars().GetNumber(1100002001), 11);
  EXPECT_EQ(G().VariableDatabase.GetDataCount(0), 21);
  EXPECT_EQ(vars().GetString(1100003002), "");
  EXPECT_EQ(G().VariableDatabase.GetDataCount(0), 31);
  // A database handed in is read as it stands.
  Game_Database snapshot = G().VariableDatabase;
  EXPECT_EQ(vars().GetNumber(1100005000, &snapshot), 10);
  EXPECT_EQ(snapshot.GetDataCount(0), 31);
  vars().SetNumber(1100005000, 3, &snapshot);
  EXPECT_EQ(snapshot.GetDataCount(0), 51);
  EXPECT_EQ(G().VariableDatabase.GetDataCount(0), 31);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VariablesTest, SlotsResolveAtUseAndNeverDangle) {
  Game_VariableSlot normal = vars().SlotAddress(2000005, 0);
  Game_VariableSlot common = vars().SlotAddress(1600003, 2);
  Game_VariableSlot absolute = vars().SlotAddress(15000203, 0);
  Game_VariableSlot cell = vars().SlotAddress(1100000100, 0);
  EXPECT_EQ(common, absolute);
  ASSERT_NE(vars().ResolveSlot(normal), nullptr);
  *vars().ResolveSlot(normal) = 5;
  *vars().ResolveSlot(common) = 6;
  *vars().ResolveSlot(cell) = 7;
  EXPECT_EQ(vars().GetNumber(2000005), 5);
  EXPECT_EQ(vars().GetNumber(15000203), 6);
  EXPECT_EQ(vars().GetNumber(1100000100), 7);

  for (int32_t id : {1600005, 15000009, 1000001, 9000001, 9100000, 5, 2000100, 1100000102}) {
    EXPECT_EQ(vars().SlotAddress(id, 0).kind, Game_VariableSlot::Kind::None) << id;
  }
  EXPECT_EQ(vars().SlotAddress(2000005, -1).kind, Game_VariableSlot::Kind::Set);
  EXPECT_EQ(vars().SlotAddress(15000203, -1).kind, Game_VariableSlot::Kind::None);

  // The store is replaced by a smaller one and the database shrinks: the slots resolve to
  // nothing instead of freed memory.
  vars() = Game_Variables();
  vars().Reset(1, std::vector<int32_t>{3});
  G().VariableDatabase.SetDataCount(0, 1);
  EXPECT_EQ(vars().ResolveSlot(normal), nullptr);
  EXPECT_EQ(vars().ResolveSlot(common), nullptr);
  EXPECT_EQ(vars().ResolveSlot(cell), nullptr);
}

}  // namespace

namespace {

class InfoTest : public InterpreterFixture {
 protected:
  InfoTest() {
    FakeCharacter& e = map.events[12];
    e.halfX = 11;
    e.halfY = -3;
    e.height = 40;
    e.shadow = 3;
    e.direction = 4;
    e.offsetX = 5;
    e.offsetY = 6;
    e.graphic = "a.png";
    map.party[0].graphic = "hero.png";
    map.party[2].graphic = "f2.png";
  }
  Game_Variables vars;
};

TEST_F(InfoTest, ReadsOfMapEventsAndParty) {
  const std::pair<int32_t, int32_t> cases[] = {
      {9100120, 5},  {9100121, -1},  // tiles: half tiles div 2, toward zero
      {9100122, 11}, {9100123, -3}, {9100124, 40}, {9100125, 3}, {9100126, 4}, {9100127, 5},
      {9100128, 6},  {9100129, 0},  {9100500, 0},  {9179999, 0},  // events not on the map
      {9180000, 0},  {9180020, 0},                                // the player and follower 2
      {9180030, -1}, {9180039, -1},                               // member 3 with two followers
      {9189999, -1}, {9190000, 0},  // relative form, not rewritten: nothing
  };
  for (auto [id, expected] : cases) EXPECT_EQ(vars.GetNumber(id), expected) << id;
  EXPECT_EQ(vars.GetString(9100129), "a.png");
  EXPECT_EQ(vars.GetString(9180009), "hero.png");
  EXPECT_EQ(vars.GetString(9180029), "f2.png");
  EXPECT_EQ(vars.GetString(9180039), "<<ERROR>>");
  EXPECT_EQ(vars.GetString(9100509), "<<ERROR>>");
  EXPECT_EQ(vars.GetString(9100128), "<<ERROR>>");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InfoTest, WritesOfPositionsOffsetsAndGraphic) {
  vars.SetNumber(9180000, 5);
  EXPECT_EQ(map.party[0].halfX, 10);
  vars.SetNumber(9180002, 5);
  EXPECT_EQ(map.party[0].halfX, 5);
  vars.SetNumber(9100121, 7);
  EXPECT_EQ(map.events[12].halfY, 14);
  vars.SetNumber(9100120, 0x7fffffff);  // wraps instead of overflowing
  vars.SetNumber(9100124, 16);
  EXPECT_EQ(map.events[12].height, 16);
  vars.SetNumber(9100127, 9);
  vars.SetNumber(9100128, 2);
  EXPECT_EQ(map.events[12].offsetX, 9);
  EXPECT_EQ(map.events[12].offsetY, 2);
  vars.SetString(9100129, nullptr, "b.png");
  EXPECT_EQ(map.events[12].graphic, "b.png");
  vars.SetString(9100128, nullptr, "ignored");  // other fields take no text, no box
  EXPECT_TRUE(boxes.empty());
  // Absent characters: nothing happens.
  vars.SetNumber(9180030, 5);
  vars.SetString(9180039, nullptr, "x.png");
  vars.SetNumber(9100500, 5);
  EXPECT_EQ(map.party[3].halfX, 0);
  EXPECT_EQ(map.party[3].graphic, "");
}

TEST_F(InfoTest, ShadowAndDirectionWrites) {
  vars.SetNumber(9100125, 0x1FF);
  EXPECT_EQ(map.events[12].shadow, 0xFF);
  EXPECT_EQ(map.refreshes, 1);
  vars.SetNumber(9180015, 300);
  EXPECT_EQ(map.party[1].shadow, 300 & 0xFF);
  ASSERT_EQ(map.storedShadows.size(), 1u);
  EXPECT_EQ(map.storedShadows[0], (std::array<int32_t, 2>{1, 300}));
  EXPECT_EQ(map.refreshes, 1);  // the party is not refreshed

  struct Case {
    bool party, diagonal;
    int32_t value, expected;
  };
  const Case cases[] = {
      {false, false, 7, 2}, {false, false, 8, 8}, {false, true, 7, 7}, {false, true, 5, 2},
      {false, false, 0, 2}, {false, true, 12, 9},  // clamped to 1..9 first
      {true, false, 1, 2},  {true, false, 3, 2},  {true, false, 7, 8}, {true, false, 9, 8},
      {true, true, 9, 9},   {true, true, 5, 2},   {true, false, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.party << c.diagonal << " " << c.value);
    FakeCharacter& who = c.party ? map.party[0] : map.events[12];
    who.diagonal = c.diagonal;
    vars.SetNumber(c.party ? 9180006 : 9100126, c.value);
    EXPECT_EQ(who.direction, c.expected);
  }
}

}  // namespace
