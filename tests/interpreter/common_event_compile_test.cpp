// The common-event compilation: a table of small programs run plain and compiled from the
// same stores must leave the same variables, self slots, database cells and reports; what
// the compiler writes into a list (and leaves plain); recompiling; and the fast forms' own
// results (wrapping arithmetic, division by zero) and fallbacks when a slot is gone.
#include <climits>
#include <set>
#include <string>

#include "data/database.h"
#include "interpreter/common_event_compile.h"
#include "platform/headless.h"
#include "platform/timer.h"
#include "script_fixture.h"
#include "writers/database_writer.h"

namespace common_event_compile_test {

namespace {

// Variable IDs: the running common event's self slot n, common event 2's slot n, and a
// number cell of the variable database (type 1) or the user database (type 0).
constexpr int32_t Self(int32_t n) {
  return 1600000 + n;
}
constexpr int32_t OtherSelf(int32_t n) {
  return 15000000 + 2 * 100 + n;
}
constexpr int32_t VCell(int32_t data, int32_t item) {
  return 1100000000 + 1 * 1000000 + data * 100 + item;
}
constexpr int32_t kLiteralRight = 0x10;
constexpr int32_t kEvent = 1;

// 250's option word: operator, database, direction; and a read.
constexpr int32_t DbOp(int32_t op) {
  return op << 4;
}
constexpr int32_t kUserDb = 2 << 8;
constexpr int32_t kRead = 1 << 12;

struct Condition {
  int32_t left, right, flags;
};
Game_EventCommand Branch(std::initializer_list<Condition> conditions, uint8_t indent = 0) {
  Game_EventCommand command = Cmd(111, {static_cast<int32_t>(conditions.size())}, indent);
  for (const Condition& c : conditions) {
    command.args.insert(command.args.end(), {c.left, c.right, c.flags});
  }
  return command;
}
// target = a (op) b, assigned by `kind`; operands below 1,000,000 are their own value.
Game_EventCommand Op3(int32_t target, int32_t a, int32_t op = 0, int32_t b = 0, int32_t kind = 0,
                      uint8_t indent = 0) {
  return Calc(target, a, b, Kind(kind) | Op(op), indent);
}
Game_EventCommand Db(int32_t type, int32_t data, int32_t item, int32_t option, int32_t value,
                     std::vector<std::string> strings = {}) {
  return Cmd(250, {type, data, item, option, value}, 0, std::move(strings));
}

struct Snapshot {
  std::vector<std::vector<int32_t>> sets;
  std::vector<std::vector<int32_t>> selfNumbers;
  std::vector<Game_DbTypeData> variableDb;
  std::vector<std::string> boxes;
  bool operator==(const Snapshot&) const = default;
};

class CompileTest : public ScriptFixture {
 protected:
  CompileTest() {
    Game_Globals& g = G();
    g.CommonEvents.resize(3);
    for (size_t i = 0; i < g.CommonEvents.size(); ++i) {
      g.CommonEvents[i].id = static_cast<int32_t>(i);
    }
    // Variable database: type 0 unused, type 1 "Garden" with two number items and a text,
    // three rows. User database type 0: two number items, two rows.
    AddDatabaseType(g.VariableDatabase, "Unused", {1000}, 1);
    AddDatabaseType(g.VariableDatabase, "Garden", {1000, 1001, 2000}, 3, {5, 0, 0});
    g.VariableDatabase.types[1].itemNames = {"Height", "Water", "Name"};
    AddDatabaseType(g.UserDatabase, "Seeds", {1000, 1001}, 2);
    g.UserDatabase.typeData[0].rows[1].numberCells = {70, 71};
    g.DbTypeNameMaps[0]["Garden"] = 1;
    g.DbItemNameMaps[0].resize(2);
    g.DbItemNameMaps[0][1]["Water"] = 1;
    variableDb_ = g.VariableDatabase.typeData;
  }

  // Fresh stores: variables 0..99 and self slots of the three events from `values`.
  void Prepare(const std::vector<std::pair<int32_t, int32_t>>& values) {
    Game_Globals& g = G();
    g.GameVariables.Reset(3, std::vector<int32_t>{100});
    g.VariableDatabase.typeData = variableDb_;
    for (const auto& [id, value] : values) g.GameVariables.SetNumber(id, value);
    boxes.clear();
  }

  // Runs common event 1 to its end (a budget of frames) and takes the stores.
  Snapshot RunEvent() {
    ctx.Reset(false);
    ctx.RunCommonEventList(G().CommonEvents, kEvent);
    ctx.commonEventId = kEvent;
    RunToEnd(50);
    EXPECT_EQ(ctx.commands(), nullptr) << "the run did not end";
    Snapshot s{G().GameVariables.variableSets,
               G().GameVariables.commonSelfNumbers,
               G().VariableDatabase.typeData,
               {}};
    for (const ErrorBoxRecord& box : boxes) s.boxes.push_back(box.line1);
    return s;
  }

  std::vector<Game_EventCommand>& List() { return G().CommonEvents[kEvent].commands; }

  std::set<int32_t> Codes() {
    std::set<int32_t> codes;
    for (const Game_EventCommand& command : List()) codes.insert(command.Code());
    return codes;
  }

  std::vector<Game_DbTypeData> variableDb_;
};

struct Program {
  const char* what;
  std::vector<Game_EventCommand> commands;
  std::vector<std::pair<int32_t, int32_t>> values;
  std::vector<int32_t> compiledCodes;  // codes the compiled list must hold
};

// Well-formed programs whose values stay clear of overflow, where the plain and the fast
// forms agree by definition.
std::vector<Program> Programs() {
  const std::vector<std::pair<int32_t, int32_t>> some = {
      {V(2), 17}, {V(3), 5}, {V(4), -40}, {V(20), 3}, {OtherSelf(4), 9}, {Self(3), 6}};
  return {
      {"every assignment kind and operator on sets and self slots",
       {Op3(V(1), V(2), 0, V(3)),
        Op3(V(4), V(2), 1, 7, 1),
        Op3(V(5), V(2), 2, V(3), 2),
        Op3(V(6), 3, 0, V(3), 3),
        Op3(V(7), 10, 1, 3, 4),  // ÷= the constant 7
        Op3(V(8), V(2), 0, V(3), 4),
        Op3(V(9), V(2), 0, 0, 5),
        Op3(V(10), V(2), 3, V(3)),
        Op3(V(11), V(2), 4, V(3)),
        Op3(V(12), V(2), 5, V(3)),
        Op3(V(13), V(3), 0, 0, 6),
        Op3(V(14), V(3), 0, 0, 7),
        Op3(V(15), V(4), 0, 0, 8),
        Op3(V(16), V(2), 0, V(3), 9),
        Op3(V(17), 300, 0, 0, 10),
        Op3(V(18), V(2), 0, 880, 11),
        Op3(V(19), V(2), 0, 0, 12),
        Op3(Self(3), OtherSelf(4), 2, Self(3), 1),
        Op3(OtherSelf(5), Self(3), 1, 1),
        Op3(V(21), V(2), 9, V(3))},
       some,
       {210000, 210011, 210022, 210030, 210041, 121}},
      {"division and remainder by zero",
       {Op3(V(1), V(0), 0, 0, 4), Op3(V(2), V(0), 0, 0, 5), Op3(V(3), V(4), 3, V(0)),
        Op3(V(5), V(4), 4, V(0)), Op3(V(6), V(4), 3, V(0), 9)},
       {{V(1), 40}, {V(2), 40}, {V(4), -13}},
       {121}},
      {"nested branches with literal and slot operands",
       {Branch({{V(2), 17, 2 | kLiteralRight}}),
        Cmd(401, {1}),
        Branch({{V(3), V(20), 4}, {V(3), 5, 2 | kLiteralRight}, {Self(3), 6, 1}}, 1),
        Cmd(401, {1}, 1),
        Op3(V(30), 1, 0, 0, 0, 2),
        Cmd(401, {2}, 1),
        Op3(V(30), 2, 0, 0, 0, 2),
        Cmd(401, {3}, 1),
        Op3(V(30), 3, 0, 0, 0, 2),
        Cmd(420, {0}, 1),
        Op3(V(30), 4, 0, 0, 0, 2),
        Cmd(499, {}, 1),
        Cmd(420, {0}),
        Op3(V(31), 1, 0, 0, 0, 1),
        Cmd(499),
        Branch({{V(2), 16, 0 | kLiteralRight}, {V(4), 8, 6 | kLiteralRight}}),
        Cmd(401, {1}),
        Op3(V(32), 1, 0, 0, 0, 1),
        Cmd(401, {2}),
        Op3(V(32), 2, 0, 0, 0, 1),
        Cmd(499),
        Branch({{V(4), V(2), 5}, {V(4), 0, 3 | kLiteralRight}}),
        Cmd(401, {1}),
        Op3(V(33), 1, 0, 0, 0, 1),
        Cmd(401, {2}),
        Op3(V(33), 2, 0, 0, 0, 1),
        Cmd(499),
        Branch({{V(2), 99, 0 | kLiteralRight}}),
        Cmd(401, {1}),
        Op3(V(34), 1, 0, 0, 0, 1),
        Cmd(499),
        Branch({{V(20), 1, 6}}),
        Cmd(401, {1}),
        Op3(V(35), 1, 0, 0, 0, 1),
        Cmd(420, {0}),
        Op3(V(35), 2, 0, 0, 0, 1),
        Cmd(499)},
       some,
       {111002, 111000, 111006, 111}},
      {"counted, skipped, endless loops with break and continue",
       {Cmd(179, {3}),
        Op3(V(1), V(1), 0, 1, 0, 1),
        Cmd(179, {V(20)}, 1),
        Op3(V(2), V(2), 0, 1, 0, 2),
        Branch({{V(2), 5, 0 | kLiteralRight}}, 2),
        Cmd(401, {1}, 2),
        Cmd(176, {}, 3),
        Cmd(499, {}, 2),
        Op3(V(3), V(3), 0, 1, 0, 2),
        Cmd(498, {}, 1),
        Cmd(498),
        Cmd(179, {0}),
        Op3(V(4), 1, 0, 0, 0, 1),
        Cmd(498),
        Cmd(170),
        Op3(V(5), V(5), 0, 1, 0, 1),
        Branch({{V(5), 4, 1 | kLiteralRight}}, 1),
        Cmd(401, {1}, 1),
        Cmd(171, {}, 2),
        Cmd(499, {}, 1),
        Cmd(498)},
       some,
       {176000, 171000, 179000, 498000, 498001}},
      {"comment runs and labels forward and back",
       {Cmd(103), Cmd(103), Cmd(103), Cmd(212, {}, 0, {"top"}), Op3(V(1), V(1), 0, 1),
        Branch({{V(1), 3, 4 | kLiteralRight}}), Cmd(401, {1}), Cmd(213, {}, 1, {"top"}), Cmd(499),
        Cmd(170), Op3(V(2), V(2), 0, 1, 0, 1), Cmd(213, {}, 1, {"out"}), Cmd(498),
        Cmd(212, {}, 0, {"out"}), Cmd(103)},
       some,
       {103000, 213}},
      {"database writes and reads by number and by name",
       {Db(1, 0, 0, DbOp(1), V(2)), Db(1, V(20), 1, DbOp(0), 44), Db(1, 2, 1, DbOp(5), V(3)),
        Db(1, 1, 0, kRead | DbOp(0), V(40)), Db(0, 1, 1, kRead | kUserDb | DbOp(1), V(41)),
        Db(0, 0, 0, 0x10000 | 0x40000 | DbOp(0), V(3), {"", "Garden", "", "Water"}),
        Db(1, 0, 0, kRead | DbOp(3), Self(3)),
        Db(1, 0, 0, DbOp(5), V(0)),   // remainder by 0: the cell (22) becomes 0
        Db(1, 1, 0, DbOp(4), V(0))},  // division by 0 leaves the cell
       {{V(2), 17}, {V(3), 5}, {V(20), 1}, {V(41), 1}, {Self(3), 6}},
       {250100, 250101}},
      {"database cells the fast path leaves to the plain command",
       {Db(1, 10, 0, DbOp(0), V(2)),     // grows the type to 11 rows
        Db(1, V(21), 0, DbOp(0), V(2)),  // a negative row: the report
        Op3(VCell(2, 1), V(2), 0, 5),    // a cell target
        Db(0, 0, 0, 0x10000 | DbOp(0), V(2), {"", "Nothing", "", ""})},  // name not found
       {{V(2), 17}, {V(21), -4}},
       {250100, 210000}},
  };
}

TEST_F(CompileTest, CompiledProgramsLeaveWhatPlainOnesLeave) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.what);
    List() = Script(program.commands);
    Prepare(program.values);
    const Snapshot plain = RunEvent();

    List() = Script(program.commands);
    Prepare(program.values);
    G().GameVariables.CompileCommonEvents();
    const std::set<int32_t> codes = Codes();
    for (int32_t code : program.compiledCodes) EXPECT_TRUE(codes.count(code)) << code;
    const std::vector<Game_EventCommand> compiled = List();
    const Snapshot fast = RunEvent();
    EXPECT_EQ(plain.sets, fast.sets);
    EXPECT_EQ(plain.selfNumbers, fast.selfNumbers);
    EXPECT_EQ(plain.variableDb, fast.variableDb);
    EXPECT_EQ(plain.boxes, fast.boxes);

    // Compiling a compiled list changes nothing.
    G().GameVariables.CompileCommonEvents();
    EXPECT_EQ(List(), compiled);
  }
}

// Setting a list back to plain passes over commands that are plain already; any one
// leftover of a compilation or a run (a compiled code alone, as a file may hold it, links,
// slots, a plan, cached operands) must still be set back, so that compiling gives what
// compiling the plain list gives.
TEST_F(CompileTest, EveryLeftoverAloneIsSetBackBeforeCompiling) {
  using Leave = void (*)(Game_EventCommand&);
  const std::pair<const char*, Leave> leftovers[] = {
      {"links", [](Game_EventCommand& c) { c.jumpLinks = {1}; }},
      {"slots", [](Game_EventCommand& c) { c.resolvedSlots.resize(1); }},
      {"plan", [](Game_EventCommand& c) { c.plan.index = 0; }},
      {"jump kept by the forms", [](Game_EventCommand& c) { c.operands.SetJump(3); }},
      {"cached operands", [](Game_EventCommand& c) { c.operands.Record().generation = 7; }},
  };
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.what);
    const std::vector<Game_EventCommand> plain = Script(program.commands);
    List() = plain;
    G().GameVariables.CompileCommonEvents();
    const std::vector<Game_EventCommand> compiled = List();

    // Compiled codes with nothing else, as a file holding them reads.
    for (Game_EventCommand& command : List()) {
      command.jumpLinks.clear();
      command.resolvedSlots.clear();
    }
    G().GameVariables.CompileCommonEvents();
    EXPECT_EQ(List(), compiled);

    for (const auto& [what, leave] : leftovers) {
      SCOPED_TRACE(what);
      List() = plain;
      for (Game_EventCommand& command : List()) leave(command);
      ResetCompiledList(List());
      ASSERT_EQ(List(), plain);
      for (const Game_EventCommand& command : List()) {
        EXPECT_TRUE(command.jumpLinks.empty());
        EXPECT_TRUE(command.resolvedSlots.empty());
        EXPECT_EQ(command.plan.index, -1);
        EXPECT_TRUE(command.operands.Invalidated());
        EXPECT_EQ(command.operands.Current(7), nullptr);
      }
      G().GameVariables.CompileCommonEvents();
      EXPECT_EQ(List(), compiled);
    }
  }
}

TEST_F(CompileTest, WhatTheCompilerWritesAndWhatItLeavesPlain) {
  Game_EventCommand valueWatch = Cmd(106, {}, 0, {"ValWatch:ON=2000001"});
  List() = Script({
      Cmd(103),
      Cmd(103),
      Cmd(103),                            // 0..2: one jump over all
      Cmd(103),                            // 3: plain again after 106
      Cmd(106, {}, 0, {"MessageBox:hi"}),  // 4: shows in every mode
      Cmd(103),                            // 5: a single comment
      Op3(V(1), 5, 1, 5, 4),               // 6: ÷= 5 - 5 stays 121
      Branch({{V(1), 1, 2 | kLiteralRight}, {V(2), 1, 2 | kLiteralRight}}),  // 7: no 2nd 401
      Cmd(401, {1}),
      Cmd(420, {0}),
      Cmd(499),               // 8..10
      Db(1, 0, 0, kRead, 5),  // 11: a read into a literal
      Cmd(179, {0}),
      Cmd(498),                                // 12, 13: skipped loop
      valueWatch,                              // 14: a comment outside test play
      Op3(V(1), V(2), 7, V(3)),                // 15: 121 with links
      Branch({{V(1), 1, 9 | kLiteralRight}}),  // 16: no opcode for 9
      Cmd(401, {1}),
      Cmd(499),  // 17, 18
  });
  G().GameVariables.CompileCommonEvents();
  const std::vector<Game_EventCommand>& list = List();
  EXPECT_EQ(list[0].Code(), 103000);
  EXPECT_EQ(list[0].jumpLinks, std::vector<int32_t>{3});
  EXPECT_EQ(list[4].Code(), 106);
  EXPECT_EQ(list[5].Code(), 103);
  EXPECT_EQ(list[6].Code(), 121);
  EXPECT_EQ(list[7].Code(), 111);
  EXPECT_TRUE(list[7].jumpLinks.empty()) << "a branch missing a marker stays plain";
  EXPECT_EQ(list[8].jumpLinks, (std::vector<int32_t>{1, 9}));
  EXPECT_EQ(list[9].Code(), 420000);
  EXPECT_EQ(list[11].Code(), 250);
  EXPECT_EQ(list[12].Code(), 179000);
  EXPECT_EQ(list[12].jumpLinks, std::vector<int32_t>{13});
  EXPECT_EQ(list[13].Code(), 498001);
  EXPECT_EQ(list[14].Code(), 103);
  EXPECT_EQ(list[15].Code(), 121);
  EXPECT_EQ(list[15].jumpLinks.size(), 8u);
  EXPECT_EQ(list[16].Code(), 111);
  EXPECT_TRUE(list[16].jumpLinks.empty());

  // The message box beside comments still shows outside test play.
  Prepare({});
  RunEvent();
  const std::vector<std::string> log = Headless_MessageLog();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("hi"), std::string::npos);
}

TEST_F(CompileTest, AValueWatchInTestPlayLeavesEveryCommonEventPlain) {
  G().TestPlayMode = 1;
  G().CommonEvents[0].commands = Script({Cmd(103), Cmd(103), Op3(V(1), V(2), 0, V(3))});
  List() = Script({Op3(V(1), V(2), 0, V(3))});
  // Compiled once before the watch came (a reload of the common events in test play): the
  // watch sets the lists back.
  G().GameVariables.CompileCommonEvents();
  ASSERT_EQ(List()[0].Code(), 210000);
  G().CommonEvents[2].commands = Script({Cmd(106, {}, 0, {"ValWatch:ON=2000001"})});
  const int32_t before = Time_GetMs();
  G().GameVariables.CompileCommonEvents();
  for (const Game_CommonEvent& event : G().CommonEvents) {
    for (const Game_EventCommand& command : event.commands) {
      EXPECT_LT(command.Code(), 1000);
      EXPECT_TRUE(command.jumpLinks.empty());
    }
  }
  EXPECT_GE(Time_GetMs() - before, 400);
  const std::vector<std::string> titles = Headless_TitleLog();
  ASSERT_FALSE(titles.empty());
  EXPECT_NE(titles.back().find("ValWatch"), std::string::npos);
}

// The fast forms' own results, where they differ from the plain form's clamping.
TEST_F(CompileTest, OpcodesWrapInThirtyTwoBits) {
  struct Case {
    const char* what;
    Game_EventCommand command;
    int32_t code;
    int32_t expected;
  };
  const Case cases[] = {
      {"sum", Op3(V(1), V(2), 0, V(2)), 210000, -294967296},
      {"product", Op3(V(1), V(2), 2, V(3)), 210002, static_cast<int32_t>(2000000000u * 3u)},
      {"INT_MIN ÷= -1", Op3(V(4), 0, 1, 1, 4), 210041, INT_MIN},
      {"INT_MIN ÷ -1 as operator", Op3(V(1), V(4), 3, V(5)), 121, INT_MIN},
      {"INT_MIN mod -1", Op3(V(1), V(4), 4, V(5)), 121, 0},
      {"|INT_MIN|", Op3(V(1), V(4), 0, 0, 8), 121, INT_MIN},
      {"÷= by a zero variable keeps the target", Op3(V(6), V(0), 0, 0, 4), 121, 77},
      {"mod= by a zero variable gives 0", Op3(V(6), V(0), 0, 0, 5), 121, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List() = Script({c.command});
    Prepare({{V(2), 2000000000}, {V(3), 3}, {V(4), INT_MIN}, {V(5), -1}, {V(6), 77}});
    G().GameVariables.CompileCommonEvents();
    EXPECT_EQ(List()[0].Code(), c.code);
    RunEvent();
    const int32_t target = c.command.args[1];
    EXPECT_EQ(G().GameVariables.GetNumber(target), c.expected);
  }
}

TEST_F(CompileTest, AFastRandomOperatorDrawsOnceLikeThePlainForm) {
  int draws = 0;
  InterpreterServices().nextRandom = [&draws] { return static_cast<uint32_t>(++draws * 7); };
  List() = Script({Op3(V(1), 10, 6, 20, 1)});  // += a number from 10 to 20
  Prepare({});
  RunEvent();
  const int32_t plain = Var(1);
  const int plainDraws = draws;
  draws = 0;
  Prepare({});
  G().GameVariables.CompileCommonEvents();
  ASSERT_EQ(List()[0].Code(), 121);
  RunEvent();
  EXPECT_EQ(Var(1), plain);
  EXPECT_EQ(draws, plainDraws);
}

TEST_F(CompileTest, ASlotGoneSinceTheCompilationRunsThePlainForm) {
  // A compiled operation on a variable-database cell; then 252 removes the row under it.
  List() = Script({Op3(VCell(2, 0), V(2), 0, 1), Cmd(252, {1, 2, 0, 1 << 12, 1}),
                   Op3(VCell(2, 0), V(2), 0, 2), Branch({{V(50), 0, 2 | kLiteralRight}}),
                   Cmd(401, {1}), Op3(V(3), 1, 0, 0, 0, 1), Cmd(499)});
  Prepare({{V(2), 10}});
  G().GameVariables.CompileCommonEvents();
  ASSERT_EQ(List()[0].Code(), 210000);
  ASSERT_EQ(List()[2].Code(), 210000);
  ASSERT_EQ(List()[3].Code(), 111002);
  // The variable sets shrink: variable 50 no longer exists, and reads as 0 as plain.
  G().GameVariables.variableSets[0].resize(40);
  RunEvent();
  EXPECT_EQ(G().VariableDatabase.GetNumber(1, 2, 0), 12);
  EXPECT_EQ(G().VariableDatabase.GetDataCount(1), 3);
  EXPECT_EQ(Var(3), 1);
}

}  // namespace

}  // namespace common_event_compile_test
