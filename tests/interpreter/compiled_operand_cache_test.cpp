// The compiled forms keep the cells their operands resolved to from one run to the next. A
// loop of compiled arithmetic, a compiled branch and a compiled database write runs a few
// frames; then the variable sets, the common events' self slots or the database rows are
// laid out again while the loop is still running, and the loop goes on. Compiled and plain
// must end with the same stores, and the compiled loop must keep counting in the new rows:
// a cache that outlived the layout would write into freed rows (an ASan report) or lose
// the counts. Also the budget stopping a run of compiled commands that the dispatcher runs
// in one go.
#include <functional>
#include <utility>

#include "data/database.h"
#include "script_fixture.h"
#include "writers/database_writer.h"

namespace compiled_operand_cache_test {

namespace {

constexpr int32_t kEvent = 1;
constexpr int32_t Self(int32_t n) {
  return 1600000 + n;
}
constexpr int32_t kLiteralRight = 0x10;

// An endless loop of one pass per frame: v1 += 1; self3 = self3 + v1; if self3 >= 6 then
// v2 += 1 else v3 += 1; the variable database's type 1 row 2 item 0 += v1; wait a frame.
std::vector<Game_EventCommand> Loop() {
  return Script({Cmd(170), Calc(V(1), 1, 0, Kind(1), 1), Calc(Self(3), Self(3), V(1), 0, 1),
                 Cmd(111, {1, Self(3), 6, 1 | kLiteralRight}, 1), Cmd(401, {1}, 1),
                 Calc(V(2), 1, 0, Kind(1), 2), Cmd(420, {0}, 1), Calc(V(3), 1, 0, Kind(1), 2),
                 Cmd(499, {}, 1), Cmd(250, {1, 2, 0, 1 << 4, V(1)}, 1), Cmd(180, {1}, 1),
                 Cmd(498)});
}

struct Stores {
  std::vector<std::vector<int32_t>> sets;
  std::vector<std::vector<int32_t>> selfNumbers;
  std::vector<Game_DbTypeData> variableDb;
  bool operator==(const Stores&) const = default;
};

struct Change {
  const char* what;
  std::function<void()> apply;
};

class CompiledOperandCacheTest : public ScriptFixture {
 protected:
  // Runs the loop for three frames, applies `change`, runs three more.
  Stores Run(const Change& change, bool compiled) {
    Game_Globals& g = G();
    g.CommonEvents.assign(3, Game_CommonEvent{});
    g.CommonEvents[kEvent].commands = Loop();
    g.GameVariables.Reset(3, std::vector<int32_t>{100});
    g.VariableDatabase = Game_Database{};
    AddDatabaseType(g.VariableDatabase, "Unused", {1000}, 1);
    AddDatabaseType(g.VariableDatabase, "Garden", {1000}, 3);
    if (compiled) {
      g.GameVariables.CompileCommonEvents();
      const std::vector<Game_EventCommand>& list = g.CommonEvents[kEvent].commands;
      EXPECT_EQ(list[1].Code(), 210010);
      EXPECT_EQ(list[2].Code(), 210000);
      EXPECT_EQ(list[3].Code(), 111001);
      EXPECT_EQ(list[9].Code(), 250100);
    }
    ctx.Reset(false);
    ctx.RunCommonEventList(g.CommonEvents, kEvent);
    ctx.commonEventId = kEvent;
    for (int i = 0; i < 3; ++i) Frame();
    // Three passes: v1 1, 2, 3; self3 1, 3, 6.
    EXPECT_EQ(Var(1), 3);
    EXPECT_EQ(g.GameVariables.commonSelfNumbers[kEvent][3], 6);
    change.apply();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_NE(ctx.commands(), nullptr) << "the loop ended";
    return {g.GameVariables.variableSets, g.GameVariables.commonSelfNumbers,
            g.VariableDatabase.typeData};
  }
};

TEST_F(CompiledOperandCacheTest, ARelaidStoreMidRunKeepsTheCompiledLoopRight) {
  const Change changes[] = {
      {"the store reset with larger sets (the test-play reload, a new game)",
       [] {
         G().GameVariables.Reset(3, std::vector<int32_t>{400, 50});
       }},
      {"the store reset with fewer common events and smaller sets",
       [] {
         G().GameVariables.Reset(2, std::vector<int32_t>{4});
         G().GameVariables.SetNumber(V(1), 10);
       }},
      {"the store replaced by a loaded one",
       [] {
         Game_Variables loaded;
         loaded.Reset(3, std::vector<int32_t>{200});
         loaded.SetNumber(V(1), 40);
         loaded.commonSelfNumbers[kEvent][3] = 1;
         G().GameVariables = std::move(loaded);
       }},
      {"the store replaced by a copy of itself",
       [] {
         const Game_Variables copy = G().GameVariables;
         G().GameVariables.Reset(3, std::vector<int32_t>{100});
         G().GameVariables = copy;
       }},
      {"the database row written removed, then more rows",
       [] {
         G().VariableDatabase.SetDataCount(1, 2);
         G().VariableDatabase.SetDataCount(1, 9);
       }},
      {"the database row written removed", [] { G().VariableDatabase.SetDataCount(1, 1); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const Stores plain = Run(change, false);
    const Stores compiled = Run(change, true);
    EXPECT_EQ(compiled, plain);
  }
}

TEST_F(CompiledOperandCacheTest, TheLoopCountsOnInTheNewRows) {
  // Concrete values for one change, so that a plain form gone wrong the same way as the
  // compiled one would not pass unseen.
  const Stores after = Run({"a larger store",
                            [] {
                              G().GameVariables.Reset(3, std::vector<int32_t>{400});
                              G().GameVariables.SetNumber(V(1), 100);
                            }},
                           true);
  // v1 101..103; self3 (reset to 0) 101, 203, 306: every pass takes the first case.
  EXPECT_EQ(after.sets[0][1], 103);
  EXPECT_EQ(after.selfNumbers[kEvent][3], 306);
  EXPECT_EQ(after.sets[0][2], 3);
  EXPECT_EQ(after.sets[0][3], 0);
  // Row 2 item 0: 1 + 2 + 3 before, then 101 + 102 + 103.
  EXPECT_EQ(G().VariableDatabase.GetNumber(1, 2, 0), 6 + 306);
}

TEST_F(CompiledOperandCacheTest, TheBudgetStopsARunOfCompiledCommandsWhereThePlainFormStops) {
  // v1 += 1; v2 += v1 in an endless loop: three commands count per pass in both forms (the
  // two operations and the loop end), so both stop at the same command of every frame.
  for (const bool compiled : {false, true}) {
    SCOPED_TRACE(compiled ? "compiled" : "plain");
    Game_Globals& g = G();
    g.CommonEvents.assign(3, Game_CommonEvent{});
    g.CommonEvents[kEvent].commands =
        Script({Cmd(170), Calc(V(1), 1, 0, Kind(1), 1), Calc(V(2), V(2), V(1), 0, 1), Cmd(498)});
    g.GameVariables.Reset(3, std::vector<int32_t>{100});
    if (compiled) {
      g.GameVariables.CompileCommonEvents();
      ASSERT_EQ(g.CommonEvents[kEvent].commands[3].Code(), 498000);
    }
    ctx.Reset(false);
    ctx.RunCommonEventList(g.CommonEvents, kEvent);
    ctx.commonEventId = kEvent;
    // 11 commands left: the loop start, three passes, and the first operation of a fourth.
    // (The dispatcher alone: the update would report the budget spent.)
    g.GameScreen.commandsThisFrame = kCommandBudget - 11;
    ctx.ExecuteCommands();
    ++ctx.pc;  // as the update goes on after a stop
    EXPECT_EQ(g.GameScreen.commandsThisFrame, kCommandBudget);
    EXPECT_EQ(Var(1), 4);
    EXPECT_EQ(Var(2), 1 + 2 + 3);
    // 5 more: the rest of that pass, then a whole one.
    g.GameScreen.commandsThisFrame = kCommandBudget - 5;
    ctx.ExecuteCommands();
    EXPECT_EQ(Var(1), 5);
    EXPECT_EQ(Var(2), 1 + 2 + 3 + 4 + 5);
  }
}

}  // namespace

}  // namespace compiled_operand_cache_test
