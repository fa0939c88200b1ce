// Control-code expansion: values, tokens byte for byte, reports, the face line and passes.
#include <map>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/text_codes.h"
#include "interpreter/variables.h"
#include "interpreter_fixture.h"
#include "writers/database_writer.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

class TextCodesTest : public InterpreterFixture {
 protected:
  TextCodesTest() {
    vars().Reset(20, std::vector<int32_t>{100, 10});
    vars().SetNumber(2000001, 42);
    vars().SetNumber(2000005, 7);
    vars().SetNumber(2000007, -3);
    vars().SetString(3000003, nullptr, "\\v[1]");
    vars().SetString(3000002, nullptr, "abc");
  }
  Game_Variables& vars() { return G().GameVariables; }
  std::string Expand(std::string text, bool valuesOnly = false) {
    Game_TextExpansion o;
    o.valuesOnly = valuesOnly;
    return ExpandTextCodes(std::move(text), o);
  }
};

TEST_F(TextCodesTest, ExpansionTable) {
  struct Case {
    std::string in;
    bool valuesOnly;
    std::string out;
  };
  const Case cases[] = {
      {"plain text", false, "plain text"},
      {"A\\\\B", false, "A" + Bytes({1, 2, 1}) + "B"},
      {"A\\\\B", true, "A\\\\B"},
      {"\\q", false, Bytes({1, 2, 1}) + "q"},
      {"\\cx", false, "\\cx"},
      {"x\\v[1]y", false, "x42y"},
      {"\\v[\\v[5]]", false, "-3"},
      {"\\s[2]!", false, "abc!"},
      {"\\s[3]", false, "\\v[1]"},
      {"\\c[3]\\v[1]", true, "\\c[3]42"},
      {"a\r\nb", false, "a\nb"},
      {"a\r\nb", true, "a\r\nb"},
      {"\\c[12]", false, Bytes({1, 6, 2, 14, 14, 26, 1})},
      {"\\c[-5]", false, Bytes({1, 6, 2, 14, 14, 14, 1})},
      {"\\f[1]", false, Bytes({1, 5, 3, 14, 16, 1})},
      {"\\f[5000]", false, Bytes({1, 5, 3, 14 + 15, 14 + 39, 1})},
      {"\\-[-100]", false, Bytes({1, 3, 7, 20})},
      {"\\-[300]", false, Bytes({1, 3, 7, 220})},
      {"\\space[-1500]", false, Bytes({1, 4, 18, 14, 14})},
      {"\\sp[0]", false, Bytes({1, 6, 12, 29, 77, 77, 1})},
      {"\\sp[-3]", false, Bytes({1, 6, 12, 29, 77, 77, 1})},
      {"\\mx[5000]", false, Bytes({1, 5, 24, 170, 30, 1})},
      {"\\my[0]", false, Bytes({1, 5, 25, 14 + 78, 14 + 8, 1})},
      {"\\i[5]", false, Bytes({1, 5, 22, 14, 14, 19})},
      {"\\cE[-1]", false, Bytes({1, 5, 33, 14, 14, 14})},
      {"\\wE[9]", false, Bytes({1, 5, 35, 14, 19, 1})},
      {"<C>x<L><R><Q>", false, Bytes({1, 2, 20}) + "x" + Bytes({1, 2, 19, 1, 2, 21}) + "<Q>"},
      {"\\E\\N\\.\\!\\^\\>\\<", false,
       Bytes({1, 2, 5, 1, 2, 6, 1, 2, 14, 1, 2, 15, 1, 2, 16, 1, 2, 32, 1, 2, 11})},
      {"\\A+\\A-\\sh+\\sh-", false, Bytes({1, 2, 26, 1, 2, 27, 1, 2, 40, 1, 2, 41})},
      {"\\r[base,ruby]", false, Bytes({1, 2, 9}) + "base,ruby]"},
      {"\\img[a.png]", false, Bytes({1, 2, 23}) + "a.png]"},
      {"\\imgS[<CUT/X0-8/Y0-8>a.png]", false, Bytes({1, 2, 34}) + "<CUT/X0-8/Y0-8>a.png]"},
      {"\\m[24]", false, Bytes({1, 5, 4, 14, 14 + 24, 1})},
      {"\\m[0]", false, Bytes({1, 5, 4, 14, 15, 1})},               // at least 1
      {"\\m[9999]", false, Bytes({1, 5, 4, 14 + 10, 14, 1})},       // at most ScreenWidth (640)
      {"\\f+[-3]", false, Bytes({1, 5, 39, 14 + 78, 14 + 5, 1})},   // 4997
      {"\\ax[12]", false, Bytes({1, 5, 29, 14 + 78, 14 + 20, 1})},  // 5012
      {"\\ay[-20000]", false, Bytes({1, 5, 30, 14, 14, 1})},        // clamped to 0
      {"\\isize[150]", false, Bytes({1, 5, 37, 14, 14 + 2, 14 + 22})},
      {"\\isize[5000]", false, Bytes({1, 5, 37, 14, 14 + 15, 14 + 39})},  // at most 999
      {"\\cS[7]", false, Bytes({1, 5, 36, 14, 14, 14 + 8})},              // n + 1
      {"\\cS[-9]", false, Bytes({1, 5, 36, 14, 14, 14})},                 // -1 at least
      {"\\font[2]", false, Bytes({1, 4, 17, 16, 1})},
      // An existing token is stepped over whole, even when its bytes look like codes.
      {Bytes({1, 4, 18}) + "\\v", false, Bytes({1, 4, 18}) + "\\v"},
      // A truncated token at the end neither loops nor reads past the text.
      {"ab" + Bytes({1, 255}), false, "ab" + Bytes({1, 255})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Expand(c.in, c.valuesOnly), c.out);
  }
  EXPECT_TRUE(boxes.empty());
}

// The value codes read every kind of store through one variable ID each: spare sets, self
// variables of the running event and common event, system values and the three databases;
// a database code that inserts a text makes a second pass that expands codes inside it.
TEST_F(TextCodesTest, ValueCodesReadEveryStore) {
  // System values live outside the variable store, behind a link.
  struct SystemStore : SystemValueLink {
    std::map<int32_t, int32_t> numbers;
    std::map<int32_t, std::string> texts;
    int32_t GetSystemVariable(int32_t n) override { return numbers[n]; }
    void SetSystemVariable(int32_t n, int32_t value) override { numbers[n] = value; }
    std::string GetSystemString(int32_t n) override { return texts[n]; }
    void SetSystemString(int32_t n, const std::string& value) override { texts[n] = value; }
  } system;
  vars().Reset(20, std::vector<int32_t>{100, 10, 0, 0, 0, 0, 0, 0, 0, 10});
  vars().SetNumber(2000001, 42);
  vars().SetNumber(2000005, 7);
  vars().SetString(3000003, nullptr, "\\v[1]");
  vars().SetNumber(2100003, 31);                           // spare set 1, variable 3
  vars().SetNumber(2900009, 99);                           // spare set 9, variable 9
  vars().SetNumber(1000000 + 4 * 10 + 2, 55, nullptr, 3);  // map 3, event 4, variable 2
  vars().SetNumber(15000000 + 2 * 100 + 4, 66);            // common event 2, slot 4
  vars().SetString(15000000 + 2 * 100 + 5, nullptr, "cs5");
  vars().systemState = &system;
  vars().SetNumber(9000000, 12);              // system variable 0
  vars().SetString(9900026, nullptr, "pre");  // system string 26
  Game_Globals& g = G();
  for (Game_Database* db : {&g.UserDatabase, &g.VariableDatabase, &g.SystemDatabase}) {
    *db = Game_Database();
    AddDatabaseType(*db, "First", {1000}, 1);
    AddDatabaseType(*db, "Second", {1000, 2000}, 3);
  }
  g.UserDatabase.typeData[1].rows[2].numberCells[0] = 314;
  g.UserDatabase.typeData[1].rows[2].stringCells[0] = "Sword\\v[1]";
  g.VariableDatabase.typeData[1].rows[1].numberCells[0] = 271;
  g.SystemDatabase.types[1].dataNames[2] = "Row\\v[5]";
  BuildDatabaseNameMaps();

  Game_TextExpansion o;
  o.eventId = 4;
  o.commonEventId = 2;
  o.mapId = 3;
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"\\v1[3]", "31"},
      {"\\v9[9]", "99"},
      {"\\self[2]", "55"},
      {"\\cself[4]", "66"},
      {"\\cself[5]", "cs5"},
      {"\\sys[0]", "12"},
      {"\\sysS[26]", "pre"},
      {"\\udb[1:2:0]", "314"},
      {"\\udb[1:2:1]", "Sword42"},  // a text cell: the second pass expands it
      {"\\cdb[1:1:0]", "271"},
      {"\\sdb[1:2]", "Row7"},  // a row name, expanded in the second pass
      {"\\sdb[1]", "Second"},  // a type name
      // Without a database text there is no second pass: the variable's codes stay.
      {"\\s[3]\\udb[1:2:0]", "\\v[1]314"},
      {"\\s[3]\\udb[1:2:1]", "42Sword42"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTextCodes(c.in, o), c.out) << c.in;
  EXPECT_TRUE(boxes.empty()) << boxes[0].line1;
  // Without a map event a self variable reads 0, not the number its ID would make.
  o.eventId = -1;
  EXPECT_EQ(ExpandTextCodes("\\self[2]", o), "0");
  vars().systemState = nullptr;
}

TEST_F(TextCodesTest, RangeAndBracketReports) {
  EXPECT_EQ(Expand("\\c[20000]"), Bytes({1, 6, 2, 16, 42, 29, 1}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：\\cの[]内は9999以下までしか受け付けません");
  EXPECT_EQ(boxes[0].line2, "指定色 > 20000");

  boxes.clear();
  // The font slot is reported and clamped so the token never holds a byte 0 or 1.
  EXPECT_EQ(Expand("\\font[-14]"), Bytes({1, 4, 17, 14, 1}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：\\fontの[ ]内の値が0～3の範囲を超えています");

  boxes.clear();
  // Missing "]": the backslash and the next character take the value.
  EXPECT_EQ(Expand("\\v[1"), "42[1");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：\\v[の「]」が見つかりません");

  boxes.clear();
  EXPECT_EQ(Expand("\\udb[1:2"), "\\udb[1:2");
  ASSERT_EQ(boxes.size(), 1u);
}

// A few codes of a long string multiply a text: the expansion stops short of its bound, the
// codes before the stop left as written, and says so once.
TEST_F(TextCodesTest, ExpansionStopsAtItsBoundAndReportsOnce) {
  const std::string value(100 * 1024, 'a');
  vars().SetString(3000004, nullptr, value);
  std::string codes;
  for (int i = 0; i < 200; ++i) codes += "\\s[4]";  // 20 MB when expanded whole
  const std::string text = Expand(codes);
  EXPECT_LE(text.size(), kMaxExpandedTextBytes);
  const size_t kept = kMaxExpandedTextBytes / value.size();
  EXPECT_EQ(text.size(), (200 - kept) * 5 + kept * value.size());
  EXPECT_TRUE(text.starts_with("\\s[4]\\s[4]"));
  EXPECT_TRUE(text.ends_with(value));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：文字列が長すぎるため、制御文字の展開を途中で打ち切りました");
  boxes.clear();
  EXPECT_EQ(Expand("\\s[4]").size(), value.size());  // far below the bound: no report
  EXPECT_TRUE(boxes.empty());
}

// A caller's own bound holds the same way, to the byte: a text that ends at the bound exactly
// is expanded whole, and a code more stops the expansion short of it.
TEST_F(TextCodesTest, AGivenBoundIsKeptToTheByte) {
  vars().SetString(3000004, nullptr, std::string(100, 'a'));
  Game_TextExpansion o;
  o.maxBytes = 1000;
  const auto codes = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "\\s[4]";
    return text;
  };
  EXPECT_EQ(ExpandTextCodes(codes(10), o), std::string(1000, 'a'));
  EXPECT_TRUE(boxes.empty());
  // Eleven: nine replaced make 910 bytes, the tenth would make 1,005.
  EXPECT_EQ(ExpandTextCodes(codes(11), o), codes(2) + std::string(900, 'a'));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：文字列が長すぎるため、制御文字の展開を途中で打ち切りました");
}

TEST_F(TextCodesTest, FaceLineAndWrap) {
  Game_TextExpansion o;
  o.faceLine = true;
  o.wrap = true;
  o.prefix = "[";
  o.suffix = "]";
  EXPECT_EQ(ExpandTextCodes("@12\nHello", o), "[Hello]");

  o.wrap = false;
  EXPECT_EQ(ExpandTextCodes("@12", o), "");

  EXPECT_EQ(ExpandTextCodes("@123456789012\nHi", o), "Hi");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "＠後に数字だけでなく、文字が入っている可能性があります");
}

TEST_F(TextCodesTest, ScanPositionsAndHook) {
  const Game_TextCodeScan scan = ScanTextCodes("a\\v[1]\\c[2]\\\\", false);
  EXPECT_EQ(scan.positions, (std::vector<std::size_t>{1, 6, 11}));
  EXPECT_EQ(scan.codes, (std::vector<int32_t>{10, 101, 1}));
  EXPECT_EQ(ScanTextCodes("a\\v[1]\\c[2]\\\\", true).codes, std::vector<int32_t>{10});

  Game_Interpreter context;
  EXPECT_EQ(ExpandCommandText(context, "v=\\v[1]"), "v=42");
}

}  // namespace
