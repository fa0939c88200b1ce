// What the frame update and the branch and label commands ask of interpreter parts that
// live in other families: the start of triggered events, the key-input wait, the expansion
// of text codes, the party's move routes and the windows. Each family installs its hook when it is
// built; until then the defaults below stand in (the party runs no route). Tests may replace any of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class Game_Interpreter;

struct Game_InterpreterHooks {
  // The idle main context at call depth 0 starts its next triggered event, if any.
  std::function<void(Game_Interpreter&)> startTriggeredEvent;
  // One frame of a context's key-input wait (waitKey set); it clears waitKey when done.
  std::function<void(Game_Interpreter&)> pollKeyInput;
  // The text of an event command with its control codes expanded for the context (its
  // event, common event and map).
  std::function<std::string(Game_Interpreter&, std::string_view)> expandTextCodes;
  // Whether party member 0..5 (0 the player) runs a temporary move route.
  std::function<bool(int32_t member)> partyRunsTemporaryRoute;
  // Closes the message and choice windows at once (installed by the scene that owns them;
  // none without one).
  std::function<void()> closeWindows;
};

Game_InterpreterHooks& InterpreterHooks();
// Restores the defaults.
void ResetInterpreterHooks();

// Shorthand over the expansion hook.
std::string ExpandCommandText(Game_Interpreter& context, std::string_view text);
