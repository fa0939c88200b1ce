#include "interpreter/interpreter_hooks.h"

#include "interpreter/interpreter.h"

namespace {

Game_InterpreterHooks MakeDefaults() {
  Game_InterpreterHooks hooks;
  hooks.startTriggeredEvent = [](Game_Interpreter&) {};
  hooks.pollKeyInput = [](Game_Interpreter& context) { context.waitKey = false; };
  hooks.expandTextCodes = [](Game_Interpreter&, std::string_view text) {
    return std::string(text);
  };
  hooks.partyRunsTemporaryRoute = [](int32_t) { return false; };
  return hooks;
}

}  // namespace

Game_InterpreterHooks& InterpreterHooks() {
  static Game_InterpreterHooks hooks = MakeDefaults();
  return hooks;
}

void ResetInterpreterHooks() {
  InterpreterHooks() = MakeDefaults();
}

std::string ExpandCommandText(Game_Interpreter& context, std::string_view text) {
  const auto& hook = InterpreterHooks().expandTextCodes;
  return hook ? hook(context, text) : std::string(text);
}
