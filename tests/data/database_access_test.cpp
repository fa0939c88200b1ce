// Database access: the seven read cases with their reports and fallbacks, writes, data
// names, name maps and the row operations.
#include <gtest/gtest.h>

#include "database_fixture.h"
#include "writers/database_writer.h"

namespace {

// Each of the three databases gets type 0 with three rows. Kind 1000+n names the n-th number cell
// of a row and 2000+n the n-th string cell. So the items are number, string, number, string,
// number, and the number items start at 11, 22 and 33.
class DatabaseAccess : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Items: number, string, number, string, number; three rows.
    for (Game_Database* db : {&G().UserDatabase, &G().VariableDatabase, &G().SystemDatabase})
      AddDatabaseType(*db, "T", {1000, 2000, 1001, 2001, 1002}, 3, {11, 0, 22, 0, 33});
    // The kind picks the label in report lines, such as 【ユーザDB】.
    G().UserDatabase.dbKind = kDbKindUser;
    G().VariableDatabase.dbKind = kDbKindVariable;
    G().SystemDatabase.dbKind = kDbKindSystem;
    // Row 1 item 1 holds "one", which the read cases and data-name modes below read back.
    G().UserDatabase.SetString(0, 1, 1, "one");
  }
};

TEST_F(DatabaseAccess, ReadCasesGiveTheirReportsAndFallbacks) {
  // It is default-constructed, so it has no types, which gives the missing-variable-database
  // report.
  Game_Database emptyVariable;  // a variable database that a save left without types
  Game_Database& user = G().UserDatabase;
  Game_Database& var = G().VariableDatabase;
  const std::string tip1 = "【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！";
  const std::string tip2 =
      "※Tips:"
      "「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません";
  struct Case {
    const char* what;
    Game_Database* db;
    int32_t type, data, item;
    int32_t number;
    std::string text;
    std::vector<std::string> lines;  // empty: no report
  };
  // With the row missing, a number read of item 2 still gives its initial 22. The variable
  // database reports no missing row. Reading a cell as the other kind gives 0 or "<<ERROR>>"
  // without a report.
  const Case cases[] = {
      {"1 no variable db", &emptyVariable, 0, 0, 0, 0, "<<ERROR>>", {tip1, tip2, "LOCATION"}},
      {"2 type",
       &user,
       5,
       0,
       0,
       0,
       "<<ERROR>>",
       {"【ユーザDB】エラー：存在しないタイプ番号 5 を読みに行っています", "LOCATION", ""}},
      {"2 negative type",
       &user,
       -1,
       0,
       0,
       0,
       "<<ERROR>>",
       {"【ユーザDB】エラー：存在しないタイプ番号 -1 を読みに行っています", "LOCATION", ""}},
      {"3a row",
       &user,
       0,
       5,
       2,
       22,
       "<<ERROR>>",
       {"【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 5 を読みに行っています", "LOCATION",
        ""}},
      {"3b row of string item", &var, 0, 5, 1, 0, "", {}},
      {"3b row of number item", &var, 0, 5, 2, 22, "<<ERROR>>", {}},
      {"3b row and item missing", &var, 0, -1, 9, 0, "<<ERROR>>", {}},
      {"4 item",
       &user,
       0,
       0,
       7,
       0,
       "<<ERROR>>",
       {"エラー：存在しない内容番号を読みに行っています",
        "【ユーザDB】タイプ 0 データ番号0 項目7(Max5種)", "LOCATION"}},
      {"5/6 kinds", &user, 0, 1, 1, 0, "one", {}},
      {"7 number cell", &user, 0, 1, 2, 22, "<<ERROR>>", {}},
  };
  // Each case runs through both reads, and the same report and flag must follow from either.
  for (const Case& k : cases) {
    for (bool number : {true, false}) {
      // These are cleared before each read so that each check sees only its own report and flag.
      reports.clear();
      G().DbReadMissFlag = 0;
      if (number) {
        EXPECT_EQ(k.db->GetNumber(k.type, k.data, k.item), k.number) << k.what;
      } else {
        EXPECT_EQ(k.db->GetString(k.type, k.data, k.item), k.text) << k.what;
      }
      if (k.lines.empty()) {
        EXPECT_TRUE(reports.empty()) << k.what;
        EXPECT_EQ(G().DbReadMissFlag, 0) << k.what;
        continue;
      }
      ASSERT_EQ(reports.size(), 1u) << k.what;
      EXPECT_EQ(reports[0].lines, k.lines) << k.what;
      EXPECT_TRUE(reports[0].flushSaves);
      EXPECT_EQ(G().DbReadMissFlag, 1) << k.what;
    }
  }
}

TEST_F(DatabaseAccess, LabelsFollowTheKind) {
  Game_Database& db = G().SystemDatabase;
  // Type 9 does not exist, so both reads report. A kind other than the known ones labels the line
  // 【Error DB】. rfind from 0 tests for a prefix.
  db.GetNumber(9, 0, 0);
  db.dbKind = 7;
  db.GetNumber(9, 0, 0);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].lines[0].rfind("【システムDB】", 0), 0u);
  EXPECT_EQ(reports[1].lines[0].rfind("【Error DB】", 0), 0u);
}

TEST_F(DatabaseAccess, ReportsFollowTheInterfaceLanguage) {
  G().UiLanguage = 1;
  G().UserDatabase.GetNumber(0, 0, 7);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].lines, (std::vector<std::string>{
                                  "ERROR: An item number that does not exist is being read",
                                  "[User DB] Type 0 Data number0 Item7(Max5 items)", "LOCATION"}));
}

TEST_F(DatabaseAccess, WritesStoreOnlyIntoMatchingCells) {
  Game_Database& db = G().UserDatabase;
  // Item 4 has kind 1002, a number cell, and item 3 has kind 2001, a string cell. A set on the
  // wrong kind, or on a missing row, type or item, returns false and does not report.
  EXPECT_TRUE(db.SetNumber(0, 2, 4, -5));
  EXPECT_EQ(db.GetNumber(0, 2, 4), -5);
  EXPECT_TRUE(db.SetString(0, 2, 3, "x"));
  std::string copy;
  EXPECT_EQ(db.GetString(0, 2, 3, &copy), "x");
  EXPECT_EQ(copy, "x");
  EXPECT_FALSE(db.SetNumber(0, 2, 1, 1));  // string item
  EXPECT_FALSE(db.SetString(0, 2, 0, "y"));
  EXPECT_FALSE(db.SetNumber(0, 3, 0, 1));  // no such row
  EXPECT_FALSE(db.SetNumber(1, 0, 0, 1));
  EXPECT_FALSE(db.SetNumber(0, 0, 5, 1));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(db.GetNumberPtr(0, 1, 1), nullptr);
  ASSERT_NE(db.GetNumberPtr(0, 1, 2), nullptr);
  EXPECT_EQ(*db.GetNumberPtr(0, 1, 2), 22);

  Game_Database emptyVariable;
  // With no types, the set returns true but only reports and sets the miss flag.
  EXPECT_TRUE(emptyVariable.SetNumber(0, 0, 0, 1));  // reported, nothing stored
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(G().DbReadMissFlag, 1);
}

TEST_F(DatabaseAccess, CellsMissingAfterARelayoutReadAsWrongKind) {
  Game_Database& db = G().UserDatabase;
  // Rows hold number cells 0..2 and string cells 0..1, so kinds 1007 and 2005 name cells no row
  // has. They read like the wrong kind and do not report.
  db.typeData[0].itemKinds[0] = 1007;  // names a number cell that no row holds
  EXPECT_EQ(db.GetNumber(0, 0, 0), 0);
  EXPECT_FALSE(db.SetNumber(0, 0, 0, 1));
  EXPECT_EQ(db.GetNumberPtr(0, 0, 0), nullptr);
  db.typeData[0].itemKinds[1] = 2005;
  EXPECT_EQ(db.GetString(0, 0, 1), "<<ERROR>>");
  EXPECT_TRUE(reports.empty());
}

TEST_F(DatabaseAccess, DataNamesFollowTheirModes) {
  Game_Database& user = G().UserDatabase;
  Game_Database& sys = G().SystemDatabase;
  AddDatabaseType(user, "U1", {2000}, 3);  // type 1
  AddDatabaseType(user, "U2", {2000}, 3);  // type 2
  BuildDatabaseNameMaps();
  // Mode 0 names a row "data" plus its number. A row or type out of range gives ×NoData.
  EXPECT_EQ(user.GetDataName(0, 2), "data2");
  EXPECT_EQ(user.GetDataName(0, 3), "×NoData");
  EXPECT_EQ(user.GetDataName(-1, 0), "×NoData");

  user.typeData[0].dataNameMode = 1;  // the first string cell
  EXPECT_EQ(user.GetDataName(0, 1), "one");
  // Mode 2 takes the same row's name from the preceding type. Type 2 goes to type 1, type 1 goes
  // to type 0, and type 0's mode 1 gives "one".
  user.typeData[1].dataNameMode = 2;  // type 0, through its own mode
  user.typeData[2].dataNameMode = 2;
  EXPECT_EQ(user.GetDataName(2, 1), "one");
  user.typeData[0].dataNameMode = 2;  // nothing precedes type 0
  EXPECT_EQ(user.GetDataName(0, 1), "×NoData");
  EXPECT_EQ(user.GetDataName(2, 1), "×NoData");

  // Mode 10000+n takes the name from system type n. At 612, 20000 points that system type back at
  // the user database, which points at it again, giving ×LoopError.
  user.typeData[0].dataNameMode = 10000;  // system type 0
  sys.types[0].dataNames[1] = "sys1";
  EXPECT_EQ(user.GetDataName(0, 1), "sys1");
  sys.typeData[0].dataNameMode = 10000;  // a system type naming itself
  EXPECT_EQ(sys.GetDataName(0, 1), "×NoData");
  sys.typeData[0].dataNameMode = 20000;  // two databases naming each other
  EXPECT_EQ(user.GetDataName(0, 1), "×LoopError");
  user.typeData[0].dataNameMode = 10009;  // no such system type
  EXPECT_EQ(user.GetDataName(0, 1), "×NoData");
  user.typeData[0].dataNameMode = 7;  // unknown mode
  EXPECT_EQ(user.GetDataName(0, 1), "");
  Game_Database unlinked = user;
  unlinked.systemDb = nullptr;
  unlinked.typeData[0].dataNameMode = 10000;
  EXPECT_EQ(unlinked.GetDataName(0, 1), "");
}

TEST_F(DatabaseAccess, NameMapsKeepTheSmallestIndex) {
  Game_Database& user = G().UserDatabase;
  // A second type is also named T, and it has duplicate item and data names. Each map keeps the
  // first index.
  AddDatabaseType(user, "T", {1000, 1001}, 2);  // the same type name again
  user.types[1].itemNames = {"a", "a"};
  user.types[1].dataNames = {"d", "d"};
  BuildDatabaseNameMaps();
  const Game_Globals& g = G();
  EXPECT_EQ(g.DbTypeNameMaps[2].at("T"), 0);
  EXPECT_EQ(g.DbItemNameMaps[2][1].at("a"), 0);
  EXPECT_EQ(g.DbDataNameMaps[2][1].at("d"), 0);
  // Map index 0 is the variable database, 1 the system and 2 the user. BuildDatabaseNameMaps also
  // links the databases to each other.
  EXPECT_EQ(g.DbDataNameMaps[0][0].at("data2"), 2);  // variable database
  EXPECT_EQ(g.DbItemNameMaps[1][0].at("item4"), 4);  // system database
  EXPECT_EQ(user.systemDb, &G().SystemDatabase);
  EXPECT_EQ(g.VariableDatabase.userDb, &G().UserDatabase);
}

TEST_F(DatabaseAccess, ShiftDataNameIndexesFollowsInsertsAndRemovals) {
  Game_Database& var = G().VariableDatabase;
  var.SetDataCount(0, 8);
  for (int r = 0; r < 8; ++r) var.types[0].dataNames[r] = "r" + std::to_string(r);
  BuildDatabaseNameMaps();
  auto& map = G().DbDataNameMaps[0][0];
  // Start 2, delta -3: the names of rows 2..4 map to -1, and later names shift down by 3, so r5
  // goes from 5 to 2 and r7 from 7 to 4.
  ShiftDataNameIndexes(0, 0, 2, -3);  // rows 2..4 removed
  EXPECT_EQ(map.at("r1"), 1);
  EXPECT_EQ(map.at("r2"), -1);
  EXPECT_EQ(map.at("r4"), -1);
  EXPECT_EQ(map.at("r5"), 2);
  EXPECT_EQ(map.at("r7"), 4);
  // Delta +10 from 2 moves r5 from 2 to 12. r1 lies before the start, and the -1 entries stay.
  ShiftDataNameIndexes(0, 0, 2, 10);  // ten rows inserted at 2
  EXPECT_EQ(map.at("r1"), 1);
  EXPECT_EQ(map.at("r5"), 12);
  EXPECT_EQ(map.at("r2"), -1);
  ShiftDataNameIndexes(0, 0, 0, INT32_MIN);  // no overflow
  ShiftDataNameIndexes(0, 9, 0, 1);          // no such type
  ShiftDataNameIndexes(3, 0, 0, 1);          // no such database
}

TEST_F(DatabaseAccess, SetDataCountEmptiesAndGrowsWithInitialValues) {
  Game_Database& db = G().UserDatabase;
  // Count 0 empties the rows and data names. Growing adds rows with the initial values, three
  // number cells and two string cells each, and one empty name each.
  db.SetDataCount(0, 0);
  EXPECT_EQ(db.GetDataCount(0), 0);
  EXPECT_TRUE(db.types[0].dataNames.empty());
  db.SetDataCount(0, 2);
  EXPECT_EQ(db.GetDataCount(0), 2);
  EXPECT_EQ(db.types[0].dataNames, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(db.GetNumber(0, 1, 0), 11);
  EXPECT_EQ(db.GetNumber(0, 1, 4), 33);
  EXPECT_EQ(db.GetString(0, 1, 3), "");
  EXPECT_EQ(db.typeData[0].rows[1].numberCells.size(), 3u);
  EXPECT_EQ(db.typeData[0].rows[1].stringCells.size(), 2u);
  db.SetDataCount(0, -1);  // changes nothing
  EXPECT_EQ(db.GetDataCount(0), 2);
  db.SetDataCount(0, 2000000000);  // growth stops at the row limit
  EXPECT_EQ(db.GetDataCount(0), kDbMaxRows);
  EXPECT_TRUE(reports.empty());
  // A missing type reports, but unlike a read it leaves DbReadMissFlag at 0.
  db.SetDataCount(4, 3);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(
      reports[0].lines,
      (std::vector<std::string>{
          "このDBにタイプ4は存在しません、対象DBを間違えていないかご確認下さい", "LOCATION", ""}));
  EXPECT_EQ(G().DbReadMissFlag, 0);
}

TEST_F(DatabaseAccess, SetItemLayoutAddsItemsAndKeepsEveryKindReadable) {
  Game_Database& var = G().VariableDatabase;
  // Class 1 adds a number item and class 2 a string item, each kind counted separately. Six
  // initial values cover the first six items, so item 5 starts at 44. Old cells, such as the 33 in
  // item 4, stay.
  const uint8_t classes[] = {1, 2, 1, 2, 1, 1, 2};
  const int32_t initial[] = {0, 0, 0, 0, 0, 44};
  var.SetItemLayout(0, classes, initial);
  EXPECT_EQ(var.typeData[0].itemKinds,
            (std::vector<int32_t>{1000, 2000, 1001, 2001, 1002, 1003, 2002}));
  EXPECT_EQ(var.GetNumber(0, 2, 5), 44);
  EXPECT_EQ(var.GetString(0, 2, 6), "");
  EXPECT_EQ(var.GetNumber(0, 2, 4), 33);  // old cells stay
  EXPECT_EQ(var.types[0].itemNames.size(), 7u);

  // Re-kinding old string items into numbers: every kind still names a cell.
  const uint8_t numbers[] = {1, 1, 1};
  // With three number classes the kinds become 1000..1002, each naming a number cell the rows
  // already hold.
  var.SetItemLayout(0, numbers, {});
  EXPECT_EQ(var.typeData[0].itemKinds, (std::vector<int32_t>{1000, 1001, 1002}));
  EXPECT_TRUE(var.SetNumber(0, 0, 2, 8));
  EXPECT_EQ(var.GetNumber(0, 0, 2), 8);
  EXPECT_TRUE(reports.empty());
}

TEST_F(DatabaseAccess, InitVariableDbDataResetsARow) {
  Game_Database& var = G().VariableDatabase;
  var.SetNumber(0, 1, 0, 99);
  var.SetString(0, 1, 1, "x");
  InitVariableDbData(0, 1);
  EXPECT_EQ(var.GetNumber(0, 1, 0), 11);
  EXPECT_EQ(var.GetNumber(0, 1, 4), 33);
  EXPECT_EQ(var.GetString(0, 1, 1), "");
  EXPECT_TRUE(reports.empty());

  // Row 3 is just past the rows and is ignored without a report. A missing type and a negative row
  // each report. When both are wrong, one call gives both reports, with the type first.
  InitVariableDbData(0, 3);  // past the rows: nothing, no report
  EXPECT_TRUE(reports.empty());
  InitVariableDbData(5, 0);
  InitVariableDbData(0, -2);
  InitVariableDbData(5, -2);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].lines[0], "DB初期化:初期化しようとしたタイプ番号5がありません");
  EXPECT_EQ(reports[1].lines[0], "DB初期化:初期化しようとしたデータ番号 -2 はマイナスです");
  EXPECT_EQ(reports[2].lines[0], reports[0].lines[0]);
  EXPECT_EQ(reports[3].lines[0], reports[1].lines[0]);
}

TEST_F(DatabaseAccess, InsertVariableDbDataStopsAtTenThousandRows) {
  Game_Database& var = G().VariableDatabase;
  var.SetNumber(0, 1, 0, 5);
  // Two rows go in at 1: the count goes from 3 to 5, and the old row 1 moves to 3.
  ASSERT_TRUE(InsertVariableDbData(0, 1, 2));
  EXPECT_EQ(var.GetDataCount(0), 5);
  EXPECT_EQ(var.GetNumber(0, 1, 0), 11);       // inserted with initial values
  EXPECT_EQ(var.GetNumber(0, 3, 0), 5);        // the old row 1
  // With 5 rows, inserting at 8 first fills rows up to 8 and then adds one, giving 9.
  EXPECT_TRUE(InsertVariableDbData(0, 8, 1));  // past the end: filled up first
  EXPECT_EQ(var.GetDataCount(0), 9);

  // 9996 + 5 passes the 10000 limit and is refused with nothing changed. 9996 + 4 reaches it
  // exactly.
  var.SetDataCount(0, 9996);
  EXPECT_FALSE(InsertVariableDbData(0, 0, 5));
  EXPECT_EQ(var.GetDataCount(0), 9996);
  EXPECT_TRUE(InsertVariableDbData(0, 0, 4));
  EXPECT_EQ(var.GetDataCount(0), 10000);

  EXPECT_FALSE(InsertVariableDbData(0, 0, INT32_MAX));
  EXPECT_FALSE(InsertVariableDbData(0, 2000000000, 1));
  EXPECT_FALSE(InsertVariableDbData(0, -1, 1));
  EXPECT_FALSE(InsertVariableDbData(9, 0, 1));
  EXPECT_EQ(var.GetDataCount(0), 10000);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
