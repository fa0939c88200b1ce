// Database files: hand-built byte fixtures from the stored layouts, writer round trips,
// damaged files and the start-up load of the three databases.
#include <gtest/gtest.h>

#include <cctype>

#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "database_fixture.h"
#include "writers/data_file_writer.h"
#include "writers/database_writer.h"

namespace {

// A .project definition written field by field, with or without the settings block.
void PutDefinition(Game_DataWriter& w, const std::string& name,
                   const std::vector<std::string>& items, const std::vector<std::string>& data,
                   bool settings, const std::vector<int32_t>& initial) {
  // Fields go in stored order: the name, the item-name count and names, the data-name count and
  // names, then the memo. The settings block follows only when asked for, which is how version C1
  // definitions differ from C0 ones in these tests.
  w.WriteString(name);
  w.WriteInt32(static_cast<int32_t>(items.size()));
  for (const auto& s : items) w.WriteString(s);
  w.WriteInt32(static_cast<int32_t>(data.size()));
  for (const auto& s : data) w.WriteString(s);
  w.WriteString("memo");
  if (!settings) return;
  w.WriteInt32(static_cast<int32_t>(items.size()));  // setting bytes
  // Item i gets the byte i + 7, so the two items read back as 7 and 8.
  for (size_t i = 0; i < items.size(); ++i) w.WriteByte(static_cast<uint8_t>(i + 7));
  w.WriteInt32(static_cast<int32_t>(items.size()));  // item texts
  for (size_t i = 0; i < items.size(); ++i) w.WriteString("text");
  w.WriteInt32(1);  // one selection list with two texts
  w.WriteInt32(2);
  w.WriteString("yes");
  w.WriteString("no");
  w.WriteInt32(1);  // one value list with one value
  w.WriteInt32(1);
  w.WriteInt32(-4);
  // The initial values carry their own count, so the {100, 0} passed by MonstersProject reads back
  // unchanged.
  w.WriteInt32(static_cast<int32_t>(initial.size()));
  for (int32_t v : initial) w.WriteInt32(v);
}

class DatabaseFile : public DataFolderTest {
 protected:
  // The .dat body of one type "Monsters" with a number item and a string item, two rows.
  std::vector<uint8_t> MonstersDat(uint8_t version, uint8_t trailer) {
    // The leading byte is the format version that Load records in DbFormatVersion. The block after
    // the type count uses the marker -2 layout, where the data-name mode comes before the item
    // count.
    Game_DataWriter w;
    w.WriteByte(version);
    w.WriteInt32(1);   // type count
    w.WriteInt32(-2);  // marker
    w.WriteInt32(0);   // data-name mode
    w.WriteInt32(2);   // item count
    // Kind 1000 is read as a number item and kind 2000 as a string item, as the Get calls in
    // LoadsAHandBuiltPair show.
    w.WriteInt32(1000);
    w.WriteInt32(2000);
    w.WriteInt32(2);  // rows
    // Each row stores its cells in item order: 15 and "Slime" for row 0, -7 and "Bat" for row 1.
    w.WriteInt32(15);
    w.WriteString("Slime");
    w.WriteInt32(-7);
    w.WriteString("Bat");
    w.WriteByte(trailer);
    Writer_DataHeader h;
    h.seeds = {3, 0, 1};  // a plain file whose checksum is still verified
    // WrapDataFile puts a header before the body, and the cell offset in
    // ChangedCellFailsTheChecksum starts 10 bytes in to pass over it.
    return WrapDataFile(w.bytes, h);
  }
  std::vector<uint8_t> MonstersProject(bool settings) {
    Game_DataWriter w;
    w.WriteInt32(1);
    PutDefinition(w, "Monsters", {"HP", "Name"}, {"first", "second"}, settings, {100, 0});
    return w.bytes;
  }
  void Put(const std::string& name, const std::vector<uint8_t>& dat,
           const std::vector<uint8_t>& project) {
    // Both files share one stem under DataPath, so Load finds the pair from a single name.
    ASSERT_TRUE(WriteBytesToFile(DataPath() + name + ".dat", dat));
    ASSERT_TRUE(WriteBytesToFile(DataPath() + name + ".project", project));
  }
};

TEST(DbTypeDataRead, TakesAllThreeBlockLayouts) {
  struct Case {
    std::vector<int32_t> words;
    int32_t marker, mode, items;
  };
  // These are four layouts of the same block. A first word that is not a marker is the item count
  // itself, with marker -2 and mode 0 assumed. Marker -1 is followed straight by the item count,
  // while -2 and -3 put the data-name mode before the item count. Each list ends with a row count
  // of 0.
  const Case cases[] = {
      {{5, 1000, 1001, 1002, 2000, 2001, 0}, -2, 0, 5},
      {{-1, 5, 1000, 1001, 1002, 2000, 2001, 0}, -1, 0, 5},
      {{-2, 1, 5, 1000, 1001, 1002, 2000, 2001, 0}, -2, 1, 5},
      {{-3, 10002, 1, 2000, 0}, -3, 10002, 1},
  };
  for (const Case& k : cases) {
    Game_DataWriter w;
    for (int32_t v : k.words) w.WriteInt32(v);
    Game_DataCursor c(w.bytes);
    Game_DbTypeData block;
    ASSERT_TRUE(block.Read(c));
    EXPECT_EQ(block.marker, k.marker);
    EXPECT_EQ(block.dataNameMode, k.mode);
    EXPECT_EQ(block.itemKinds.size(), static_cast<size_t>(k.items));
    EXPECT_TRUE(block.rows.empty());
    EXPECT_TRUE(c.AtEnd());
  }
}

TEST(DbTypeDataWrite, WritesTheCurrentLayoutAndReadsBackThroughASaveConversion) {
  Game_DbTypeData block;
  block.itemKinds = {2000, 1000, 2001};
  block.marker = -1;
  block.dataNameMode = 3;
  block.rows.resize(2);
  block.rows[0].stringCells = {"a", "b"};
  block.rows[0].numberCells = {7};
  block.rows[1].stringCells = {"c"};  // shorter than the layout: padded when written
  Game_DataWriter out;
  block.Write(out);
  // Write stores the marker -2 layout and sets the object's own marker to match, here changing it
  // from -1.
  EXPECT_EQ(block.marker, -2);
  Game_DataWriter expected;
  // Per row the number cells come first, then the string cells. Row 0 gives 7, "a", "b". Row 1 has
  // no number and only one string, so it is padded with 0 and an empty text.
  for (int32_t v : {-2, 3, 3, 2000, 1000, 2001, 2, 7}) expected.WriteInt32(v);
  expected.WriteString("a");
  expected.WriteString("b");
  expected.WriteInt32(0);
  expected.WriteString("c");
  expected.WriteString("");
  EXPECT_EQ(out.bytes, expected.bytes);

  // A save hands its own text conversion; the raw bytes reach it.
  Game_DbSaveText upper = [](std::string raw) {
    for (char& c : raw) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return raw;
  };
  Game_DataCursor c(out.bytes);
  Game_DbTypeData back;
  ASSERT_TRUE(back.Read(c, &upper));
  EXPECT_EQ(back.rows[0].stringCells, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(back.rows[1].stringCells, (std::vector<std::string>{"C", ""}));
  EXPECT_EQ(back.rows[1].numberCells, std::vector<int32_t>{0});

  // Dropping the last three bytes ends the data inside row 1's cells. Read then fails and the
  // cursor reports an overrun.
  Game_DataCursor cut(std::vector<uint8_t>(out.bytes.begin(), out.bytes.end() - 3));
  EXPECT_FALSE(back.Read(cut, &upper));  // a save that ends inside the block
  EXPECT_TRUE(cut.overrun);
}

TEST_F(DatabaseFile, LoadsAHandBuiltPair) {
  Put("BasicData/DataBase", MonstersDat(0xC1, 0xC1), MonstersProject(true));
  Game_Database db;
  ASSERT_EQ(db.Load("BasicData/DataBase"), 1);
  EXPECT_EQ(G().DbFormatVersion, 0xC1);
  ASSERT_EQ(db.TypeCount(), 1);
  EXPECT_EQ(db.typeData[0].itemKinds, (std::vector<int32_t>{1000, 2000}));
  EXPECT_EQ(db.GetNumber(0, 0, 0), 15);
  EXPECT_EQ(db.GetString(0, 1, 1), "Bat");
  EXPECT_EQ(db.GetNumber(0, 1, 0), -7);
  const Game_DbType& t = db.types.at(0);
  EXPECT_EQ(t.typeName, "Monsters");
  EXPECT_EQ(t.itemNames, (std::vector<std::string>{"HP", "Name"}));
  EXPECT_EQ(t.dataNames, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(t.memo, "memo");
  // The settings are held at 100 entries whatever the item count, with the stored bytes at the
  // front.
  EXPECT_EQ(t.itemSettings.size(), 100u);
  EXPECT_EQ(t.itemSettings[0], 7);
  EXPECT_EQ(t.itemSettings[1], 8);
  EXPECT_EQ(t.selectionTexts.size(), 2u);  // sized to the items, then filled
  EXPECT_EQ(t.selectionTexts[0], (std::vector<std::string>{"yes", "no"}));
  EXPECT_EQ(t.selectionValues[0], (std::vector<int32_t>{-4}));
  EXPECT_EQ(t.initialValues, (std::vector<int32_t>{100, 0}));
  EXPECT_TRUE(reports.empty());
}

// Version C0 definitions stop after the memo. Initial values are still filled, with zeros, and the
// item texts are sized to the two items.
TEST_F(DatabaseFile, VersionC0DefinitionsHaveNoSettingsBlock) {
  Put("BasicData/DataBase", MonstersDat(0xC0, 0xC0), MonstersProject(false));
  Game_Database db;
  ASSERT_EQ(db.Load("BasicData/DataBase"), 1);
  EXPECT_EQ(G().DbFormatVersion, 0xC0);
  EXPECT_EQ(db.types.at(0).initialValues, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(db.types[0].itemTexts.size(), 2u);
}

// The trailer need not equal the leading byte: a C0 trailer after a C2 version is accepted, and
// the version recorded is the leading one.
TEST_F(DatabaseFile, AnyVersionByteIsATrailer) {
  Put("BasicData/DataBase", MonstersDat(0xC2, 0xC0), MonstersProject(true));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 1);
  EXPECT_EQ(G().DbFormatVersion, 0xC2);
}

// An unknown leading byte makes Load return 0 with no types and no report, unlike the damaged-file
// cases.
TEST_F(DatabaseFile, UnknownVersionIsRefusedSilently) {
  Put("BasicData/DataBase", MonstersDat(0xC3, 0xC1), MonstersProject(true));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(db.TypeCount(), 0);
  EXPECT_TRUE(reports.empty());
}

// A trailer that is not a version byte still leaves the cells loaded. The .project is not read,
// and one message box naming the database is reported.
TEST_F(DatabaseFile, BadTrailerKeepsTheCellsAndSkipsTheDefinitions) {
  Put("BasicData/DataBase", MonstersDat(0xC1, 0xC9), MonstersProject(true));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(db.TypeCount(), 1);
  EXPECT_TRUE(db.types.empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Game_DataReport::Kind::MessageBox);
  EXPECT_EQ(reports[0].caption, "MsgBox");
  EXPECT_NE(reports[0].lines[0].find("BasicData/DataBase"), std::string::npos);
}

TEST_F(DatabaseFile, DamagedCountsGiveTheDamagedFileMessage) {
  // Each body wraps the given words in a valid version byte and trailer under a default header, so
  // only the counts are at fault.
  auto body = [](std::vector<int32_t> words) {
    Game_DataWriter w;
    w.WriteByte(0xC1);
    for (int32_t v : words) w.WriteInt32(v);
    w.WriteByte(0xC1);
    return WrapDataFile(w.bytes, Writer_DataHeader{});
  };
  // 200 types without items, each claiming 10,000 rows: 3 KB asking for 2,000,000 rows.
  std::vector<int32_t> cellLessTypes = {200};
  // Each type adds marker -2, mode 0, no items and 10,000 rows, which is 16 bytes per type and
  // 3,200 bytes in all.
  for (int t = 0; t < 200; ++t) cellLessTypes.insert(cellLessTypes.end(), {-2, 0, 0, 10000});
  const std::vector<std::vector<int32_t>> cases = {
      {2000000000},                     // type count
      {-1},                             // negative type count
      {1, -2, 0, -5},                   // negative item count
      {1, -2, 0, 1, 1000, 1000000000},  // rows that cannot fit
      {1, -2, 0, 0, 2000000000},        // cell-less rows past the limit
      cellLessTypes,                    // cell-less rows past the file's budget
      {1, -2, 0, 1, 2000, 1, 99999},    // a string longer than the file
      {1, 3, 1000},                     // the file ends inside a block
  };
  for (const auto& words : cases) {
    // Reports are cleared for each case, so each case must produce exactly one message.
    reports.clear();
    Put("BasicData/DataBase", body(words), MonstersProject(true));
    Game_Database db;
    EXPECT_EQ(db.Load("BasicData/DataBase"), 0) << words.size();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].caption, "MsgBox");
  }
}

TEST_F(DatabaseFile, DamagedProjectGivesTheDamagedFileMessage) {
  Game_DataWriter w;
  w.WriteInt32(1);
  w.WriteString("T");
  // The million names have no bytes behind them. The .project read fails and gives the same single
  // message box as a damaged .dat.
  w.WriteInt32(1000000);  // item names that cannot fit
  Put("BasicData/DataBase", MonstersDat(0xC1, 0xC1), w.bytes);
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].caption, "MsgBox");
}

TEST_F(DatabaseFile, MissingFileTakesTheFatalPath) {
  // With no files at all, the terminate hook records exit code 1 and returns. Load then returns 0,
  // and the report names the full .dat path.
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(exitCodes, std::vector<int>{1});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].lines[0].find(DataPath() + "BasicData/DataBase.dat"), std::string::npos);

  // The .project alone missing: the same, naming it.
  reports.clear();
  // The same Game_Database is reused. This time only the .project is missing, so a second exit
  // code is recorded and the message names that file.
  ASSERT_TRUE(WriteBytesToFile(DataPath() + "BasicData/DataBase.dat", MonstersDat(0xC1, 0xC1)));
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(exitCodes.size(), 2u);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].lines[0].find("DataBase.project"), std::string::npos);
}

TEST_F(DatabaseFile, ChangedCellFailsTheChecksum) {
  std::vector<uint8_t> dat = MonstersDat(0xC1, 0xC1);
  // Offset 39 is 10 header bytes, the version byte, the 4-byte type count and six words (marker,
  // mode, item count, two kinds, row count). That lands on the first byte of the cell 15. Flipping
  // one bit keeps the layout readable but breaks the checksum.
  dat[10 + 1 + 4 + 4 * 6] ^= 1;  // first number cell
  Put("BasicData/DataBase", dat, MonstersProject(true));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(exitCodes, std::vector<int>{1});
  // After the checksum failure, a file with the .broken suffix exists beside the database.
  EXPECT_TRUE(std::filesystem::exists(DataPath() + "BasicData/DataBase.dat.broken"));
}

TEST_F(DatabaseFile, WriterRoundTripPlainAndScrambled) {
  Game_Database source;
  // Type 0 has two number items and one string item, with three rows and initial values. Type 1
  // has one string item and no rows.
  AddDatabaseType(source, "Items", {1000, 2000, 1001}, 3, {5, 0, -1});
  AddDatabaseType(source, "Empty", {2000}, 0);
  source.SetString(0, 2, 1, "\xE5\x89\xA3");  // a UTF-8 text
  source.SetNumber(0, 1, 2, 123456789);
  source.typeData[1].dataNameMode = 1;
  // Index 2 is in range because settings are held at 100 entries.
  source.types[0].itemSettings[2] = 9;
  // Both a plain and a scrambled header must read back the same cells and definitions.
  for (bool scrambled : {false, true}) {
    Writer_DatabaseOptions options;
    options.header.scrambled = scrambled;
    options.header.seeds = {17, 0, 200};
    ASSERT_TRUE(WriteDatabaseFiles(DataPath(), "BasicData/SysDataBase", source, options));
    Game_Database db;
    ASSERT_EQ(db.Load("BasicData/SysDataBase"), 1);
    EXPECT_EQ(db.typeData, source.typeData);
    EXPECT_EQ(db.types, source.types);
  }
  EXPECT_TRUE(reports.empty());
}

class LoadDatabasesTest : public DatabaseFile {
 protected:
  // The system database gets systemTypes types of two rows each with one number item. The user and
  // variable databases get one type each.
  void WriteGame(int systemTypes) {
    Game_Database sys, user, var;
    for (int t = 0; t < systemTypes; ++t) AddDatabaseType(sys, "S" + std::to_string(t), {1000}, 2);
    AddDatabaseType(user, "U", {1000}, 1);
    AddDatabaseType(var, "V", {1000, 2000, 1001}, 4, {7, 0, 9});
    ASSERT_TRUE(WriteDatabaseFiles(DataPath(), "BasicData/SysDataBase", sys));
    ASSERT_TRUE(WriteDatabaseFiles(DataPath(), "BasicData/DataBase", user));
    ASSERT_TRUE(WriteDatabaseFiles(DataPath(), "BasicData/CDataBase", var));
  }
};

TEST_F(LoadDatabasesTest, AddsSpareSoundRowsAndRecordsTheVariableLayout) {
  WriteGame(4);
  LoadDatabases(false);
  Game_Globals& g = G();
  EXPECT_EQ(g.SystemDatabase.dbKind, kDbKindSystem);
  EXPECT_EQ(g.UserDatabase.dbKind, kDbKindUser);
  EXPECT_EQ(g.VariableDatabase.dbKind, kDbKindVariable);
  EXPECT_EQ(g.SystemDatabase.GetDataCount(0), 2);
  // System types 1 to 3 are grown to 12 rows each, and their data names with them. Type 0 keeps
  // its 2 rows.
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(g.SystemDatabase.GetDataCount(t), 12);
  EXPECT_EQ(g.SystemDatabase.types[1].dataNames.size(), 12u);
  EXPECT_EQ(g.VariableDbRowCounts, std::vector<int32_t>{4});
  // Kinds 1000, 2000 and 1001 give classes 1, 2 and 1: number, string, number.
  EXPECT_EQ(g.VariableDbItemClasses, (std::vector<std::vector<uint8_t>>{{1, 2, 1}}));
  EXPECT_EQ(g.VariableDbInitialValues, (std::vector<std::vector<int32_t>>{{7, 0, 9}}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoadDatabasesTest, ReportsMissingSoundTypes) {
  WriteGame(2);
  LoadDatabases(false);
  EXPECT_EQ(G().SystemDatabase.GetDataCount(1), 12);
  // Only types 0 and 1 exist here, yet type 1 is still grown to 12 rows. Types 2 and 3 each give
  // one report, whose first line holds the type number and whose second holds the text from
  // SetDatabaseLocationSource.
  ASSERT_EQ(reports.size(), 2u);  // types 2 and 3
  EXPECT_NE(reports[0].lines[0].find("2"), std::string::npos);
  EXPECT_EQ(reports[0].lines[1], "LOCATION");
  EXPECT_NE(reports[1].lines[0].find("3"), std::string::npos);
}

TEST_F(LoadDatabasesTest, StopAfterUserLeavesTheVariableDatabase) {
  WriteGame(4);
  LoadDatabases(false);
  G().VariableDatabase.SetNumber(0, 0, 0, 555);
  // Passing true stops after the user database. The variable database therefore keeps the 555 set
  // after the first load, and its recorded row counts stay.
  LoadDatabases(true);
  EXPECT_EQ(G().VariableDatabase.GetNumber(0, 0, 0), 555);
  EXPECT_EQ(G().VariableDbRowCounts, std::vector<int32_t>{4});
}

}  // namespace
