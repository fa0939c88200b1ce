// Database CSV files: the bytes the export writes, the parse of those bytes and of files
// written by Python's csv module, and the texts that do not survive the trip as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "data/database_csv.h"
#include "data_test_support.h"
#include "game_globals.h"
#include "support/python_bytes.h"
#include "writers/database_writer.h"

namespace {

// Type 0: Name (text), Size (number), Note (text).
class DatabaseCsvTest : public ::testing::Test {
 protected:
  DatabaseCsvTest() {
    G().UiLanguage = 0;  // messages are their Japanese keys
    AddDatabaseType(db, "Plants", {2000, 1000, 2001}, 4, {0, 0, 0});
    db.types[0].itemNames = {"Name", "Size", "Note"};
    db.dbKind = kDbKindUser;
  }
  void SetRow(int32_t row, const std::string& name, int32_t size, const std::string& note) {
    ASSERT_TRUE(db.SetString(0, row, 0, name));
    ASSERT_TRUE(db.SetNumber(0, row, 1, size));
    ASSERT_TRUE(db.SetString(0, row, 2, note));
  }
  std::string Name(int32_t row) { return db.GetString(0, row, 0); }
  std::string Note(int32_t row) { return db.GetString(0, row, 2); }
  int32_t Size(int32_t row) { return db.GetNumber(0, row, 1); }
  std::string Export(int32_t first, int32_t count) {
    std::string out;
    FormatDbCsv(db, out, 0, first, count);
    return out;
  }

  ScopedGlobals globals;
  RecordingHooks hooks;
  Game_Database db;
};

TEST_F(DatabaseCsvTest, ExportWritesTheMarkHeaderAndRowsEachEndingWithCommaCrLf) {
  SetRow(1, "Rose", 3, "red");
  SetRow(2, "Fern", -4, "");
  EXPECT_EQ(Export(1, 2),
            "\xEF\xBB\xBF\"Name\",\"Size\",\"Note\",\r\n"
            "\"Rose\",3,\"red\",\r\n"
            "\"Fern\",-4,\"\",\r\n");
  EXPECT_EQ(Export(1, 0), "\xEF\xBB\xBF\"Name\",\"Size\",\"Note\",\r\n");
  EXPECT_TRUE(hooks.reports.empty());
}

TEST_F(DatabaseCsvTest, RoundTripKeepsTextsWithoutQuotesOrBareLineBreaks) {
  const std::vector<std::string> texts = {
      "",
      "plain",
      "with, commas, inside",
      "日本語の名前",
      "a \\c[2]code\\c[0] and a backslash \\",
      std::string("a token \x01\x03\x05x inside"),
      "trailing space ",
      "CR LF\r\ninside",
  };
  for (size_t i = 0; i < texts.size() && i < 4; ++i) {
    SetRow(static_cast<int32_t>(i), texts[i], static_cast<int32_t>(i) * 7 - 10,
           texts[texts.size() - 1 - i]);
  }
  const Game_Database original = db;
  const std::string csv = Export(0, 4);
  db.SetDataCount(0, 8);
  EXPECT_EQ(db.ParseCsv(csv, 0, 4, 4, false), 4);
  EXPECT_EQ(db.ParseCsv(csv, 0, 4, 4, true), 4);
  for (int32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(db.typeData[0].rows[static_cast<size_t>(r) + 4], original.typeData[0].rows[r]) << r;
  }
}

TEST_F(DatabaseCsvTest, TextsWithQuotesOrBareLineBreaksChangeOnTheWayBack) {
  SetRow(0, "say \"hi\" now", 1, "a\nb");
  SetRow(1, "x", 2, "c\rd");
  const std::string csv = Export(0, 2);
  EXPECT_EQ(db.ParseCsv(csv, 0, 2, 10, false), 2);
  // The export wrote the texts unescaped: the quote closes the field (the rest up to the
  // comma is dropped), a bare LF inside quotes comes back as CR LF, a bare CR is dropped.
  ASSERT_EQ(db.ParseCsv(csv, 0, 2, 10, true), 2);
  EXPECT_EQ(Name(2), "say ");
  EXPECT_EQ(Note(2), "a\r\nb");
  EXPECT_EQ(Note(3), "cd");
}

struct ParseCase {
  const char* what;
  std::string text;
  int32_t maxRows;
  int32_t expected;
  std::vector<std::string> names;  // of rows 0, 1, ... after the storing pass
  std::vector<int32_t> sizes;
};

TEST_F(DatabaseCsvTest, ParseTable) {
  const ParseCase cases[] = {
      {"header only, with its line break", "\"Name\",\r\n", 10, 0, {}, {}},
      {"header only, without a line break", "\"Name\",", 10, 1, {}, {}},
      {"maxRows 1", "h\n\"a\",1,\n\"b\",2,\n", 1, 1, {"a"}, {1}},
      // Its complete fields are stored; the field still open at the end is not.
      {"last line without a line break", "h\n\"a\",1,\n\"b\",2", 10, 2, {"a", "b"}, {1, 0}},
      {"doubled quotes", "h\n\"a \"\"q\"\" b\",1,\n", 10, 1, {"a \"q\" b"}, {1}},
      {"a line break inside quotes", "h\n\"two\nlines\",1,\n", 10, 1, {"two\r\nlines"}, {1}},
      {"letters after the digits, empty fields", "h\n,12ab,\n", 10, 1, {""}, {12}},
      {"unquoted text", "h\nplain,3\n", 10, 1, {"plain"}, {3}},
      {"a token's bytes never separate",
       std::string("h\n\"a\x01\x03,\"b\",4,\n"),
       10,
       1,
       {std::string("a\x01\x03,\"b")},
       {4}},
      {"a token cut by the end of the text", std::string("h\n\"a\",5,\x01\xF0"), 10, 1, {"a"}, {5}},
      {"extra fields are ignored", "h\n\"a\",1,\"n\",\"extra\",9,\n", 10, 1, {"a"}, {1}},
      {"CR LF line ends", "h\r\n\"a\",1,\r\n\"b\",2,\r\n", 10, 2, {"a", "b"}, {1, 2}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game_Database fresh = db;
    EXPECT_EQ(fresh.ParseCsv(c.text, 0, 0, c.maxRows, false), c.expected);
    EXPECT_EQ(fresh.ParseCsv(c.text, 0, 0, c.maxRows, true), c.expected);
    for (size_t r = 0; r < c.names.size(); ++r) {
      EXPECT_EQ(fresh.GetString(0, static_cast<int32_t>(r), 0), c.names[r]) << r;
      EXPECT_EQ(fresh.GetNumber(0, static_cast<int32_t>(r), 1), c.sizes[r]) << r;
    }
  }
}

TEST_F(DatabaseCsvTest, CodePageTextsAreConverted) {
  // Not UTF-8 and no byte-order mark: the game's code page (932), "あ" is 82 A0.
  const std::string text = "h\n\"\x82\xA0\",7,\n";
  ASSERT_EQ(db.ParseCsv(text, 0, 0, 10, true), 1);
  EXPECT_EQ(Name(0), "あ");
  EXPECT_EQ(Size(0), 7);
}

TEST_F(DatabaseCsvTest, FilesWrittenByPythonsCsvModule) {
  const std::vector<uint8_t> bytes = PythonBytes(R"(
import csv, io
out = io.StringIO()
w = csv.writer(out)
w.writerow(["Name", "Size", "Note"])
w.writerow(["Rose, red", 3, 'Say "hi"'])
w.writerow(["Two\nlines", 4, ""])
w.writerow(["plain", -5, "x"])
sys.stdout.write(("\ufeff" + out.getvalue()).encode("utf-8").hex())
)");
  ASSERT_FALSE(bytes.empty()) << "python3 is needed for this fixture";
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_EQ(db.ParseCsv(text, 0, 0, 100, false), 3);
  ASSERT_EQ(db.ParseCsv(text, 0, 0, 100, true), 3);
  EXPECT_EQ(Name(0), "Rose, red");
  EXPECT_EQ(Size(0), 3);
  EXPECT_EQ(Note(0), "Say \"hi\"");
  EXPECT_EQ(Name(1), "Two\r\nlines");
  EXPECT_EQ(Size(1), 4);
  EXPECT_EQ(Note(1), "");
  EXPECT_EQ(Name(2), "plain");
  EXPECT_EQ(Size(2), -5);
  EXPECT_EQ(Note(2), "x");
}

TEST_F(DatabaseCsvTest, ExportAndImportThroughFiles) {
  TempFolder folder;
  SetRow(0, "Rose", 3, "red");
  const std::string path = folder.File("plants.csv");
  ASSERT_TRUE(ExportDbCsv(db, path, 0, 0, 1));
  db.SetDataCount(0, 6);
  EXPECT_EQ(db.ImportCsv(path, 0, 5, 10, true), 1);
  EXPECT_EQ(Name(5), "Rose");
  // A missing file: one report, nothing read.
  EXPECT_EQ(db.ImportCsv(folder.File("missing.csv"), 0, 0, 10, true), 0);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].lines.at(0), "読み込みエラー");
  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(ExportDbCsv(db, folder.File("no/such/folder.csv"), 0, 0, 1));
}

}  // namespace
