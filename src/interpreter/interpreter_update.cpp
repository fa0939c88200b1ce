// One frame of a context: its called child, the end of a text input, every kind of wait in
// a fixed order, then the dispatcher. A called event runs in a nested Update, so a chain of
// calls nests one Update per context on the game thread's stack: the frame here stays small
// and the reports live in functions of their own.
#include <string>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_table.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/variable_ids.h"
#include "platform/inp.h"
#include "platform/timer.h"

namespace {

void SetLocation(Game_Globals& g, const Game_Interpreter& context) {
  g.CurrentEventId = context.eventId;
  g.CurrentCommonEventId = context.commonEventId;
  g.CurrentLine = context.pc;
}

[[gnu::noinline]] void ReportBudgetSpent(Game_Globals& g) {
  const int64_t elapsedMs = (Time_GetMicros() - g.GameScreen.frameStartTime) / 1000;
  std::string detail;
  if (elapsedMs >= 17 * int64_t{g.FrameMultiplier}) {
    detail = FormatMessage(
        "1フレームの処理時間が %d "
        "msになっています、1フレームの処理はなるべく%dms以下にしてください",
        static_cast<int>(elapsedMs), 16 * g.FrameMultiplier);
  }
  ReportError(LookupMessageUtf8(
                  "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
              detail, FormatEventLocation());
}

[[gnu::noinline]] void ReportDatabaseMiss(const Game_Interpreter& context) {
  ReportError(FormatMessage("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました",
                            context.eventId, context.commonEventId, context.pc),
              "", "");
  if (!context.children.empty()) {
    const Game_Interpreter& child = context.children.front();
    ReportError(
        FormatMessage(
            "子インタプリタ　Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました",
            child.eventId, child.commonEventId, child.pc),
        "", "");
  }
}

// The called event has ended: its return value goes to the caller's variable.
[[gnu::noinline]] void TakeReturnValue(Game_Interpreter& context) {
  if (context.returnVariable != 0) {
    if (varid::IsCommonSelfStringSlot(context.returnSlot % 100)) {
      context.WriteString(context.returnVariable, context.ReadString(context.returnSlot));
    } else {
      context.WriteNumber(context.returnVariable, context.ReadNumber(context.returnSlot));
    }
  }
  context.returnVariable = 0;
  context.returnSlot = 0;
}

// The typed text as stored: the token byte 0x01 cannot be typed into a text, and a
// backslash becomes the token of a literal backslash so no control code is read from it.
std::string TypedTextAsStored(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if (c == '\x01') continue;
    if (c == '\\') {
      out += "\x01\x02\x01";
    } else {
      out += c;
    }
  }
  return out;
}

// True once the text input has ended (confirmed or cancelled) this frame.
[[gnu::noinline]] bool TextInputEnded(Game_Globals& g, Game_Interpreter& context) {
  const bool esc = g.GameInput.escPressed;
  int state = 0;
  if ((GameDataVersion() <= 202 && esc) || (context.textInputNoCancel == 0 && esc) ||
      g.GameInput.forcedEnterThisPass) {
    state = esc ? 2 : 1;
  } else {
    state = Inp_CheckTextInput(context.textInput);
    if (state == 0) return false;
  }
  g.GameScreen.textInputActive = 0;
  const int32_t field = context.textInput;
  if (esc || state == 2) {
    Inp_DeleteTextInput(field);
    context.textInput = 0;
    g.TextInputResult = -1;
    context.WriteString(context.textInputTarget, context.textInputText);
    context.textInputNoCancel = 0;
    return true;
  }
  g.TextInputResult = 0;
  std::string typed = Inp_GetTextInputString(field);
  Inp_DeleteTextInput(field);
  context.textInput = 0;
  context.WriteString(context.textInputTarget, context.textInputText + TypedTextAsStored(typed));
  return true;
}

bool RunsTemporaryRoute(const Game_CharacterRef& who) {
  if (who.kind == Game_CharacterRef::Kind::PartyMember) {
    const auto& hook = InterpreterHooks().partyRunsTemporaryRoute;
    return hook && hook(who.index);
  }
  const Game_Map& map = G().GameMap;
  const int32_t index = map.mapData.FindEvent(who.index);
  return index >= 0 && static_cast<size_t>(index) < map.events.size() &&
         map.events[static_cast<size_t>(index)].tempRouteActive != 0;
}

bool AnyTemporaryRoute() {
  for (int32_t member = 0; member <= 5; ++member) {
    if (RunsTemporaryRoute({Game_CharacterRef::Kind::PartyMember, member})) return true;
  }
  for (const Game_Event& event : G().GameMap.events) {
    if (event.tempRouteActive != 0) return true;
  }
  return false;
}

// The character named by the current command (argument 1) still runs its route.
[[gnu::noinline]] bool RouteWaitHolds(Game_Interpreter& context) {
  const Game_EventCommand* command = context.currentCommand();
  if (!command) return false;
  std::optional<Game_CharacterRef> who = context.FindCharacter(CommandArg(*command, 1));
  return who && RunsTemporaryRoute(*who);
}

}  // namespace

void Game_Interpreter::Update() {
  Game_Globals& g = G();
  if (g.InterpreterAbort) return;
  SetLocation(g, *this);
  for (;;) {
    Game_Screen& screen = g.GameScreen;
    if (++screen.commandsThisFrame > kCommandBudget) {
      ReportBudgetSpent(g);
      waitFrames = 3;
      waitDownload = 0;
      screen.commandsThisFrame = 0;
    }
    if (!children.empty()) {
      children.front().Update();
      // A load may have replaced every context, this one included.
      if (g.InterpreterAbort || g.GameScreen.runState <= 0) return;
      if (!children.front().commands()) {
        TakeReturnValue(*this);
        children.erase(children.begin());
      }
      if (!children.empty()) return;
    }
    if (textInput != 0 && !TextInputEnded(g, *this)) return;
    if (waitDownload != 0) return;
    if (waitMessage) return;
    if (!advanceAfterMessage) {
      // The message command is stepped over in the frame after its window closed.
      ++pc;
      advanceAfterMessage = true;
      return;
    }
    if (screen.transitionActive && (screen.transitionWaitFlag || screen.transitionStartRequest)) {
      return;
    }
    if (moveWaitTarget != kNoMoveWait) {
      if (RouteWaitHolds(*this)) return;
      moveWaitTarget = kNoMoveWait;
    }
    if (waitAllMoves) {
      if (AnyTemporaryRoute()) return;
      waitAllMoves = false;
    }
    if (waitScroll) {
      if (g.GameMap.scrollRemainX > 0 || g.GameMap.scrollRemainY > 0) return;
      waitScroll = false;
    }
    if (waitKey) {
      if (const auto& poll = InterpreterHooks().pollKeyInput) poll(*this);
      return;
    }
    if (waitFrames > 0) {
      waitFrames -= g.FrameMultiplier;
      return;
    }
    if (screen.transferPending && screen.transferMap != g.GameMap.mapId) return;
    if (screen.runState == 0) return;
    if (!commands()) {
      if (isMain && callDepth == 0) {
        if (const auto& start = InterpreterHooks().startTriggeredEvent) start(*this);
      }
      if (!commands()) return;
    }
    SetLocation(g, *this);
    g.GameMap.refreshRequested = 1;
    screen.runningInterpreter = this;
    const bool yielded = ExecuteCommands();
    // Nothing of this context is touched before this test: a load may have destroyed it.
    if (g.InterpreterAbort) {
      g.DbReadMissFlag = 0;
      return;
    }
    if (!yielded) return;
    if (g.GameScreen.runState <= 0) return;
    if (g.DbReadMissFlag >= 1) {
      ReportDatabaseMiss(*this);
      g.DbReadMissFlag = 0;
    }
    ++pc;
    // A pending reset replaces this context soon; passes until then would only spin.
    if (g.GameScreen.resetPending) return;
  }
}
