/*
 * Builds the location text for error reports. Event, common event and line come from the running
 * context when there is one, and from the location globals otherwise. For a context with a parent,
 * the call trace hook supplies the caller chain, which is flattened onto one line. Without a hook,
 * the brackets enclose nothing.
 */
#include "interpreter/event_location.h"

#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/message_format.h"

namespace {

std::string RemoveLineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only CR LF pairs are dropped; a lone CR or LF stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

void AppendPlace(std::string& out, int32_t eventId, int32_t commonEventId, int32_t line) {
  if (eventId != -1) out += FormatMessage("マップEv %d ", eventId);
  if (commonEventId != -1) out += FormatMessage("コモンEv %d ", commonEventId);
  out += FormatMessage("行 %d 】", line);
}

}  // namespace

std::string FormatEventLocation() {
  std::string out = LookupMessageUtf8("処理地点:【");
  const Game_Interpreter* running = G().GameScreen.runningInterpreter;
  if (!running) {
    AppendPlace(out, G().CurrentEventId, G().CurrentCommonEventId, G().CurrentLine);
    return out;
  }
  AppendPlace(out, running->eventId, running->commonEventId, running->pc);
  if (running->parent) {
    std::string trace;
    if (const auto& hook = InterpreterServices().formatCallTrace)
      trace = hook(running->parent, true);
    out += "       <=[ ";
    out += RemoveLineBreaks(std::move(trace));
    out += " ]";
  }
  return out;
}
