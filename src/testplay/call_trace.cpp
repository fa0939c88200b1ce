#include "testplay/call_trace.h"

#include "interpreter/interpreter.h"

namespace {

// "Ev3  line11", "Common40 line7", "Ev3 Common40 line7". A context waiting for a call has
// already stepped past the calling command, so its line is one less.
void AppendLine(std::string& out, const Game_Interpreter& context) {
  if (context.eventId != -1) {
    out += "Ev";
    out += std::to_string(context.eventId);
    out += ' ';
  }
  if (context.commonEventId != -1) {
    out += "Common";
    out += std::to_string(context.commonEventId);
  }
  out += " line";
  out += std::to_string(context.children.empty() ? context.pc : context.pc - 1);
}

}  // namespace

std::string FormatCallTrace(const Game_Interpreter* context, bool towardCallers) {
  std::string out;
  if (context == nullptr) return out;
  if (towardCallers) {
    AppendLine(out, *context);
    for (const Game_Interpreter* caller = context->parent; caller != nullptr;
         caller = caller->parent) {
      out += " <- \r\n";
      AppendLine(out, *caller);
    }
    return out;
  }
  const Game_Interpreter* current = context;
  while (current->parent != nullptr) current = current->parent;
  AppendLine(out, *current);
  while (!current->children.empty()) {
    current = &current->children.front();
    out += " -> \r\n";
    AppendLine(out, *current);
  }
  return out;
}
