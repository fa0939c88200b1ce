// The frame update of a context: its called child first, the return value, the order of the
// waits, the end of a text input, the database report, and deep call chains.
#include "platform/inp.h"
#include "script_fixture.h"

namespace {

using UpdateTest = ScriptFixture;

TEST_F(UpdateTest, AChildRunsFirstAndItsParentWaitsWithoutCountingFrames) {
  Start({Calc(V(9), 1, 0, kLits)});
  ctx.waitFrames = 5;
  Game_Interpreter& child = ctx.AddChild();
  child.RunOwnCopy(Script({Cmd(180, {2}), Calc(V(1), 1, 0, kLits)}));
  Frame();
  EXPECT_EQ(ctx.waitFrames, 5);
  EXPECT_EQ(ctx.children.size(), 1u);
  Frame();
  EXPECT_EQ(ctx.waitFrames, 5);
  // The child runs its last command and ends; in the same frame the parent goes on with
  // its own wait.
  Frame();
  EXPECT_EQ(Var(1), 1);
  EXPECT_TRUE(ctx.children.empty());
  EXPECT_EQ(ctx.waitFrames, 4);
}

TEST_F(UpdateTest, AnEndedChildHandsBackItsReturnValue) {
  // Common event 2's self slot 3 holds a number, slot 7 a text.
  G().GameVariables.SetNumber(15000000 + 2 * 100 + 3, 77);
  G().GameVariables.SetString(15000000 + 2 * 100 + 7, nullptr, "done");
  struct Case {
    int32_t slot, target;
  };
  for (Case c : {Case{3, V(4)}, Case{7, S(4)}}) {
    Start({Calc(V(9), 1, 0, kLits)});
    Game_Interpreter& child = ctx.AddChild();
    child.commonEventId = 2;
    child.RunOwnCopy(Script({}));
    ctx.returnVariable = c.target;
    ctx.returnSlot = 15000000 + 2 * 100 + c.slot;
    Frame();
    EXPECT_TRUE(ctx.children.empty());
    EXPECT_EQ(ctx.returnVariable, 0);
    EXPECT_EQ(ctx.returnSlot, 0);
  }
  EXPECT_EQ(Var(4), 77);
  EXPECT_EQ(Str(4), "done");
}

TEST_F(UpdateTest, TheMessageWaitComesBeforeEveryOtherWait) {
  Start({Calc(V(0), 1, 0, kLits)});
  ctx.waitMessage = true;
  ctx.waitFrames = 4;
  Frame();
  EXPECT_EQ(ctx.waitFrames, 4);
  ctx.waitMessage = false;
  Frame();
  EXPECT_EQ(ctx.waitFrames, 3);
  EXPECT_EQ(Var(0), 0);
}

TEST_F(UpdateTest, TheMessageCommandIsSteppedOverTheFrameAfterItsWindowClosed) {
  Start({Calc(V(0), 1, 0, kLits), Calc(V(1), 1, 0, kLits)});
  ctx.advanceAfterMessage = false;
  Frame();
  EXPECT_EQ(ctx.pc, 1);
  EXPECT_TRUE(ctx.advanceAfterMessage);
  EXPECT_EQ(Var(1), 0);
  Frame();
  EXPECT_EQ(Var(0), 0);
  EXPECT_EQ(Var(1), 1);
}

TEST_F(UpdateTest, WaitsOfTheScreenAndTheMap) {
  Game_Screen& screen = G().GameScreen;
  struct Case {
    const char* what;
    std::function<void()> hold, release;
  };
  const Case cases[] = {
      {"transition with wait", [&] { screen.transitionActive = screen.transitionWaitFlag = true; },
       [&] { screen.transitionActive = false; }},
      {"two-phase transition",
       [&] { screen.transitionActive = screen.transitionStartRequest = true; },
       [&] { screen.transitionStartRequest = false; }},
      {"scroll",
       [&] {
         ctx.waitScroll = true;
         G().GameMap.scrollRemainY = 8;
       },
       [&] { G().GameMap.scrollRemainY = 0; }},
      {"download", [&] { ctx.waitDownload = 1; }, [&] { ctx.waitDownload = 0; }},
      {"transfer to another map",
       [&] {
         screen.transferPending = true;
         screen.transferMap = 5;
       },
       [&] { screen.transferPending = false; }},
  };
  for (const Case& c : cases) {
    SetVar(0, 0);
    Start({Calc(V(0), 1, 0, kLits)});
    screen.transitionActive = screen.transitionWaitFlag = screen.transitionStartRequest = false;
    c.hold();
    Frame();
    Frame();
    EXPECT_EQ(Var(0), 0) << c.what;
    c.release();
    Frame();
    EXPECT_EQ(Var(0), 1) << c.what;
  }
  EXPECT_FALSE(ctx.waitScroll);
}

TEST_F(UpdateTest, RouteWaitsAskTheCharacters) {
  bool playerMoving = true;
  InterpreterHooks().partyRunsTemporaryRoute = [&](int32_t member) {
    return member == 0 && playerMoving;
  };
  // Waiting for the route of the character the current command names (the player).
  ctx.RunOwnCopy(Script({Cmd(201, {-2}), Calc(V(0), 1, 0, kLits)}));
  ctx.pc = 1;
  ctx.currentCommandIndex = 0;
  ctx.moveWaitTarget = 0;
  Frame();
  EXPECT_EQ(Var(0), 0);
  playerMoving = false;
  Frame();
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(ctx.moveWaitTarget, kNoMoveWait);

  // Command 202 waits until nobody runs a route; map events count too.
  G().GameMap.events.emplace_back();
  G().GameMap.events.back().tempRouteActive = 1;
  SetVar(0, 0);
  Start({Cmd(202), Calc(V(0), 1, 0, kLits)});
  Frame();
  EXPECT_TRUE(ctx.waitAllMoves);
  EXPECT_EQ(Var(0), 0);
  G().GameMap.events.back().tempRouteActive = 0;
  Frame();
  EXPECT_FALSE(ctx.waitAllMoves);
  EXPECT_EQ(Var(0), 1);
}

TEST_F(UpdateTest, AKeyWaitPollsEveryFrame) {
  int polls = 0;
  InterpreterHooks().pollKeyInput = [&](Game_Interpreter& context) {
    if (++polls == 3) context.waitKey = false;
  };
  Start({Calc(V(0), 1, 0, kLits)});
  ctx.waitKey = true;
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Var(0), 0);
  Frame();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(Var(0), 1);
}

TEST_F(UpdateTest, NothingRunsWhileAbortedOrResetting) {
  Start({Calc(V(0), 1, 0, kLits)});
  G().InterpreterAbort = 1;
  Frame();
  EXPECT_EQ(Var(0), 0);
  G().InterpreterAbort = 0;
  G().GameScreen.runState = 0;
  Frame();
  EXPECT_EQ(Var(0), 0);
  G().GameScreen.runState = 1;
  Frame();
  EXPECT_EQ(Var(0), 1);
}

TEST_F(UpdateTest, TheIdleMainContextStartsATriggeredEvent) {
  int starts = 0;
  InterpreterHooks().startTriggeredEvent = [&](Game_Interpreter& context) {
    if (starts++ == 0) context.RunOwnCopy(Script({Calc(V(0), 1, 0, kLits | Kind(1))}));
  };
  Frame();  // not the main context
  EXPECT_EQ(starts, 0);
  ctx.Reset(true);
  Frame();
  EXPECT_EQ(starts, 2);  // it started, ran, ended, and nothing started after it
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(G().GameScreen.runningInterpreter, &ctx);
}

TEST_F(UpdateTest, ADatabaseMissIsReportedWithTheLocation) {
  // A user-database cell of a database without types: the read misses.
  Start({Calc(V(0), 1000000000, 0, kLit2), Cmd(1002), Calc(V(1), 1, 0, kLits)});
  ctx.eventId = 3;
  Frame();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().line1, "Ev3 Common-1 Line1 DBの存在しない部分を読みに行こうとしました");
  EXPECT_EQ(boxes.back().line2, "");
  EXPECT_EQ(G().DbReadMissFlag, 0);
  EXPECT_EQ(Var(1), 1);  // the report does not stop the context
}

TEST_F(UpdateTest, TheDatabaseReportNamesACalledChildToo) {
  // A command of the pass calls an event (here: the expansion of a text branch stands in
  // for it) after a read missed.
  InterpreterHooks().expandTextCodes = [this](Game_Interpreter&, std::string_view text) {
    Game_Interpreter& child = ctx.AddChild();
    child.RunOwnCopy(Script({Cmd(180, {10})}));
    child.eventId = 8;
    child.commonEventId = 6;
    child.pc = 4;
    G().DbReadMissFlag = 1;
    return std::string(text);
  };
  Start({Cmd(112, {1, S(1)}, 0, {"x"}), Cmd(1002)});
  ctx.commonEventId = 2;
  Frame();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].line1, "Ev-1 Common2 Line1 DBの存在しない部分を読みに行こうとしました");
  EXPECT_EQ(boxes[1].line1,
            "子インタプリタ　Ev8 Common6 Line4 DBの存在しない部分を読みに行こうとしました");
}

TEST_F(UpdateTest, ATextInputEndsByConfirmOrCancel) {
  struct Case {
    const char* what;
    int32_t version, noCancel;
    bool esc, enter;
    const char* stored;
    int32_t result;
  };
  const Case cases[] = {
      {"confirmed", 319, 0, false, true,
       "P:a\x01\x02\x01"
       "b",
       0},
      {"cancelled", 319, 0, true, false, "P:", -1},
      {"cancel not allowed", 319, 1, true, false, nullptr, 0},
      {"old data cancels anyway", 202, 1, true, false, "P:", -1},
  };
  for (const Case& c : cases) {
    dataVersion = c.version;
    SetStr(7, "before");
    Start({Calc(V(0), 1, 0, kLits | Kind(1))});
    SetVar(0, 0);
    ctx.textInput = Inp_MakeTextInput(40, 1);
    ASSERT_GT(ctx.textInput, 0);
    Inp_SetTextInputString(ctx.textInput, "a\x01\\b");
    ctx.textInputTarget = S(7);
    ctx.textInputText = "P:";
    ctx.textInputNoCancel = c.noCancel;
    G().GameScreen.textInputActive = 1;
    G().TextInputResult = 5;
    G().GameInput.escPressed = c.esc;
    G().GameInput.forcedEnterThisPass = c.enter;
    Frame();
    G().GameInput.escPressed = G().GameInput.forcedEnterThisPass = false;
    if (!c.stored) {
      EXPECT_NE(ctx.textInput, 0) << c.what;
      EXPECT_EQ(Var(0), 0) << c.what;
      Inp_DeleteTextInput(ctx.textInput);
      ctx.textInput = 0;
      continue;
    }
    EXPECT_EQ(ctx.textInput, 0) << c.what;
    EXPECT_EQ(Str(7), c.stored) << c.what;
    EXPECT_EQ(G().TextInputResult, c.result) << c.what;
    EXPECT_EQ(G().GameScreen.textInputActive, 0) << c.what;
    EXPECT_EQ(Var(0), 1) << c.what;  // the run goes on in the same frame
  }
}

// A chain of 500 calls nests 502 updates; the innermost context runs its commands.
TEST_F(UpdateTest, ADeepCallChainRunsItsInnermostContext) {
  Start({Calc(V(0), 1, 0, kLits)});
  Game_Interpreter* context = &ctx;
  for (int depth = 1; depth <= 501; ++depth) {
    context = &context->AddChild();
    context->RunOwnCopy(Script({Cmd(180, {1})}));
  }
  context->RunOwnCopy(Script({Calc(V(1), 1, 0, kLits)}));
  EXPECT_EQ(context->callDepth, 501);
  Frame();
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(Var(0), 0);
  // Each frame one more level ends its wait, its end removes it from its caller.
  RunToEnd(2000);
  EXPECT_EQ(Var(0), 1);
}

}  // namespace
