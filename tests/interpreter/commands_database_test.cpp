// The database operation (250) on databases written by our writers and loaded by the game:
// writes with every operator, reads of cells, names and counts, addresses by name, resets,
// and the addresses that name no cell.
#include <climits>
#include <string>

#include "data/database.h"
#include "world_fixture.h"

namespace commands_database_test {

namespace {

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}
constexpr int32_t S(int32_t n) {
  return 3000000 + n;
}

// Variable-database type 1, "Garden": Height (number), Water (number), Name (text); three
// rows "Rose", "Tulip", "Fern"; Height starts at 5.
constexpr int32_t kGarden = 1;
constexpr int32_t kHeight = 0, kWater = 1, kName = 2;

// Option word of the command.
constexpr int32_t Form(int32_t f) {
  return f;
}
constexpr int32_t Op(int32_t op) {
  return op << 4;
}
constexpr int32_t Db(int32_t selector) {
  return selector << 8;
}
constexpr int32_t kReadDir = 1 << 12;
constexpr int32_t kTypeName = 0x10000, kDataName = 0x20000, kItemName = 0x40000;

Game_EventCommand DbOp(int32_t type, int32_t data, int32_t item, int32_t option, int32_t variable,
                       std::vector<std::string> strings = {}) {
  return WorldCmd(250, {type, data, item, option, variable}, std::move(strings));
}

class DatabaseTest : public WorldTest {
 protected:
  DatabaseTest() {
    Game_Database& vdb = game.variableDatabase;
    AddDatabaseType(vdb, "Garden", {1000, 1001, 2000}, 3, {5, 0, 0});
    vdb.types[kGarden].itemNames = {"Height", "Water", "Name"};
    vdb.types[kGarden].dataNames = {"Rose", "Tulip", "Fern"};
    // User-database type 1: item 4's name carries number markers.
    AddDatabaseType(game.userDatabase, "Seeds", {1000, 1001, 1002, 1003, 1004}, 2);
    game.userDatabase.types[1].itemNames[4] = "Bed \\d[1] of \\d[10";
    game.userDatabase.typeData[1].rows[1].numberCells = {77, 0, 0, 0, 0};
  }
  Game_Database& Vdb() { return G().VariableDatabase; }
  int32_t Cell(int32_t data, int32_t item) { return Vdb().GetNumber(kGarden, data, item); }
  void SetCell(int32_t data, int32_t item, int32_t value) {
    ASSERT_TRUE(Vdb().SetNumber(kGarden, data, item, value));
  }
  std::string Str(int32_t n) { return G().GameVariables.GetString(S(n)); }
};

TEST_F(DatabaseTest, WriteOperatorsWrapInThirtyTwoBits) {
  struct Case {
    const char* what;
    int32_t op, cell, value, expected;
  };
  const Case cases[] = {
      {"assign", 0, 3, 9, 9},
      {"add", 1, 3, 5, 8},
      {"subtract", 2, 3, 5, -2},
      {"multiply", 3, 3, 5, 15},
      {"divide", 4, 17, 5, 3},
      {"divide by 0 keeps the cell", 4, 17, 0, 17},
      {"remainder", 5, 17, 5, 2},
      {"remainder by 0 is 0", 5, 17, 0, 0},
      {"at least", 6, 3, 2, 3},
      {"at most", 7, 3, 2, 2},
      {"add wraps", 1, 2000000000, 2000000000, -294967296},
      {"multiply wraps", 3, 65536, 65536, 0},
      {"INT_MIN / -1", 4, INT_MIN, -1, INT_MIN},
      {"INT_MIN modulo -1", 5, INT_MIN, -1, 0},
      {"operator 8 stores nothing", 8, 3, 5, 3},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCell(1, kHeight, c.cell);
    SetVar(1, c.value);
    Run({DbOp(kGarden, 1, kHeight, Form(0) | Op(c.op), V(1))});
    EXPECT_EQ(Cell(1, kHeight), c.expected);
  }
  // The source through a variable's value (form 1), and a write whatever the read bits say.
  SetVar(2, V(1));
  SetVar(1, 40);
  Run({DbOp(kGarden, 2, kWater, Form(1) | Db(2), V(2))});
  EXPECT_EQ(Cell(2, kWater), 40);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseTest, TextCellsAssignAppendAndRefuseNumbers) {
  Start();
  G().GameVariables.SetString(S(1), nullptr, "Red");
  Run({DbOp(kGarden, 0, kName, Form(0), S(1)),
       DbOp(kGarden, 0, kName, Form(2) | Op(1), 0, {"-\\v[3]"})});
  SetVar(3, 12);
  Run({DbOp(kGarden, 0, kName, Form(2) | Op(1), 0, {" \\v[3]"})});
  EXPECT_EQ(Vdb().GetString(kGarden, 0, kName), "Red-0 12");
  // A number into a text cell and a text into a number cell are refused.
  Run({DbOp(kGarden, 0, kName, Form(0), V(1)), DbOp(kGarden, 0, kHeight, Form(0), S(1)),
       DbOp(kGarden, 0, kHeight, Form(2), 0, {"x"})});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].line1, std::to_string(V(1)));
  EXPECT_EQ(boxes[0].line2, "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました");
  EXPECT_EQ(boxes[1].line1, "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました");
  EXPECT_EQ(boxes[2].line1, "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました");
  EXPECT_EQ(Vdb().GetString(kGarden, 0, kName), "Red-0 12");
  EXPECT_EQ(Cell(0, kHeight), 5);
}

TEST_F(DatabaseTest, ReadsOfCellsNamesAndCounts) {
  Start();
  Game_Globals& g = G();
  SetCell(2, kWater, 31);
  g.VariableDatabase.SetString(kGarden, 1, kName, "Tulip bed");
  SetVar(1, 10);
  const int32_t read = kReadDir;
  Run({
      DbOp(kGarden, 2, kWater, read | Op(1), V(1)),  // 10 + 31
      DbOp(kGarden, 1, kName, read, S(1)),           // a text cell
      DbOp(kGarden, -3, -3, read, S(2)),             // the type name
      DbOp(kGarden, 2, -3, read, S(3)),              // the data name
      DbOp(kGarden, -3, kWater, read, S(4)),         // the item name
      DbOp(1, -3, 4, read | Db(2), S(5)),            // "\d[1]" read with item 4
      DbOp(1, 1, 0, read | Db(2), V(6)),             // the user database's cell
      DbOp(kGarden, -1, 0, read, V(7)),              // rows
      DbOp(kGarden, 0, -1, read, V(8)),              // items
      DbOp(kGarden, -1, -1, read, V(9)),             // both: the item count wins
      DbOp(2, -1, 0, read | Db(1), V(10)),           // system type 2: 10 rows less
      DbOp(kGarden, 0, 0, read | Db(3), V(11)),      // selector 3: nothing
  });
  EXPECT_EQ(Var(1), 41);
  EXPECT_EQ(Str(1), "Tulip bed");
  EXPECT_EQ(Str(2), "Garden");
  EXPECT_EQ(Str(3), "Fern");
  EXPECT_EQ(Str(4), "Water");
  EXPECT_EQ(Str(5), "Bed 5 of [10");
  EXPECT_EQ(Var(6), 77);
  EXPECT_EQ(Var(7), 3);
  EXPECT_EQ(Var(8), 3);
  EXPECT_EQ(Var(9), 3);
  EXPECT_EQ(Var(10), g.SystemDatabase.GetDataCount(2) - 10);
  EXPECT_EQ(Var(11), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseTest, CountOfAMissingTypeIsReportedForBothCounts) {
  Start();
  Run({DbOp(40, -1, 0, kReadDir, V(1)), DbOp(40, 0, -1, kReadDir | Db(2), V(2))});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].line1,
            "可変DB タイプ40DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ");
  EXPECT_EQ(boxes[1].line1,
            "ユーザDB タイプ40DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ");
}

TEST_F(DatabaseTest, AddressesByNameAndTheirNotFoundTexts) {
  Start();
  const std::vector<std::string> names = {"", "Garden", "Fern", "Water"};
  SetVar(1, 9);
  // Write, then read back as numbers found by name.
  Run({DbOp(0, 0, 0, kTypeName | kDataName | kItemName, V(1), names),
       DbOp(0, -3, -3, kReadDir | kTypeName | kDataName | kItemName, V(2), names),
       DbOp(0, 0, -3, kReadDir | kTypeName | kDataName, V(3), names),
       // Only three strings: the address is taken by number.
       DbOp(kGarden, 0, kHeight, kReadDir | kTypeName, V(4), {"", "Nothing", "x"})});
  EXPECT_EQ(Cell(2, kWater), 9);
  EXPECT_EQ(Var(2), kGarden);
  EXPECT_EQ(Var(3), 2);
  EXPECT_EQ(Var(4), 5);
  Run({DbOp(0, 0, 0, kTypeName, V(1), {"", "Orchard", "", ""}),
       DbOp(kGarden, 0, 0, kDataName, V(1), {"", "", "Oak", ""}),
       DbOp(kGarden, 1, 0, kItemName, V(1), {"", "", "", "Colour"})});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].line1, "【DB操作】 以下のタイプ名は存在しません");
  EXPECT_EQ(boxes[0].line2, "Orchard");
  EXPECT_EQ(boxes[1].line1, "【DB操作】 タイプ1  には以下のデータ名は存在しません");
  EXPECT_EQ(boxes[1].line2, "Oak");
  EXPECT_EQ(boxes[2].line1, "【DB操作】 タイプ1 データ1 には以下の項目名は存在しません");
  EXPECT_EQ(boxes[2].line2, "Colour");
}

TEST_F(DatabaseTest, AddressesBeyondTheIdSchemeChangeNoOtherCell) {
  Start();
  // Data 10,000 of type 0 would be row 0 of type 1; item 150 of row 0 item 50 of row 1.
  const Game_Database before = Vdb();
  SetVar(1, 123);
  Run({DbOp(0, 10000, 0, 0, V(1)), DbOp(kGarden, 0, 150, 0, V(1)), DbOp(100, 0, 0, 0, V(1)),
       DbOp(-1, -2 + 1, -4, 0, V(1))});
  EXPECT_EQ(Vdb().typeData, before.typeData);
  // One report each for the three beyond the scheme; three for the negative parts.
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_NE(boxes[0].line1.find("10000"), std::string::npos);
  EXPECT_EQ(boxes[1].line1, "エラー：存在しない内容番号を読みに行っています");
  EXPECT_NE(boxes[2].line1.find("100"), std::string::npos);
  EXPECT_EQ(boxes[3].line1, "DB操作：タイプ番号がマイナスです！");
  EXPECT_EQ(boxes[3].line2, "-1");
  EXPECT_EQ(boxes[4].line1, "DB操作：データ番号がマイナスです！ => データ -1");
  EXPECT_EQ(boxes[5].line1, "DB操作：内容番号がマイナスです！");
}

TEST_F(DatabaseTest, ResetOfARowAndOfTheWholeType) {
  Start();
  SetCell(0, kHeight, 40);
  SetCell(1, kHeight, 41);
  Vdb().SetDataCount(kGarden, 6);
  // Item -2: the one row back to its initial values.
  Run({DbOp(kGarden, 1, -2, 0, 0)});
  EXPECT_EQ(Cell(1, kHeight), 5);
  EXPECT_EQ(Cell(0, kHeight), 40);
  EXPECT_EQ(Vdb().GetDataCount(kGarden), 6);
  // Data -2: the rows at load, each reset.
  Run({DbOp(kGarden, -2, 0, 0, 0)});
  EXPECT_EQ(Vdb().GetDataCount(kGarden), 3);
  EXPECT_EQ(Cell(0, kHeight), 5);
  // A type beyond the loaded ones does nothing.
  Run({DbOp(30, -2, 0, 0, 0)});
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

}  // namespace commands_database_test
