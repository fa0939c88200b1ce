// The dispatcher and the frame update: outcomes of commands, the shared command budget with
// its report and the resume, waits of frames, unknown and short commands, the inline
// commands with observable effects, and lists made by our writers.
#include <map>

#include "data/data_cursor.h"
#include "interpreter/event_location.h"
#include "platform/timer.h"
#include "script_fixture.h"
#include "writers/event_writer.h"

namespace {

// Records each system variable written through the link in a map, so a test can read back what a
// command set; strings are dropped and always read back empty.
class SystemValues : public SystemValueLink {
 public:
  std::map<int32_t, int32_t> numbers;
  // The map's operator[] inserts 0 for a number never set, so reading an unwritten system variable
  // yields 0 rather than failing.
  int32_t GetSystemVariable(int32_t n) override { return numbers[n]; }
  void SetSystemVariable(int32_t n, int32_t value) override { numbers[n] = value; }
  std::string GetSystemString(int32_t) override { return {}; }
  void SetSystemString(int32_t, const std::string&) override {}
};

using DispatchTest = ScriptFixture;

// Round trip: the list is written with the event writer, read back through a cursor and then run.
// V(1) is computed from V(0) = 5 and the literal 3, giving 15.
TEST_F(DispatchTest, AWriterMadeListRunsToItsEnd) {
  Game_DataWriter out;
  WriteEventCommandList(out, Script({Calc(V(0), 5, 0, kLits), Cmd(103, {}, 0, {"note"}),
                                     Calc(V(1), V(0), 3, kLit2 | Op(2))}));
  Game_DataCursor cursor(out.bytes);
  std::vector<Game_EventCommand> list;
  // The leading int32 read here is the list's count, and the list's commands follow it in the
  // bytes.
  ASSERT_TRUE(ReadEventCommandList(cursor, cursor.ReadInt32(), list));
  ctx.RunOwnCopy(list);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Var(0), 5);
  EXPECT_EQ(Var(1), 15);
  EXPECT_TRUE(boxes.empty());
}

// Each listed code is skipped without a box, and the run carries on to the final calc, which must
// still set V(0) to 7.
TEST_F(DispatchTest, CodesOutsideTheTableAreSkipped) {
  Game_EventCommand noArgs;
  // With no arguments, Code() reads as 0, so this command goes down the same skip path as Cmd(0).
  noArgs.args.clear();  // reads as code 0
  Start({Cmd(108), Cmd(-5), Cmd(250107), Cmd(0), noArgs, Cmd(1000), Cmd(1001),
         Calc(V(0), 7, 0, kLits)});
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Var(0), 7);
  EXPECT_TRUE(boxes.empty());
}

// Code 1002 ends the current pass of the update, but the next pass runs within the same Frame, so
// both calcs land in one frame and the list ends.
TEST_F(DispatchTest, YieldEndsThePassButTheRunGoesOnInTheSameFrame) {
  Start({Calc(V(0), 1, 0, kLits), Cmd(1002), Calc(V(1), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(ctx.commands(), nullptr);
  // Each pass of the update counts against the budget as well as each continued command.
  EXPECT_GE(G().GameScreen.commandsThisFrame, 4);
}

// Each case gives the multiplier, the wait's frame count, and the frame in which the calc after
// the wait first shows. For example, 7 frames at multiplier 1 shows in frame 8 and at multiplier 2
// in frame 5. Zero and negative waits do not hold the list at all.
TEST_F(DispatchTest, WaitLowersByTheFrameMultiplier) {
  struct Case {
    int multiplier;
    int frames;
    int setInFrame;
  };
  for (Case c : {Case{1, 7, 8}, Case{2, 7, 5}, Case{1, 0, 1}, Case{1, -3, 1}}) {
    G().FrameMultiplier = c.multiplier;
    SetVar(0, 0);
    Start({Cmd(180, {c.frames}), Calc(V(0), 1, 0, kLits)});
    int frame = 0;
    // The cap of 20 frames makes a wait that never ends fail the expectation instead of hanging
    // the test.
    while (Var(0) == 0 && frame < 20) {
      Frame();
      ++frame;
    }
    EXPECT_EQ(frame, c.setInFrame) << c.multiplier << " x " << c.frames;
  }
}

// The wait's operand V(5) is read as a variable, so it waits 2 frames. One is left after the first
// frame, and the calc runs in the third frame.
TEST_F(DispatchTest, WaitReadsItsFramesFromAVariable) {
  SetVar(5, 2);
  Start({Cmd(180, {V(5)}), Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(ctx.waitFrames, 1);
  Frame();
  Frame();
  EXPECT_EQ(Var(0), 1);
}

// 2,000,000 passes of a loop whose body is two commands: 6,000,001 commands that never
// yield. The budget stops the first frame, the report makes the context wait 3 frames, and
// the loop then goes on where it stopped.
TEST_F(DispatchTest, TheBudgetStopsAFrameAndTheRunResumesWhereItStopped) {
  // Starting the frame clock now keeps the report's slow-frame line empty, which line2 checks
  // below.
  G().GameScreen.frameStartTime = Time_GetMicros();
  SetVar(50, 2000000);
  Start({Cmd(179, {V(50)}), Calc(V(0), 1, 0, kLit1 | Kind(1), 1), Cmd(103, {}, 1), Cmd(498)});
  Frame();
  // The update's pass took one unit of the budget: 4,999,999 commands ran, the 179 and
  // 1,666,666 whole passes.
  EXPECT_EQ(Var(0), 1666666);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります");
  EXPECT_EQ(boxes[0].line2, "");  // the virtual clock stood still
  // A wait of 2 means the next two frames run nothing. The third frame resumes mid-loop and has
  // enough budget for the remaining 333,334 passes.
  EXPECT_EQ(ctx.waitFrames, 2);
  Frame();
  Frame();
  EXPECT_EQ(Var(0), 1666666);
  Frame();
  EXPECT_EQ(Var(0), 2000000);
  EXPECT_EQ(ctx.commands(), nullptr);
  // The resumed frame stays under the budget, so no second report appears.
  EXPECT_EQ(boxes.size(), 1u);
}

// The slow-frame line appears only past 16 ms per multiplier step. The cases pin both sides: 20
// against 16 ms at multiplier 1, and 34 against 33 ms at multiplier 2.
TEST_F(DispatchTest, TheBudgetReportNamesASlowFrame) {
  struct Case {
    int multiplier;
    int elapsedMs;
    const char* line2;
  };
  for (Case c : {
           Case{1, 20,
                "1フレームの処理時間が 20 "
                "msになっています、1フレームの処理はなるべく16ms以下にしてください"},
           Case{1, 16, ""},
           Case{2, 34,
                "1フレームの処理時間が 34 "
                "msになっています、1フレームの処理はなるべく32ms以下にしてください"},
           Case{2, 33, ""},
       }) {
    boxes.clear();
    G().FrameMultiplier = c.multiplier;
    Start({Cmd(103)});
    // Backdating the frame start by elapsedMs makes the report see that much time spent in the
    // frame.
    G().GameScreen.frameStartTime = Time_GetMicros() - int64_t{c.elapsedMs} * 1000;
    // With the budget already used up, the very next Update reports.
    G().GameScreen.commandsThisFrame = kCommandBudget;
    ctx.Update();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].line2, c.line2);
    EXPECT_EQ(boxes[0].line3, FormatEventLocation());
    // After a report the wait is 3 minus the multiplier: 2 frames at multiplier 1 and 1 frame at
    // multiplier 2.
    EXPECT_EQ(ctx.waitFrames, 3 - c.multiplier);
    EXPECT_EQ(G().GameScreen.commandsThisFrame, 0);
  }
}

// While a reset is pending, the update runs nothing: pc stays 0 and the budget is barely touched.
// Once the flag is cleared, the command runs on the next frame.
TEST_F(DispatchTest, NoCommandRunsWhileAResetIsPending) {
  G().GameScreen.resetPending = true;
  Start({Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(Var(0), 0);
  EXPECT_EQ(ctx.pc, 0);
  EXPECT_LT(G().GameScreen.commandsThisFrame, 10);
  G().GameScreen.resetPending = false;
  Frame();
  EXPECT_EQ(Var(0), 1);
}

TEST_F(DispatchTest, ShortCommandsReadZerosAndAreLoggedInTestPlay) {
  G().TestPlayMode = 1;
  SetVar(3, 9);
  // Target only: operands 0 and 0, flags 0 (V = 0 + 0, kind =).
  Start({Cmd(121, {V(3)}), Cmd(111), Cmd(179), Cmd(180), Cmd(213), Cmd(401), Cmd(499)});
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Var(3), 0);
  EXPECT_NE(G().DebugLogText.find("121"), std::string::npos);
}

// Picks the last table row below 1000 that has no handler. The eight zero arguments keep the
// short-command path out of the way. The test proves the report is written once by finding no
// second occurrence of the name after the first.
TEST_F(DispatchTest, ACommandWithoutItsHandlerIsSkippedAndReportedOnce) {
  const Game_CommandEntry* missing = nullptr;
  for (const Game_CommandEntry& entry : CommandTable()) {
    if (!entry.handler && entry.code < 1000) missing = &entry;
  }
  if (!missing) GTEST_SKIP() << "every command has its handler";
  G().TestPlayMode = 1;
  const std::initializer_list<int32_t> args = {0, 0, 0, 0, 0, 0, 0, 0};
  Start({Cmd(missing->code, args), Cmd(missing->code, args), Calc(V(0), 1, 0, kLits)});
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Var(0), 1);
  const std::string& log = G().DebugLogText;
  const std::string name = missing->name;
  ASSERT_NE(log.find(name), std::string::npos);
  EXPECT_EQ(log.find(name, log.find(name) + 1), std::string::npos);
}

// Code 141 shows a box whose third line names common event 4, then does nothing; the calc after it
// still runs.
TEST_F(DispatchTest, SynthSpeechIsReportedAndSkipped) {
  ctx.eventId = -1;
  ctx.commonEventId = 4;
  Start({Cmd(141, {}, 0, {"hello"}), Calc(V(0), 1, 0, kLits)});
  ctx.commonEventId = 4;
  RunToEnd();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "【合成音声】＜エラー＞ ORLE RPGエディターVer2.00より、"
            "合成音声機能は使用できなくなりました。");
  EXPECT_EQ(boxes[0].line2, "この処理は実行されません。");
  EXPECT_NE(boxes[0].line3.find("4"), std::string::npos);
  EXPECT_EQ(Var(0), 1);
}

// Code 174 sets runState to 0, writes 2 into system variable 120 and ends the run before the calc.
TEST_F(DispatchTest, ReturnToTitleResetsTheGameAndTellsWhy) {
  SystemValues system;
  InterpreterServices().systemLink = &system;
  Start({Cmd(174), Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(G().GameScreen.runState, 0);
  EXPECT_EQ(system.numbers[120], 2);
  EXPECT_EQ(ctx.commands(), nullptr);
  EXPECT_EQ(Var(0), 0);
  // The link points at a local object, so it is cleared before that object is destroyed.
  InterpreterServices().systemLink = nullptr;
}

// In the code below, 172 ends the run without running the calc, and 175 sets runState to -1 and
// ends the run as well.
TEST_F(DispatchTest, EndGameQuitsAndExitEventEndsTheRun) {
  Start({Cmd(172), Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(ctx.commands(), nullptr);
  EXPECT_EQ(Var(0), 0);
  Start({Cmd(175), Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(G().GameScreen.runState, -1);
  EXPECT_EQ(ctx.commands(), nullptr);
  EXPECT_EQ(Var(0), 0);
}

// The first list sets both close requests, eventsMoveWhileBusy to 1 and mapShown to 0. The second
// list sets those two values back.
TEST_F(DispatchTest, InlineSwitchesAndRequests) {
  Start({Cmd(104), Cmd(105), Cmd(230), Cmd(177), Cmd(202)});
  RunToEnd();
  const Game_Globals& g = G();
  EXPECT_TRUE(g.GameScreen.closeChoicesRequest);
  EXPECT_TRUE(g.GameScreen.closeMessageRequest);
  EXPECT_EQ(g.GameSystem.eventsMoveWhileBusy, 1);
  EXPECT_EQ(g.GameSystem.mapShown, 0);
  Start({Cmd(231), Cmd(178)});
  RunToEnd();
  EXPECT_EQ(g.GameSystem.eventsMoveWhileBusy, 0);
  EXPECT_EQ(g.GameSystem.mapShown, 1);
}

// Code 107 leaves the log untouched while the debug window is closed. Once the window is open, it
// empties the log and marks it changed.
TEST_F(DispatchTest, ClearDebugTextOnlyWhileTheWindowIsOpen) {
  G().DebugLogText = "old";
  Start({Cmd(107)});
  RunToEnd();
  EXPECT_EQ(G().DebugLogText, "old");
  G().DebugWindowOpen = 1;
  Start({Cmd(107)});
  RunToEnd();
  EXPECT_EQ(G().DebugLogText, "");
  EXPECT_EQ(G().DebugLogChanged, 1);
}

// Running off the end of a list, including an empty list, ends the run just as the end command
// does.
TEST_F(DispatchTest, AListWithoutItsEndCommandEndsTheRun) {
  ctx.RunOwnCopy({Calc(V(0), 1, 0, kLits)});
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Var(0), 1);
  ctx.RunOwnCopy({});
  EXPECT_EQ(RunToEnd(), 1);
}

// Codes must rise strictly through the table, and each lookup must return that exact row. Codes
// 108, -2 and INT32_MIN find nothing.
TEST_F(DispatchTest, EveryTableRowIsFoundByItsCode) {
  int32_t previous = INT32_MIN;
  for (const Game_CommandEntry& entry : CommandTable()) {
    EXPECT_LT(previous, entry.code);
    previous = entry.code;
    EXPECT_EQ(FindCommandEntry(entry.code), &entry) << entry.code;
  }
  EXPECT_EQ(FindCommandEntry(108), nullptr);
  EXPECT_EQ(FindCommandEntry(-2), nullptr);
  EXPECT_EQ(FindCommandEntry(INT32_MIN), nullptr);
  // The code 210032, that is 210000 + 10 * 3 + 2, finds the CompiledCalc row.
  EXPECT_STREQ(FindCommandEntry(210000 + 10 * 3 + 2)->name, "CompiledCalc");
}

}  // namespace
