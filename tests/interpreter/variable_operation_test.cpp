// The variable operation command run through the dispatcher: operators, assignment kinds,
// integer and real modes, clamps, ranges, indirect operands, texts and database cells.
// Expected angles, sines and cosines follow the formula with the command's own value of pi
// (3.1415926535), as Python's math module computes them.
#include <climits>

#include "interpreter/variable_math.h"
#include "script_fixture.h"
#include "writers/database_writer.h"

namespace {

// Every case drives the command through the dispatcher, so flags, operands and clamps are checked
// together rather than through the math helpers alone.
class VariableOperationTest : public ScriptFixture {
 protected:
  // Runs one command on normal variable 0, which holds `current` first.
  int32_t Run(int32_t a, int32_t b, int32_t flags, int32_t current = 0) {
    // Variable 0 is set before the command starts, because the compound kinds (+=, x=, bounds and
    // so on) read it as their left side.
    SetVar(0, current);
    Start({Calc(V(0), a, b, flags)});
    RunToEnd();
    return Var(0);
  }
};

// One table row. The field `what` labels a failure, `current` is what variable 0 holds before the
// command, and `expected` is what it holds after.
struct OperationCase {
  const char* what;
  int32_t a, b, flags, current, expected;
};

TEST_F(VariableOperationTest, OperatorsAndKindsInBothModes) {
  // As the rows show, 0x2 switches to real arithmetic and 0x1 narrows the clamp from
  // ±2,000,000,000 to ±999,999. For example, integer (7 / 2) x= 2 gives 3 × 2 = 6, while real mode
  // keeps 3.5 and gives 7. Likewise real 10 -= 3.5 is 6.5, stored truncated as 6.
  constexpr int32_t kReal = 0x2, kNarrow = 0x1;
  // Angles are in tenths of a degree and sines and cosines in thousandths, both truncated toward
  // zero. With the command's pi just below the true value, sin 30° comes out a hair under 0.5, so
  // the stored result is 499 rather than 500.
  const OperationCase cases[] = {
      {"sum clamped", 1500000000, 1500000000, kLits, 0, 2000000000},
      {"difference clamped", -1500000000, 1500000000, kLits | Op(1), 0, -2000000000},
      {"product clamped", 100000, -100000, kLits | Op(2), 0, -2000000000},
      {"divide by 0 takes 1", 7, 0, kLits | Op(3), 0, 7},
      {"division truncates", -7, 2, kLits | Op(3), 0, -3},
      {"modulo takes the sign of A", -7, 3, kLits | Op(4), 0, -1},
      {"modulo by 0 takes 1", 7, 0, kLits | Op(4), 0, 0},
      {"and", 0x6C, 0x0F, kLits | Op(5), 0, 0x0C},
      {"operators 7..15 give 0", 5, 6, kLits | Op(9), 3, 0},
      {"+=", 5, 0, kLits | Kind(1), 10, 15},
      {"+= clamped", 1500000000, 0, kLits | Kind(1), 1500000000, 2000000000},
      {"-=", 5, 0, kLits | Kind(2), 10, 5},
      {"x=", 5, 0, kLits | Kind(3), 10, 50},
      {"/= by 0 takes 1", 0, 0, kLits | Kind(4), 10, 10},
      {"modulo= by 0 takes 1", 0, 0, kLits | Kind(5), 10, 0},
      {"lower bound", 5, 0, kLits | Kind(6), 10, 10},
      {"upper bound", 5, 0, kLits | Kind(7), 10, 5},
      {"absolute value", -5, 0, kLits | Kind(8), 10, 5},
      {"angle up", 0, 10, kLits | Kind(9), 0, 900},
      {"angle left", -10, 0, kLits | Kind(9), 0, 1800},
      {"angle right", 10, 0, kLits | Kind(9), 0, 0},
      {"angle down", 0, -10, kLits | Kind(9), 0, 2700},
      {"sine 90", 900, 0, kLits | Kind(10), 0, 1000},
      {"sine 30", 300, 0, kLits | Kind(10), 0, 499},
      {"cosine 90", 900, 0, kLits | Kind(11), 0, 0},
      {"cosine 60", 600, 0, kLits | Kind(11), 0, 500},
      {"kinds 12..15 store nothing", 5, 0, kLits | Kind(12), 10, 10},
      {"narrow clamp", 1234567, 0, kLits | kNarrow, 0, 999999},
      {"narrow clamp below", -1234567, 0, kLits | kNarrow, 0, -999999},
      {"integer (7 / 2) x 2", 7, 2, kLits | Op(3) | Kind(3), 2, 6},
      {"real (7 / 2) x 2", 7, 2, kLits | Op(3) | Kind(3) | kReal, 2, 7},
      {"real product at the bound", 100000, 100000, kLits | Op(2) | kReal, 0, 2000000000},
      {"real x= at the bound", 50000, 0, kLits | Kind(3) | kReal, 50000, 2000000000},
      {"real tiny divisor", 1, 2000000000, kLits | Op(3) | Kind(4) | kReal, 1000, 2000000000},
      {"real negative tiny divisor", -1, 2000000000, kLits | Op(3) | Kind(4) | kReal, 1000,
       -2000000000},
      {"real modulo as integers", 7, 0, kLits | Op(4) | kReal, 0, 0},
      {"real -= truncates", 7, 2, kLits | Op(3) | Kind(2) | kReal, 10, 6},
      {"real random gives 0", 5, 9, kLits | Op(6) | kReal, 3, 0},
      {"real lower bound", 7, 2, kLits | Op(3) | Kind(6) | kReal, 3, 3},
      {"real upper bound", 7, 2, kLits | Op(3) | Kind(7) | kReal, 4, 3},
      {"real sine", 300, 0, kLits | Kind(10) | kReal, 0, 499},
      {"INT_MIN / -1", INT_MIN, -1, kLits | Op(3), 0, 2000000000},
      {"INT_MIN mod -1", INT_MIN, -1, kLits | Op(4), 0, 0},
      {"|INT_MIN|", INT_MIN, INT_MIN, kLits | Op(5) | Kind(8), 0, 2000000000},
      {"INT_MIN /= -1", -1, 0, kLits | Kind(4), INT_MIN, 2000000000},
      {"INT_MIN modulo= -1", -1, 0, kLits | Kind(5), INT_MIN, 0},
      {"real INT_MIN / -1", INT_MIN, -1, kLits | Op(3) | kReal, 0, 2000000000},
  };
  // Each row runs a fresh command, and Run resets variable 0, so no row depends on the one before
  // it.
  for (const OperationCase& c : cases) {
    EXPECT_EQ(Run(c.a, c.b, c.flags, c.current), c.expected) << c.what;
  }
  // None of the overflow, division-by-zero or INT_MIN rows raises an error box; each is clamped or
  // substituted quietly.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VariableOperationTest, RandomLiesBetweenTheOperands) {
  struct Case {
    int32_t a, b;
    // The value the fixture's generator hands out for the single draw of this run.
    uint32_t draw;
    int32_t expected;
  };
  // The result is the lower operand plus the draw modulo the span, whatever the operand order. For
  // 10 and 5 the span is 6, so draw 6 wraps to 5, and with 5 and 10 a draw of 13 gives 5 + 1 = 6.
  // Equal operands give span 1, so any draw yields -3.
  for (Case c : {Case{10, 5, 0, 5}, Case{10, 5, 5, 10}, Case{10, 5, 6, 5}, Case{5, 10, 13, 6},
                 Case{INT_MAX, INT_MIN, 5, INT_MIN + 5}, Case{-3, -3, 77, -3}}) {
    randomValue = c.draw;
    EXPECT_EQ(Run(c.a, c.b, kLits | Op(6)), c.expected) << c.a << " " << c.b << " " << c.draw;
  }
}

TEST_F(VariableOperationTest, OperandsFromVariablesAndTexts) {
  SetVar(1, 40);
  SetStr(1, "123abc");
  SetStr(2, "99999999999");
  SetStr(3, "  -17x");
  // Only B is literal: A names variable 1, which holds 40, so the sum is 40 + 2.
  EXPECT_EQ(Run(V(1), 2, kLit2), 42);
  // A text read as a number keeps only its leading digits, so "123abc" gives 123.
  EXPECT_EQ(Run(S(1), 0, kLit2), 123);
  EXPECT_EQ(Run(S(2), 0, kLit2), 2000000000);  // saturated, then clamped
  // With neither operand literal, both texts are read as numbers: "  -17x" gives -17 and "123abc"
  // gives 123, for a total of 106.
  EXPECT_EQ(Run(S(3), S(1), Op(0)), 106);
  EXPECT_EQ(Run(12, 0, kLit2), 12);  // an ID below 1,000,000 reads itself
}

TEST_F(VariableOperationTest, IndirectTargetsAndOperands) {
  SetVar(1, V(2));  // points at variable 2
  SetVar(3, V(4));  // points at variable 4
  SetVar(4, 42);
  SetVar(2, 8);
  // Flag 0x10 makes the target indirect and 0x20 the first operand. Variable 1 leads to variable
  // 2, which holds 8, and variable 3 leads to variable 4, which holds 42, so += adds 42 + 1 and
  // gives 51.
  Start({Cmd(121, {V(1), V(3), 1, 0x10 | 0x20 | kLit2 | Kind(1)})});
  RunToEnd();
  EXPECT_EQ(Var(2), 8 + 42 + 1);
  // Only the variable that is pointed at changes; the pointer variable keeps its ID.
  EXPECT_EQ(Var(1), V(2));
  EXPECT_TRUE(boxes.empty());

  struct Case {
    int32_t target, a, b, flags;
    const char* line1;
  };
  SetVar(5, 7);
  for (Case c : {
           // An indirect read or store through a held value of 999,999 or less is refused, and the
           // box names that value: with literal flags the 12 itself is the pointer, while variable
           // 5 supplies the 7.
           Case{V(0), 12, 0, 0x20 | kLits,
                "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > 12"},
           Case{V(0), 0, V(5), 0x40 | kLit1,
                "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > 7"},
           Case{V(5), 1, 0, 0x10 | kLits,
                "変数操作エラーD：999999以下の場所に格納しようとしました > 7"},
       }) {
    boxes.clear();
    SetVar(0, 99);
    Start({Calc(c.target, c.a, c.b, c.flags)});
    RunToEnd();
    ASSERT_EQ(boxes.size(), 1u) << c.line1;
    EXPECT_EQ(boxes[0].line1, c.line1);
    // A refused command stores nothing, neither in variable 0 nor in the pointer variable 5.
    EXPECT_EQ(Var(0), 99);
    EXPECT_EQ(Var(5), 7);
  }
}

TEST_F(VariableOperationTest, RangesDrawEachTargetItsOwnNumberAndSkipTexts) {
  uint32_t next = 0;
  // The generator returns 0, 1, 2 and so on, so each target of the range shows which draw it
  // received.
  InterpreterServices().nextRandom = [&] { return next++; };
  // Flag 0x10000 makes a range: the fifth argument counts the targets after the first, so 3 writes
  // variables 10 to 13.
  Start({Cmd(121, {V(10), 0, 100, kLits | Op(6) | 0x10000, 3})});
  RunToEnd();
  EXPECT_EQ(Var(10), 0);
  EXPECT_EQ(Var(11), 1);
  EXPECT_EQ(Var(12), 2);
  EXPECT_EQ(Var(13), 3);
  EXPECT_EQ(Var(14), 0);

  // Common event 0's self slots 3..7: slots 5..7 hold texts and are passed over.
  const int32_t slot3 = 15000000 + 3;
  G().GameVariables.SetString(15000000 + 5, nullptr, "keep");
  // A count of 4 covers slots 3 to 7, but slots 5 to 7 hold texts and are passed over with no box,
  // so only slots 3 and 4 take the 9.
  Start({Cmd(121, {slot3, 9, 0, kLits | 0x10000, 4})});
  RunToEnd();
  EXPECT_EQ(G().GameVariables.GetNumber(15000000 + 3), 9);
  EXPECT_EQ(G().GameVariables.GetNumber(15000000 + 4), 9);
  EXPECT_EQ(G().GameVariables.GetString(15000000 + 5), "keep");
  EXPECT_TRUE(boxes.empty());

  // A negative count is none.
  Start({Cmd(121, {V(20), 4, 0, kLits | 0x10000, -5})});
  RunToEnd();
  EXPECT_EQ(Var(20), 4);
  EXPECT_EQ(Var(21), 0);
}

TEST_F(VariableOperationTest, ARangeStopsAtTheEndOfItsBlockWithOneReport) {
  const int32_t sets[] = {100000, 10};  // normal variables full, spare set 1 with 10 slots
  G().GameVariables.Reset(20, sets);
  constexpr int32_t kSpare1 = 2100000;
  // From normal variable 99,995 with 9 more targets: five are left in the block.
  Start({Cmd(121, {V(99995), 7, 0, kLits | 0x10000, 9})});
  RunToEnd();
  EXPECT_EQ(Var(99995), 7);
  EXPECT_EQ(Var(99999), 7);
  ASSERT_EQ(G().GameVariables.GetNumber(kSpare1), 0) << "ran into spare set 1";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("2100000"), std::string::npos) << boxes[0].line1;

  // A count of 2,147,483,647 from the data ends with the same block, at once.
  boxes.clear();
  // A count this large would loop about two billion times if the block end did not stop it at
  // once.
  Start({Cmd(121, {V(99990), 3, 0, kLits | 0x10000, INT_MAX})});
  RunToEnd();
  EXPECT_EQ(Var(99990), 3);
  EXPECT_EQ(Var(99999), 3);
  EXPECT_EQ(G().GameVariables.GetNumber(kSpare1), 0);
  EXPECT_EQ(boxes.size(), 1u);

  // A range that fits its block is not reported.
  boxes.clear();
  // Ten slots starting at the spare set's first ID fill its block exactly, so no report is made.
  Start({Cmd(121, {kSpare1, 1, 0, kLits | Kind(1) | 0x10000, 9})});
  RunToEnd();
  EXPECT_EQ(G().GameVariables.GetNumber(kSpare1 + 9), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VariableOperationTest, TextTargetsJoinTheOperandTexts) {
  SetStr(1, "abc");
  SetStr(2, "def");
  struct Case {
    int32_t a, b, flags;
    const char* expected;
  };
  // Kind 1 appends to the old text and kind 0 replaces it. Operator 0 joins A and B, while
  // operator 1 keeps A alone. A literal 0 as A contributes nothing, so replacing with 0 and
  // operator 1 leaves an empty text.
  for (Case c :
       {Case{S(1), S(2), Kind(1), "xyzabcdef"}, Case{S(1), S(2), Kind(1) | Op(1), "xyzabc"},
        Case{S(1), S(2), Kind(0), "abcdef"}, Case{0, S(2), Kind(0) | Op(1), ""},
        Case{0, S(2), Kind(1) | Op(1), "xyz"}, Case{0, S(2), Kind(1), "xyzdef"}}) {
    SetStr(0, "xyz");
    Start({Calc(S(0), c.a, c.b, c.flags)});
    RunToEnd();
    EXPECT_EQ(Str(0), c.expected) << c.a << " " << c.flags;
  }
  EXPECT_TRUE(boxes.empty());

  SetStr(0, "xyz");
  // A number operand cannot be stored in a text target: a box is raised and the old text stays.
  Start({Calc(S(0), V(1), 0, 0)});
  RunToEnd();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました");
  EXPECT_EQ(boxes[0].line2, "格納したい場合は、「右辺の左」にだけ、数値を格納して下さい");
  EXPECT_EQ(Str(0), "xyz");
}

TEST_F(VariableOperationTest, TextsAreExpandedForTheRunningContext) {
  // The hook brackets its input, so the result shows the operand text was expanded exactly once
  // before being stored.
  InterpreterHooks().expandTextCodes = [](Game_Interpreter&, std::string_view text) {
    return "<" + std::string(text) + ">";
  };
  SetStr(1, "abc");
  Start({Calc(S(0), S(1), 0, 0)});
  RunToEnd();
  EXPECT_EQ(Str(0), "<abc>");
}

TEST_F(VariableOperationTest, DatabaseCellsByTypeDataAndItem) {
  AddDatabaseType(G().VariableDatabase, "var", {1000, 1001}, 5);
  SetVar(1, 3);  // the data index, read through a variable
  // The fifth to seventh arguments give type, data index and item. The data index comes through
  // variable 1, which holds 3, so the cell is 1,100,000,000 + 3 × 100 + 1.
  Start({Cmd(121, {1100000000, 77, 0, kLits, 0, V(1), 1})});
  RunToEnd();
  EXPECT_EQ(G().GameVariables.GetNumber(1100000000 + 3 * 100 + 1), 77);
  EXPECT_TRUE(boxes.empty());

  // A cell address beyond every ID cannot be written.
  Start({Cmd(121, {1100000000, 5, 0, kLits, 999999, 0, 0})});
  RunToEnd();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("2147483647"), std::string::npos);
}

TEST_F(VariableOperationTest, TheEventRefreshIsRequested) {
  // The counter is cleared first, so the 1 afterwards can only come from this command.
  G().GameMap.refreshRequested = 0;
  Start({Calc(V(0), 1, 0, kLits)});
  ctx.ExecuteCommands();
  EXPECT_EQ(G().GameMap.refreshRequested, 1);
}

// Leading whitespace and one sign are skipped, and reading stops at the first non-digit. Values
// beyond the int range saturate instead of wrapping, and a sign separated from its digits gives 0.
TEST(VariableMath, LeadingNumbersAsTheCLibraryReadsThem) {
  using varmath::ParseLeadingInt;
  EXPECT_EQ(ParseLeadingInt(""), 0);
  EXPECT_EQ(ParseLeadingInt("abc"), 0);
  EXPECT_EQ(ParseLeadingInt(" \t+12z"), 12);
  EXPECT_EQ(ParseLeadingInt("-0042"), -42);
  EXPECT_EQ(ParseLeadingInt("2147483647"), INT_MAX);
  EXPECT_EQ(ParseLeadingInt("2147483648"), INT_MAX);
  EXPECT_EQ(ParseLeadingInt("-2147483648"), INT_MIN);
  EXPECT_EQ(ParseLeadingInt("-99999999999999999999999"), INT_MIN);
  EXPECT_EQ(ParseLeadingInt("- 5"), 0);
}

}  // namespace
