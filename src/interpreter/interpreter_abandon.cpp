// Abandoning the main context's run from outside (a game loaded over it, data reloaded in
// test play): what it waits on is let go, so that nothing of the old run blocks the new one.
#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "platform/gfx_surface.h"

namespace {

// The branch state that no case marker of an abandoned branch matches.
constexpr int32_t kAbandonedBranch = -100;

}  // namespace

void Game_Interpreter::AbandonRun() {
  if (!isMain) return;
  Game_Screen& screen = G().GameScreen;
  if (waitMessage) {
    if (const auto& close = InterpreterHooks().closeWindows) close();
    // The cases the closed windows stored must not be taken: no branch of the old run
    // below the waiting command goes on.
    if (const Game_EventCommand* command = currentCommand()) {
      const size_t below = std::min<size_t>(command->indent, branchStates.size());
      for (size_t i = 0; i < below; ++i) branchStates[i] = kAbandonedBranch;
    }
  }
  if (screen.transitionActive && (screen.transitionWaitFlag || screen.transitionStartRequest)) {
    // The first half of a two-phase transition holds the captured screen until its middle.
    if (screen.transitionStartRequest) screen.screenCaptured = false;
    screen.transitionActive = false;
    screen.transitionStartRequest = false;
    screen.transitionPlain = -1;
    if (screen.transitionRule != screen.ruleGraphic && screen.transitionRule >= 1) {
      Gfx_DeleteGraph(screen.transitionRule);
    }
    screen.transitionRule = -1;
    // The wait setting stays: it is the game's choice for every later transition.
  }
}
