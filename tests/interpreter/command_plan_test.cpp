// The plan of a command list and the forms the dispatcher runs without a handler call: the
// skip targets must be what the scans of the indents give, and a script must leave the same
// variables, program counters and budget whether its commands run as forms or through their
// handlers (a value watch on an unrelated variable sends every variable operation through
// the handler's general path).
#include <gtest/gtest.h>

#include <random>

#include "interpreter/command_plan.h"
#include "script_fixture.h"

namespace {

// What the plan must hold, by the scans the interpreter made before it had one.
int32_t NextSameIndent(const std::vector<Game_EventCommand>& list, size_t i) {
  for (size_t j = i + 1; j < list.size(); ++j) {
    if (list[j].indent == list[i].indent) return static_cast<int32_t>(j);
  }
  return static_cast<int32_t>(list.size());
}
int32_t BackSameIndent(const std::vector<Game_EventCommand>& list, size_t i) {
  for (size_t j = i; j-- > 0;) {
    if (list[j].indent == list[i].indent) return static_cast<int32_t>(j);
  }
  return -1;
}

TEST(CommandPlanTest, SkipTargetsAndRowsMatchTheScans) {
  std::mt19937 random(7);
  const int32_t codes[] = {103, 111, 121, 170, 401, 420, 498, 499, 212, 108, 1002, -1};
  for (int round = 0; round < 50; ++round) {
    std::vector<Game_EventCommand> list(1 + random() % 60);
    for (Game_EventCommand& command : list) {
      command.args = {codes[random() % std::size(codes)]};
      command.indent = static_cast<uint8_t>(random() % 6);
    }
    PrepareCommandList(list);
    for (size_t i = 0; i < list.size(); ++i) {
      const Game_CommandPlan& plan = list[i].plan;
      ASSERT_TRUE(PlanIsCurrent(list[i], static_cast<int32_t>(i), list.size()));
      EXPECT_EQ(plan.next, NextSameIndent(list, i)) << round << " " << i;
      EXPECT_EQ(plan.back, BackSameIndent(list, i)) << round << " " << i;
      const Game_CommandEntry* entry = FindCommandEntry(list[i].Code());
      if (plan.step == kStepPass) {
        EXPECT_TRUE(!entry || entry->handler == &Game_Interpreter::CmdNothing);
        size_t end = i;
        while (end < list.size() && list[end].plan.step == kStepPass) ++end;
        EXPECT_EQ(plan.passEnd, static_cast<int32_t>(end));
      } else {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(&CommandTable()[plan.row], entry);
      }
    }
  }
}

TEST(CommandPlanTest, APlanIsNotComparedAndACopyMovedElsewhereIsNotCurrent) {
  std::vector<Game_EventCommand> list(3);
  PrepareCommandList(list);
  Game_EventCommand fresh;
  EXPECT_EQ(list[1], fresh);
  // The same command at another place, or in a list of another length, needs a new plan.
  std::vector<Game_EventCommand> other = {list[1], list[0]};
  EXPECT_FALSE(PlanIsCurrent(other[0], 0, other.size()));
  EXPECT_FALSE(PlanIsCurrent(other[1], 1, other.size()));
}

class FormsTest : public ScriptFixture {
 protected:
  struct Outcome {
    std::vector<int32_t> variables;
    std::vector<int32_t> pcs;  // pc after each frame
    std::vector<int32_t> budgets;
    std::vector<int32_t> branchStates;
    size_t boxes = 0;
    bool operator==(const Outcome&) const = default;
  };

  // Runs `script` for `frames` frames from the same start, with the forms or through the
  // handlers.
  Outcome Run(const std::vector<Game_EventCommand>& script, bool forms, int frames) {
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    // Every draw differs, so a draw more or less shows.
    InterpreterServices().nextRandom = [draw = 0u]() mutable { return draw++ * 2654435761u; };
    for (int32_t n = 0; n < 100; ++n) SetVar(n, (n * 37) % 11 - 5);
    G().DebugWindowOpen = forms ? 0 : 1;
    G().ValueWatchSet = forms ? std::set<int32_t>{} : std::set<int32_t>{9999999};
    boxes.clear();
    ctx.Reset(false);
    Start(script);
    Outcome out;
    for (int f = 0; f < frames && ctx.commands(); ++f) {
      G().GameScreen.commandsThisFrame = 4999000;  // a frame's budget ends inside the script
      ctx.Update();
      out.pcs.push_back(ctx.pc);
      out.budgets.push_back(G().GameScreen.commandsThisFrame);
    }
    for (int32_t n = 0; n < 100; ++n) out.variables.push_back(Var(n));
    out.branchStates.assign(ctx.branchStates.begin(), ctx.branchStates.begin() + 10);
    out.boxes = boxes.size();
    return out;
  }
};

// Random scripts of loops, branches on numbers and variable operations of every flag: the
// forms and the handlers leave the same state frame after frame.
TEST_F(FormsTest, RandomScriptsLeaveTheSameStateWithFormsAndThroughTheHandlers) {
  std::mt19937 random(11);
  auto operand = [&random](bool& literal) {
    literal = random() % 2;
    switch (random() % 5) {
      case 0:
        return static_cast<int32_t>(random() % 2000) - 1000;
      case 1:
        return V(static_cast<int32_t>(random() % 100));
      case 2:
        return V(static_cast<int32_t>(100 + random() % 3));  // past the set: reads 0
      case 3:
        return 8000000 + static_cast<int32_t>(random() % 10);  // a random number
      default:
        return V(static_cast<int32_t>(random() % 8));
    }
  };
  for (int round = 0; round < 40; ++round) {
    std::vector<Game_EventCommand> script = {Cmd(179, {5 + static_cast<int32_t>(random() % 5)})};
    uint8_t indent = 1;
    for (int i = 0; i < 30; ++i) {
      bool l1 = false;
      bool l2 = false;
      switch (random() % 4) {
        case 0:
        case 1: {
          const int32_t a = operand(l1);
          const int32_t b = operand(l2);
          int32_t flags = (l1 ? kLit1 : 0) | (l2 ? kLit2 : 0) |
                          Kind(static_cast<int32_t>(random() % 16)) |
                          Op(static_cast<int32_t>(random() % 16));
          if (random() % 4 == 0) flags |= 0x1;  // narrow
          if (random() % 8 == 0) flags |= 0x2;  // real
          const int32_t target = V(static_cast<int32_t>(random() % (random() % 8 ? 8 : 103)));
          script.push_back(Calc(target, a, b, flags, indent));
          break;
        }
        case 2: {
          bool literal = false;
          const int32_t right = operand(literal);
          const int32_t op = static_cast<int32_t>(random() % 8);
          script.push_back(
              Cmd(111, {1, V(static_cast<int32_t>(random() % 8)), right, op | (literal ? 0x10 : 0)},
                  indent));
          script.push_back(Cmd(401, {1}, indent));
          script.push_back(Calc(V(90), 1, 0, kLits | Kind(1), indent + 1));
          script.push_back(Cmd(420, {0}, indent));
          script.push_back(Calc(V(91), 1, 0, kLits | Kind(1), indent + 1));
          script.push_back(Cmd(499, {}, indent));
          break;
        }
        default:
          script.push_back(Cmd(103, {}, indent));
          break;
      }
    }
    script.push_back(Cmd(498));
    const Outcome forms = Run(script, true, 8);
    const Outcome handlers = Run(script, false, 8);
    ASSERT_EQ(forms, handlers) << "round " << round;
  }
}

// The sum shape (operator 0, kind = or +=) and the branch on one condition have forms of
// their own: at the limits of the numbers (sums that clamp, the lowest int32), with literal
// and variable operands, they leave what the handlers leave.
TEST_F(FormsTest, SumsAndOneConditionBranchesAtTheLimitsMatchTheHandlers) {
  const int32_t values[] = {INT32_MIN, -2000000001, -2000000000, -1,       0,
                            1,         1999999999,  2000000000,  INT32_MAX};
  std::vector<Game_EventCommand> script = {Cmd(179, {3})};
  int32_t n = 0;
  for (int32_t a : values) {
    for (int32_t b : values) {
      ++n;
      const int32_t target = V(n % 20);
      script.push_back(Calc(target, a, b, kLits | Kind(n % 2), 1));
      script.push_back(Calc(V(20 + n % 20), target, b, kLit2 | Kind(1), 1));
      script.push_back(Calc(V(40 + n % 20), b, V(20 + n % 20), kLit1 | Kind(n % 2), 1));
      const bool literal = n % 3 != 0;
      script.push_back(
          Cmd(111, {1, target, literal ? b : V(40 + n % 20), (n % 8) | (literal ? 0x10 : 0)}, 1));
      script.push_back(Cmd(401, {1}, 1));
      script.push_back(Calc(V(90), 1, 0, kLits | Kind(1), 2));
      script.push_back(Cmd(420, {0}, 1));
      script.push_back(Calc(V(91), 1, 0, kLits | Kind(1), 2));
      script.push_back(Cmd(499, {}, 1));
    }
  }
  script.push_back(Cmd(498));
  EXPECT_EQ(Run(script, true, 4), Run(script, false, 4));
}

// The sums of two constants into a normal variable are worked out once, when the list is
// planned. Operands without the literal flag are constants too when their ID lies below the
// variables (it reads as itself, down to the lowest int32); targets past the normal
// variables, in a spare set, or missing, and operands that are variables, take the general
// forms. All leave what the handlers leave.
TEST_F(FormsTest, ConstantSumsWorkedOutOnceMatchTheHandlers) {
  const int32_t values[] = {INT32_MIN, -2000000001, -1000000, -1, 0, 1, 999999, 1000000};
  const int32_t targets[] = {V(0), V(7), V(99), V(100), V(100000), 2100003, 999};
  std::vector<Game_EventCommand> script = {Cmd(179, {3})};
  int32_t n = 0;
  for (int32_t a : values) {
    for (int32_t b : values) {
      for (int32_t flags : {0, kLits, kLit1, kLit2}) {
        ++n;
        // Set, then add: twice a large sum clamps.
        const int32_t target = targets[n % std::size(targets)];
        script.push_back(Calc(target, a, b, flags, 1));
        script.push_back(Calc(target, a, b, flags | Kind(1), 1));
        script.push_back(Calc(V(20 + n % 20), target, 0, kLit2 | Kind(1), 1));
      }
    }
  }
  script.push_back(Cmd(498));
  EXPECT_EQ(Run(script, true, 4), Run(script, false, 4));
}

// A normal set longer than the IDs it owns: the ID past them names the next set's first
// variable, for the forms as for the handlers.
TEST_F(FormsTest, IdsPastTheNormalVariablesNameTheNextSet) {
  G().GameVariables.Reset(1, std::vector<int32_t>{100001, 3});
  Start({Calc(2100000, 5, 0, kLits), Calc(V(99999), 2100000, 1, kLit2),
         Calc(V(1), 2100000, 0, kLit2 | Kind(1)), Cmd(111, {1, 2100000, 5, 0x10 | 2}),
         Cmd(401, {1}), Calc(V(2), 1, 0, kLits, 1), Cmd(499)});
  RunToEnd();
  const Game_Variables& vars = G().GameVariables;
  EXPECT_EQ(vars.variableSets[1][0], 5);
  EXPECT_EQ(vars.variableSets[0][99999], 6);
  EXPECT_EQ(vars.variableSets[0][1], 5);
  EXPECT_EQ(vars.variableSets[0][2], 1);
  EXPECT_EQ(vars.variableSets[0][100000], 0);
}

// A loop end goes back past the run of commands with nothing to run after its loop start in
// one step (a loop of nothing else comes straight back to its end), yet the budget counts
// each of them and a frame stops at exactly the budget wherever it falls in that run. The
// reference: the same lists with each of those commands replaced by one that runs.
TEST_F(FormsTest, LoopEndsPassTheCommentsAfterTheirStartOneByOne) {
  struct Outcome {
    std::vector<int32_t> pcs;
    std::vector<int32_t> budgets;
    std::vector<int32_t> counters;
    int32_t body = 0;
    int32_t after = 0;
    bool operator==(const Outcome&) const = default;
  };
  const auto run = [this](const std::vector<Game_EventCommand>& script, int32_t perFrame) {
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    ctx.Reset(false);
    Start(script);
    Outcome out;
    for (int f = 0; f < 300 && ctx.commands(); ++f) {
      G().GameScreen.commandsThisFrame = kCommandBudget - perFrame;
      ctx.Update();
      out.pcs.push_back(ctx.pc);
      out.budgets.push_back(G().GameScreen.commandsThisFrame);
      out.counters.push_back(ctx.loopCounters.empty() ? -1 : ctx.loopCounters.back());
    }
    out.body = Var(1);
    out.after = Var(2);
    return out;
  };
  for (int32_t start : {170, 179}) {
    for (int comments = 1; comments <= 4; ++comments) {
      for (bool body : {false, true}) {
        std::vector<Game_EventCommand> script = {Cmd(start, {9})};
        std::vector<Game_EventCommand> reference = script;
        for (int i = 0; i < comments; ++i) {
          script.push_back(Cmd(103, {}, 1));
          reference.push_back(Calc(V(19), 0, 0, kLits, 1));
        }
        if (body) {
          for (std::vector<Game_EventCommand>* list : {&script, &reference}) {
            list->push_back(Calc(V(1), 1, 0, kLits | Kind(1), 1));
            list->push_back(Cmd(103, {}, 1));
          }
        }
        for (std::vector<Game_EventCommand>* list : {&script, &reference}) {
          list->push_back(Cmd(498));
          list->push_back(Calc(V(2), 1, 0, kLits | Kind(1)));
        }
        for (int32_t perFrame = 1; perFrame <= 2 * comments + 5; ++perFrame) {
          ASSERT_EQ(run(script, perFrame), run(reference, perFrame))
              << start << " " << comments << " " << body << " " << perFrame;
        }
      }
    }
  }
}

// A list whose false branch skips a long block, and a loop end that finds its start by the
// plan, also where the list is malformed (no later command of the indent, no earlier start).
TEST_F(FormsTest, SkipsAndLoopEndsFollowTheIndents) {
  std::vector<Game_EventCommand> script = {Cmd(179, {3}), Cmd(111, {1, V(0), 1, 2 | 0x10}, 1),
                                           Cmd(401, {1}, 1)};
  for (int i = 0; i < 500; ++i) script.push_back(Calc(V(1), 1, 0, kLits | Kind(1), 2));
  script.push_back(Cmd(499, {}, 1));
  script.push_back(Calc(V(2), 1, 0, kLits | Kind(1), 1));
  script.push_back(Cmd(498));
  SetVar(0, 0);
  Start(script);
  RunToEnd();
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(Var(2), 3);

  // A loop end without an earlier command of its indent leaves the loop; a case marker
  // without a later one ends the run.
  Start({Cmd(179, {2}, 1), Calc(V(3), 1, 0, kLits | Kind(1), 2), Cmd(498, {}, 3),
         Calc(V(4), 1, 0, kLits | Kind(1), 0), Cmd(401, {9}, 5), Calc(V(5), 1, 0, kLits, 0)});
  RunToEnd();
  EXPECT_EQ(Var(3), 1);
  EXPECT_EQ(Var(4), 1);
  EXPECT_EQ(Var(5), 0);
  EXPECT_EQ(ctx.commands(), nullptr);
}

// A list put together from commands of a prepared list is planned again before it runs.
TEST_F(FormsTest, AListBuiltFromPlannedCommandsIsPlannedAgain) {
  std::vector<Game_EventCommand> first =
      Script({Cmd(170), Calc(V(1), 1, 0, kLits | Kind(1), 1), Cmd(111, {1, V(1), 3, 2 | 0x10}, 1),
              Cmd(401, {1}, 1), Cmd(171, {}, 2), Cmd(499, {}, 1), Cmd(498)});
  PrepareCommandList(first);
  // Two commands in front: every index moves.
  std::vector<Game_EventCommand> second = {Calc(V(2), 7, 0, kLits), Cmd(103)};
  second.insert(second.end(), first.begin(), first.end());
  ctx.RunOwnCopy(second);
  RunToEnd();
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 7);
}

}  // namespace
