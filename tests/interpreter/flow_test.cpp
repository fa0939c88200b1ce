// Branches, loops and labels run through the dispatcher: which case is entered, how often a
// loop body runs, where jumps land and what the loop stacks hold afterwards.
#include "script_fixture.h"

namespace {

// Branch ORs this into each condition's operator so the right side is a literal; the last case of
// EveryNumberOperator leaves it off, and the right side is then read from the variable it names.
constexpr int32_t kLiteralRight = 0x10;

// Condition k of a number branch: left variable, right value, operator.
struct Condition {
  int32_t left, right, op;
};

// Command 111 holds the condition count, then one (left, right, operator) triple per condition;
// for example Branch({{V(0), 50, 2}}) gives {1, V(0), 50, 2 | 0x10}.
Game_EventCommand Branch(std::initializer_list<Condition> conditions, uint8_t indent = 0) {
  Game_EventCommand command = Cmd(111, {static_cast<int32_t>(conditions.size())}, indent);
  for (const Condition& c : conditions) {
    command.args.insert(command.args.end(), {c.left, c.right, c.op | kLiteralRight});
  }
  return command;
}

// Differs from Set only by Kind(1) in the flags; the loop tests rely on it adding value to v[n],
// as Var(0) counts the passes.
Game_EventCommand Add(int32_t n, int32_t value, uint8_t indent) {
  return Calc(V(n), value, 0, kLits | Kind(1), indent);
}
Game_EventCommand Set(int32_t n, int32_t value, uint8_t indent) {
  return Calc(V(n), value, 0, kLits, indent);
}

using FlowTest = ScriptFixture;

// Cases are opened by 401 with their number, the else by 420 and the branch is closed by 499. With
// v0 == 1 both case 2 and case 3 (1 <= 3) hold, so the expected 2 shows the first holding case
// wins; 200 matches none and enters the else.
TEST_F(FlowTest, TheFirstConditionThatHoldsChoosesTheCase) {
  // case 1: v0 == 50, case 2: v0 == 1, case 3: v0 <= 3, else.
  const auto list = {Branch({{V(0), 50, 2}, {V(0), 1, 2}, {V(0), 3, 3}}),
                     Cmd(401, {1}),
                     Set(1, 1, 1),
                     Cmd(401, {2}),
                     Set(1, 2, 1),
                     Cmd(401, {3}),
                     Set(1, 3, 1),
                     Cmd(420, {0}),
                     Set(1, 99, 1),
                     Cmd(499),
                     Set(2, 7, 0)};
  struct Case {
    int32_t value, entered;
  };
  for (Case c : {Case{50, 1}, Case{1, 2}, Case{3, 3}, Case{200, 99}}) {
    // The three variables are reset on each pass so a case left unentered shows as 0 rather than
    // as the previous pass's value.
    SetVar(0, c.value);
    SetVar(1, 0);
    SetVar(2, 0);
    Start(list);
    RunToEnd();
    EXPECT_EQ(Var(1), c.entered) << c.value;
    // The command after 499 runs whichever case was taken.
    EXPECT_EQ(Var(2), 7);
  }
}

TEST_F(FlowTest, EveryNumberOperator) {
  struct Case {
    int32_t left, right, op;
    bool holds;
  };
  // Operator codes traced by these rows: 0 holds for 3>2, 1 for 2>=2, 2 for equality, 3 for 2<=2,
  // 4 for 1<2 and 5 for 1 vs 2 but not 2 vs 2; 6 holds for 0xF6 with 6 (0xF6 & 6 == 6) but not
  // 0xF4 (0xF4 & 6 == 4); 7 and 15 never hold.
  const Case cases[] = {
      {3, 2, 0, true},      {2, 2, 0, false},      {2, 2, 1, true},  {1, 2, 1, false},
      {2, 2, 2, true},      {2, 3, 2, false},      {2, 2, 3, true},  {3, 2, 3, false},
      {1, 2, 4, true},      {2, 2, 4, false},      {1, 2, 5, true},  {2, 2, 5, false},
      {0xF6, 0x6, 6, true}, {0xF4, 0x6, 6, false}, {1, 1, 7, false}, {1, 1, 15, false}};
  for (const Case& c : cases) {
    SetVar(0, c.left);
    Start({Branch({{V(0), c.right, c.op}})});
    RunToEnd();
    // branchStates[0] records the case chosen: 1 when the single condition holds, 0 when none
    // does.
    EXPECT_EQ(ctx.branchStates[0], c.holds ? 1 : 0) << c.left << " op" << c.op << " " << c.right;
  }
  // The right side read from a variable.
  SetVar(1, 4);
  SetVar(0, 4);
  // No kLiteralRight here, so V(1) is a variable reference: v0 == v1 == 4 holds.
  Game_EventCommand command = Cmd(111, {1, V(0), V(1), 2});
  Start({command});
  RunToEnd();
  EXPECT_EQ(ctx.branchStates[0], 1);
}

TEST_F(FlowTest, NestedBranchesKeepTheirOwnStates) {
  SetVar(0, 1);
  SetVar(1, 2);
  // v0 == 1 enters the outer case 1; inside, v1 == 1 fails and v1 == 2 holds, so Var(2) ends 12.
  // Set(3, 1, 1) follows the inner 499 within the outer case, and the outer else is skipped, so
  // Var(3) stays 1.
  Start({Branch({{V(0), 1, 2}}),                                  // outer: v0 == 1
         Cmd(401, {1}), Branch({{V(1), 1, 2}, {V(1), 2, 2}}, 1),  // inner: v1 == 1, v1 == 2
         Cmd(401, {1}, 1), Set(2, 11, 2), Cmd(401, {2}, 1), Set(2, 12, 2), Cmd(499, {}, 1),
         Set(3, 1, 1), Cmd(420, {0}), Set(3, 2, 1), Cmd(499)});
  RunToEnd();
  EXPECT_EQ(Var(2), 12);
  EXPECT_EQ(Var(3), 1);
}

TEST_F(FlowTest, TextBranches) {
  SetStr(1, "hello world");
  SetStr(2, "world");
  // Packs a condition word: the left string reference in the low bits, bit 24 when the right side
  // comes from a variable, the operator in bits 28 and up.
  auto word = [](int32_t left, bool rightIsVariable, uint32_t op) {
    return static_cast<int32_t>(static_cast<uint32_t>(left) | (rightIsVariable ? 1u << 24 : 0u) |
                                (op << 28));
  };
  struct Case {
    uint32_t op;
    const char* right;
    bool holds;
  };
  // Operator 0 holds for the identical text but not for the prefix "hello"; operator 2 holds for
  // "lo wo" but not "xyz"; operator 4 fails even on identical text.
  for (Case c : {Case{0, "hello world", true}, Case{0, "hello", false}, Case{1, "hello", true},
                 Case{2, "lo wo", true}, Case{2, "xyz", false}, Case{3, "hell", true},
                 Case{3, "world", false}, Case{3, "", true}, Case{4, "hello world", false}}) {
    Start({Cmd(112, {1, word(S(1), false, c.op)}, 0, {c.right})});
    RunToEnd();
    EXPECT_EQ(ctx.branchStates[0], c.holds ? 1 : 0) << c.op << " " << c.right;
  }
  // Two conditions, the second with its right side in a variable (argument 2 + count + k).
  Start({Cmd(112, {2, word(S(1), false, 0), word(S(1), true, 2), 0, S(2)}, 0, {"no"})});
  RunToEnd();
  EXPECT_EQ(ctx.branchStates[0], 2);
  // A count of 0 enters case 0.
  Start({Cmd(112, {0})});
  RunToEnd();
  EXPECT_EQ(ctx.branchStates[0], 0);
}

TEST_F(FlowTest, TextBranchesCompareExpandedRightSides) {
  // The hook expands only the right side's text: "\\name" becomes "Alex", which equals S1, so the
  // branch holds.
  InterpreterHooks().expandTextCodes = [](Game_Interpreter&, std::string_view text) {
    return text == "\\name" ? std::string("Alex") : std::string(text);
  };
  SetStr(1, "Alex");
  Start({Cmd(112, {1, S(1)}, 0, {"\\name"})});
  RunToEnd();
  EXPECT_EQ(ctx.branchStates[0], 1);
}

TEST_F(FlowTest, CountedLoopsRunTheirBodyCountTimes) {
  // Pairs of (count, expected passes): a count of 0 or a negative count skips the body entirely,
  // and the command after 498 still runs every time.
  for (auto [count, passes] : {std::pair{3, 3}, {0, 0}, {-1, 0}, {1, 1}}) {
    SetVar(0, 0);
    SetVar(9, count);
    Start({Cmd(179, {V(9)}), Add(0, 1, 1), Cmd(498), Set(1, 5, 0)});
    RunToEnd();
    EXPECT_EQ(Var(0), passes) << count;
    EXPECT_EQ(Var(1), 5);
  }
}

TEST_F(FlowTest, ARandomCountIsDrawnOnce) {
  int draws = 0;
  // The source returns 3 only on its first call; three passes with exactly one draw show the count
  // is taken once when the loop starts, not on each pass.
  InterpreterServices().nextRandom = [&] { return draws++ == 0 ? 3u : 0u; };
  Start({Cmd(179, {8000000 + 5}), Add(0, 1, 1), Cmd(498)});
  RunToEnd();
  EXPECT_EQ(Var(0), 3);
  EXPECT_EQ(draws, 1);
}

TEST_F(FlowTest, BreakLeavesOnlyTheInnermostLoop) {
  SetVar(9, 3);
  // The inner endless loop 170 breaks on its first pass, skipping Add(8); the outer counted loop
  // keeps going, so v1 and v2 both reach 3.
  Start({Cmd(179, {V(9)}), Cmd(170, {}, 1), Add(1, 1, 2), Cmd(171, {}, 2), Add(8, 1, 2),
         Cmd(498, {}, 1), Add(2, 1, 1), Cmd(498), Set(3, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(8), 0);
  EXPECT_EQ(Var(2), 3);
  EXPECT_EQ(Var(3), 1);
}

TEST_F(FlowTest, ContinueInTheLastPassLeavesTheLoop) {
  SetVar(9, 2);
  // The continue skips Add(8) in both passes; after the second pass the loop ends instead of
  // starting over, and Set(2) runs.
  Start({Cmd(179, {V(9)}), Add(1, 1, 1), Cmd(176, {}, 1), Add(8, 1, 1), Cmd(498), Set(2, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 2);
  EXPECT_EQ(Var(8), 0);
  EXPECT_EQ(Var(2), 1);
}

TEST_F(FlowTest, AnEndlessLoopEndsByABreakInABranch) {
  // Operator 1 holds once v1 >= 5, so 171 inside the branch leaves the endless loop on the fifth
  // pass.
  Start({Cmd(170), Add(1, 1, 1), Branch({{V(1), 5, 1}}, 1), Cmd(401, {1}, 1), Cmd(171, {}, 2),
         Cmd(499, {}, 1), Cmd(498), Set(2, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 5);
  EXPECT_EQ(Var(2), 1);
}

TEST_F(FlowTest, LoopCommandsOutsideALoopDoNothing) {
  Start({Cmd(171), Cmd(176), Cmd(498), Cmd(171000, {}, 0), Cmd(176000), Cmd(498001), Set(1, 1, 0)});
  // Only the compiled 176000 and 498001 get links, all zeros; none of these commands may move
  // execution, since Set(1) must be reached.
  ctx.ownCommands[4].jumpLinks = {0, 0};
  ctx.ownCommands[5].jumpLinks = {0};
  RunToEnd();
  EXPECT_EQ(Var(1), 1);
}

TEST_F(FlowTest, LabelsForwardAndBack) {
  Start({Cmd(213, {}, 0, {"skip"}), Set(1, 1, 0), Cmd(212, {}, 0, {"skip"}), Set(2, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(Var(2), 1);

  // A loop made of a label and a jump back.
  Start({Cmd(212, {}, 0, {"top"}), Add(3, 1, 0), Branch({{V(3), 3, 4}}), Cmd(401, {1}),
         Cmd(213, {}, 1, {"top"}), Cmd(499)});
  RunToEnd();
  EXPECT_EQ(Var(3), 3);

  // A label that does not exist is ignored.
  Start({Cmd(213, {}, 0, {"nowhere"}), Set(4, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(4), 1);
}

TEST_F(FlowTest, AJumpIntoACountedLoopRunsTheRestOfItsBodyOnce) {
  SetVar(9, 5);
  // The jump lands after Add(1), so Add(2) runs once and 498 closes the loop instead of counting
  // its five passes. Only one Frame runs, and the loop stacks must be empty by then.
  Start({Cmd(213, {}, 0, {"in"}), Cmd(179, {V(9)}), Add(1, 1, 1), Cmd(212, {}, 1, {"in"}),
         Add(2, 1, 1), Cmd(498), Set(3, 1, 0), Cmd(180, {1}), Set(4, 1, 0)});
  Frame();
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(Var(3), 1);
  EXPECT_TRUE(ctx.loopIndents.empty());
  EXPECT_TRUE(ctx.loopCounters.empty());
}

TEST_F(FlowTest, AJumpIntoAnEndlessLoopKeepsLooping) {
  // Entering mid-body still loops: Add(1) repeats until v1 >= 4 triggers the break.
  Start({Cmd(213, {}, 0, {"in"}), Cmd(170), Cmd(212, {}, 1, {"in"}), Add(1, 1, 1),
         Branch({{V(1), 4, 1}}, 1), Cmd(401, {1}, 1), Cmd(171, {}, 2), Cmd(499, {}, 1), Cmd(498)});
  RunToEnd();
  EXPECT_EQ(Var(1), 4);
}

TEST_F(FlowTest, AJumpBackOutOfALoopClosesIt) {
  // v1 = 1 and 2 jump back to top, leaving the endless loop each time; at 3 the break ends it.
  // Empty stacks show no entry survives the abandoned passes.
  Start({Cmd(212, {}, 0, {"top"}), Add(1, 1, 0), Cmd(170), Branch({{V(1), 3, 4}}, 1),
         Cmd(401, {1}, 1), Cmd(213, {}, 2, {"top"}), Cmd(499, {}, 1), Cmd(171, {}, 1), Cmd(498),
         Cmd(180, {1}), Set(2, 1, 0)});
  Frame();
  EXPECT_EQ(Var(1), 3);
  EXPECT_TRUE(ctx.loopIndents.empty());
  EXPECT_TRUE(ctx.loopCounters.empty());
}

TEST_F(FlowTest, AJumpForwardOutOfNestedLoopsClosesThem) {
  // The jump from the inner loop to "out" skips both 498 ends, yet both loop entries must be gone.
  Start({Cmd(170), Cmd(170, {}, 1), Cmd(213, {}, 2, {"out"}), Cmd(498, {}, 1), Cmd(498),
         Cmd(212, {}, 0, {"out"}), Cmd(180, {1}), Set(1, 1, 0)});
  Frame();
  EXPECT_TRUE(ctx.loopIndents.empty());
  EXPECT_TRUE(ctx.loopCounters.empty());
  RunToEnd();
  EXPECT_EQ(Var(1), 1);
}

TEST_F(FlowTest, WithTwoLabelsOfOneNameTheFirstInTheListWins) {
  // On the first pass v1 is 1, so the 213 after the branch jumps to the first "L", at index 0, not
  // the one after it. On the second pass v1 is 2, and 172 ends the run before Set(2) can run.
  Start({Cmd(212, {}, 0, {"L"}), Add(1, 1, 0), Branch({{V(1), 2, 1}}), Cmd(401, {1}),
         Cmd(172, {}, 1), Cmd(499), Cmd(213, {}, 0, {"L"}), Cmd(212, {}, 0, {"L"}), Set(2, 1, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 2);
  EXPECT_EQ(Var(2), 0);
}

TEST_F(FlowTest, LabelNamesAreComparedAfterExpansion) {
  InterpreterHooks().expandTextCodes = [this](Game_Interpreter&, std::string_view text) {
    std::string out(text);
    const size_t at = out.find("{v}");
    if (at != std::string::npos) out.replace(at, 3, std::to_string(Var(0)));
    return out;
  };
  SetVar(0, 2);
  // With v0 == 2, "go{v}" expands to "go2"; "go1" and "go2x" do not match it, so only Set(1, 2, 0)
  // runs.
  Start({Cmd(213, {}, 0, {"go{v}"}), Cmd(212, {}, 0, {"go1"}), Set(1, 1, 0), Cmd(172),
         Cmd(212, {}, 0, {"go{v}x"}), Set(1, 3, 0), Cmd(172), Cmd(212, {}, 0, {"go2"}),
         Set(1, 2, 0)});
  RunToEnd();
  EXPECT_EQ(Var(1), 2);
}

// The compiled forms follow their links.
TEST_F(FlowTest, CompiledFormsFollowTheirLinks) {
  SetVar(9, 3);
  // 0: 179, 1: body, 2: 498001 back to 0.
  Start({Cmd(179, {V(9)}), Add(1, 1, 1), Cmd(498001), Set(2, 1, 0)});
  // The link sends 498001 back to index 0, the 179, so the count of 3 is honoured as with the
  // plain form.
  ctx.ownCommands[2].jumpLinks = {0};
  RunToEnd();
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 1);

  // 103000 jumps over a command; 179000 skips a loop to its end.
  Start({Cmd(103000), Set(3, 1, 0), Cmd(179000), Set(4, 1, 1), Cmd(498001), Set(5, 1, 0)});
  ctx.ownCommands[0].jumpLinks = {1};
  // Index 4 is the 498001, so the loop body at index 3 never runs.
  ctx.ownCommands[2].jumpLinks = {4};
  RunToEnd();
  EXPECT_EQ(Var(3), 0);
  EXPECT_EQ(Var(4), 0);
  EXPECT_EQ(Var(5), 1);

  // A compiled branch case with a kind-2 link jumps; 420000 skips to its next marker.
  SetVar(0, 1);
  Start({Branch({{V(0), 1, 2}}), Cmd(401, {1}), Set(6, 1, 1), Cmd(420000, {0}), Set(6, 9, 1),
         Cmd(499)});
  // Index 5 is the closing 499, so Set(6, 9, 1) is skipped and v6 keeps the case's 1.
  ctx.ownCommands[3].jumpLinks = {1, 5};
  RunToEnd();
  EXPECT_EQ(Var(6), 1);

  // 213 with links: [1, target, pairs, (indent, counter)...].
  Start({Cmd(213), Set(7, 1, 0), Cmd(212), Cmd(180, {1}), Set(8, 1, 0)});
  // Target 2 is the 212, so Set(7) is skipped, and the one (indent 3, counter 44) pair becomes the
  // whole loop stacks.
  ctx.ownCommands[0].jumpLinks = {1, 2, 1, 3, 44};
  Frame();
  EXPECT_EQ(Var(7), 0);
  EXPECT_EQ(ctx.loopIndents, std::vector<int32_t>{3});
  EXPECT_EQ(ctx.loopCounters, std::vector<int32_t>{44});
}

}  // namespace
