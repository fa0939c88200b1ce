/*
 * Keeps the process-wide hooks in a function-local static built from the defaults on first use.
 * The defaults hand the triggered-event start and the key-input wait to the context's own
 * handlers, and expand text codes with the context's event, common event and map.
 * ResetInterpreterHooks rebuilds that set, dropping any hook installed since, such as
 * closeWindows.
 */
#include "interpreter/interpreter_hooks.h"

#include "interpreter/interpreter.h"
#include "interpreter/text_codes.h"

namespace {

Game_InterpreterHooks MakeDefaults() {
  Game_InterpreterHooks hooks;
  hooks.startTriggeredEvent = [](Game_Interpreter& context) { context.StartTriggeredEvent(); };
  hooks.pollKeyInput = [](Game_Interpreter& context) { context.PollKeyInput(); };
  hooks.expandTextCodes = [](Game_Interpreter& context, std::string_view text) {
    Game_TextExpansion options;
    options.eventId = context.eventId;
    options.commonEventId = context.commonEventId;
    options.mapId = context.mapId;
    return ExpandTextCodes(std::string(text), options);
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
  // An emptied expansion hook leaves the text as written.
  return hook ? hook(context, text) : std::string(text);
}
