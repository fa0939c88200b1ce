// Database CSV (251) and database insert, remove and copy (252) on databases written by our
// writers, with CSV files in the game folder.
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/database.h"
#include "world_fixture.h"

namespace commands_database_rows_test {

namespace {

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}

// Variable-database type 1, "Plants": Name (text), Size (number, starts at 1); 10 rows named
// "data0" .. "data9". Type 2, "Big": 9,950 rows of one number.
constexpr int32_t kPlants = 1;
constexpr int32_t kBig = 2;

constexpr int32_t Db(int32_t selector) {
  return selector << 8;
}
constexpr int32_t Dir(int32_t d) {
  return d << 12;
}
constexpr int32_t kExport = Dir(1);
constexpr int32_t kImport = Dir(0);

Game_EventCommand Csv(int32_t type, int32_t data, int32_t option, int32_t count,
                      std::vector<std::string> strings) {
  return WorldCmd(251, {type, data, 0, option, count}, std::move(strings));
}
Game_EventCommand RowOp(int32_t type, int32_t data, int32_t option, int32_t n,
                        std::vector<std::string> strings = {}) {
  return WorldCmd(252, {type, data, 0, option, n}, std::move(strings));
}

class DatabaseRowsTest : public WorldTest {
 protected:
  DatabaseRowsTest() {
    AddDatabaseType(game.variableDatabase, "Plants", {2000, 1000}, 10, {0, 1});
    game.variableDatabase.types[kPlants].itemNames = {"Name", "Size"};
    for (int32_t r = 0; r < 10; ++r) {
      game.variableDatabase.typeData[kPlants].rows[r].stringCells = {"plant" + std::to_string(r)};
      game.variableDatabase.typeData[kPlants].rows[r].numberCells = {r * 10};
    }
    AddDatabaseType(game.variableDatabase, "Big", {1000}, 9950);
  }
  Game_Database& Vdb() { return G().VariableDatabase; }
  int32_t RowCount(int32_t type) { return Vdb().GetDataCount(type); }
  std::string Name(int32_t row) { return Vdb().GetString(kPlants, row, 0); }
  int32_t Size(int32_t row) { return Vdb().GetNumber(kPlants, row, 1); }
  int32_t RowOfName(const std::string& name) {
    const auto& map = G().DbDataNameMaps[0][kPlants];
    const auto it = map.find(name);
    return it == map.end() ? -100 : it->second;
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(folder() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder() + "/" + name, std::ios::binary) << text;
  }
  static int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }
  // A CSV of `rows` data lines named "fileN" with size N.
  static std::string CsvOf(int rows) {
    std::string text = "\"Name\",\"Size\",\r\n";
    for (int r = 0; r < rows; ++r)
      text += "\"file" + std::to_string(r) + "\"," + std::to_string(r) + ",\r\n";
    return text;
  }
};

TEST_F(DatabaseRowsTest, ExportIsCutToTheRowsThatExist) {
  Start();
  // Rows 3 to 12 of a type with 10 rows: 3 to 9. The name comes from a text code.
  SetVar(1, 7);
  Run({Csv(kPlants, 3, kExport, 10, {"out\\v[1].csv"})});
  const std::string text = FileText("out7.csv");
  EXPECT_EQ(Lines(text), 1 + 7);
  EXPECT_NE(text.find("\"plant3\",30,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"plant9\",90,\r\n"), std::string::npos);
  // Other databases too: the user database's type 0.
  Run({Csv(0, 0, kExport | Db(2), 5, {"user.csv"})});
  EXPECT_EQ(Lines(FileText("user.csv")), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseRowsTest, ImportGrowsTheTypeToTheRowsTheFileBrings) {
  Start();
  WriteFile("in.csv", CsvOf(12));
  // Twelve lines into rows 5 onward, count 20: the type grows to 17.
  Run({Csv(kPlants, 5, kImport, 20, {"in.csv"})});
  EXPECT_EQ(RowCount(kPlants), 17);
  EXPECT_EQ(Name(5), "file0");
  EXPECT_EQ(Name(16), "file11");
  EXPECT_EQ(Size(16), 11);
  EXPECT_EQ(Name(4), "plant4");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseRowsTest, ImportOfThreeRowsKeepsTheRowCount) {
  Start();
  WriteFile("in.csv", CsvOf(12));
  Run({Csv(kPlants, 5, kImport, 3, {"in.csv"})});
  EXPECT_EQ(RowCount(kPlants), 10);
  EXPECT_EQ(Name(7), "file2");
  EXPECT_EQ(Name(8), "plant8");
}

TEST_F(DatabaseRowsTest, ImportOfAMissingFileIsReportedByBothPasses) {
  Start();
  Run({Csv(kPlants, 15, kImport, 5, {"missing.csv"})});
  EXPECT_EQ(RowCount(kPlants), 15);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].line1, "読み込みエラー");
  EXPECT_EQ(boxes[0].line2, "データファイル missing.csv がありません");
}

// Damaged files are read as far as they go, with no box per line: a row missing its second
// column keeps that cell's old value, a quote left open runs on to the next quote, and a
// huge file stops at the 10,000-row limit.
TEST_F(DatabaseRowsTest, DamagedOrHugeFilesImportWithoutAFloodOfBoxes) {
  Start();
  WriteFile("short.csv", "\"Name\",\"Size\",\r\n\"a\",1,\r\n\"b\",\r\n\"c\",3,\r\n");
  WriteFile("open.csv", "\"Name\",\"Size\",\r\n\"x\",7,\r\n\"never closed,8,\r\n\"y\",9,\r\n");
  WriteFile("huge.csv", CsvOf(30000));
  Run({Csv(kPlants, 0, kImport, 3, {"short.csv"})});
  EXPECT_EQ(Name(1), "b");
  EXPECT_EQ(Size(1), 10);  // the cell the file left out
  EXPECT_EQ(Size(2), 3);
  Run({Csv(kPlants, 0, kImport, 5, {"open.csv"})});
  EXPECT_EQ(Size(0), 7);
  // The open text runs on to the next quote, line break and all.
  EXPECT_EQ(Name(1), "never closed,8,\r\n");
  Run({Csv(kPlants, 0, kImport, 30000, {"huge.csv"})});
  EXPECT_EQ(RowCount(kPlants), 10000);
  EXPECT_EQ(Name(9999), "file9999");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseRowsTest, RefusalsTouchNoFileAndNoDatabase) {
  Start();
  WriteFile("in.csv", CsvOf(3));
  const Game_Database before = Vdb();
  Run({
      Csv(kPlants, 0, kImport, 3, {"../in.csv"}), Csv(kPlants, 0, kExport, 3, {"C:out.csv"}),
      Csv(kPlants, -1000, kExport, 3, {"neg.csv"}),     // negative data: reported, ended
      Csv(40, 0, kImport, 3, {"in.csv"}),               // a type that does not exist
      Csv(kPlants, 0, kImport | Db(3), 3, {"in.csv"}),  // no such database
  });
  EXPECT_EQ(Vdb().typeData, before.typeData);
  EXPECT_FALSE(std::filesystem::exists(folder() + "/neg.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder() + "/C:out.csv"));
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].line2, "../in.csv");
  EXPECT_EQ(boxes[1].line2, "C:out.csv");
  EXPECT_EQ(boxes[2].line1, "DB操作：データ番号がマイナスです！ => データ -1000");
  EXPECT_NE(boxes[3].line1.find("40"), std::string::npos);
  EXPECT_EQ(boxes[4].line1, "DB操作：CSV読み書き　データベース指定がおかしいです");
}

TEST_F(DatabaseRowsTest, TypeAndRowByName) {
  Start();
  WriteFile("in.csv", CsvOf(1));
  Run({Csv(0, 0, kImport | 0x30000, 1, {"in.csv", "Plants", "data6", ""}),
       // Fewer than four strings: the numbers of the command.
       Csv(kPlants, 2, kImport | 0x10000, 1, {"in.csv", "Nothing"})});
  EXPECT_EQ(Name(6), "file0");
  EXPECT_EQ(Name(2), "file0");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseRowsTest, InsertMovesRowsAndTheirNames) {
  Start();
  Vdb().SetDataCount(kPlants, 4);
  // Five rows at 2 of a type with 4: rows 2 and 3 move to 7 and 8.
  Run({RowOp(kPlants, 2, 0, 5)});
  EXPECT_EQ(RowCount(kPlants), 9);
  EXPECT_EQ(Name(7), "plant2");
  EXPECT_EQ(Name(8), "plant3");
  EXPECT_EQ(Name(2), "");
  EXPECT_EQ(Size(6), 1);  // the initial value
  EXPECT_EQ(RowOfName("data2"), 7);
  EXPECT_EQ(RowOfName("data3"), 8);
  // At 12 of 9 rows: the type grows to 12 first.
  Run({RowOp(kPlants, 12, 0, 2)});
  EXPECT_EQ(RowCount(kPlants), 14);
}

TEST_F(DatabaseRowsTest, InsertIsCutToTenThousandRows) {
  Start();
  Run({RowOp(kBig, 100, 0, 100)});
  EXPECT_EQ(RowCount(kBig), 10000);
  // 2,000 at 9,000 of a type with 10 rows: cut to 1,000, not refused.
  Run({RowOp(kPlants, 9000, 0, 2000)});
  EXPECT_EQ(RowCount(kPlants), 10000);
  // Sums past int32 (clean under UBSan): an insert beyond the last row adds nothing, a
  // removal of INT_MAX rows ends at the end of the type.
  // Numbers this large reach the command through variables.
  SetVar(1, INT_MAX);
  Run({RowOp(kPlants, V(1), 0, V(1)), RowOp(kPlants, 5, Dir(1), V(1))});
  EXPECT_EQ(RowCount(kPlants), 5);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DatabaseRowsTest, RemoveAcrossTheEnd) {
  Start();
  Run({RowOp(kPlants, 8, Dir(1), 5)});
  EXPECT_EQ(RowCount(kPlants), 8);
  EXPECT_EQ(RowOfName("data8"), -1);
  EXPECT_EQ(RowOfName("data9"), -1);
  EXPECT_EQ(RowOfName("data7"), 7);
  Run({RowOp(kPlants, 2, Dir(1), 3)});
  EXPECT_EQ(RowCount(kPlants), 5);
  EXPECT_EQ(Name(2), "plant5");
  EXPECT_EQ(RowOfName("data5"), 2);
  EXPECT_EQ(RowOfName("data3"), -1);
}

TEST_F(DatabaseRowsTest, CopyGrowsTheTypeOrReports) {
  Start();
  Run({RowOp(kPlants, 20, Dir(2), 3)});
  EXPECT_EQ(RowCount(kPlants), 21);
  EXPECT_EQ(Name(20), "plant3");
  EXPECT_EQ(Size(20), 30);
  const Game_Database before = Vdb();
  Run({RowOp(kPlants, 4, Dir(2), 30), RowOp(kPlants, 4, Dir(2) | Db(1), 3)});
  EXPECT_EQ(Vdb().typeData, before.typeData);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].line1, "「このイベント」のID番号のイベントが見つかりません。");
  EXPECT_EQ(boxes[1].line1, "DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません");
}

}  // namespace

}  // namespace commands_database_rows_test
