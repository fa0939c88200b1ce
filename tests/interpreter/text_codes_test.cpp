// Control-code expansion: values, tokens byte for byte, reports, the face line and passes.
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/text_codes.h"
#include "interpreter/variables.h"
#include "interpreter_fixture.h"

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
