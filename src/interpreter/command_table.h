// The table of event commands: every code the player accepts, with its name, its handler,
// the number of arguments (the code included) its handler reads, and what the dispatcher
// does after it. Codes that are not in the table do nothing and the next command follows.
#pragma once

#include <cstdint>
#include <span>

#include "interpreter/interpreter.h"

using Game_CommandHandler = bool (Game_Interpreter::*)();

enum class Game_CommandOutcome : uint8_t {
  Continue,  // the next command runs at once
  Yield,     // the pass ends; the context checks its waits, then goes on with the next one
  Result,    // the handler decides: true as Yield, false runs the same command next frame
};

struct Game_CommandEntry {
  int32_t code = 0;
  const char* name = "";
  // Null while the family that carries this command is not built: the dispatcher then
  // skips the command (reported once in test play).
  Game_CommandHandler handler = nullptr;
  uint8_t minArgs = 1;  // a shorter command reads zeros past its end
  Game_CommandOutcome outcome = Game_CommandOutcome::Continue;
};

// The entry of a code, or null for a code that does nothing. Direct look-up for the codes
// of the data files (-1 to 499), a short search for the rest.
const Game_CommandEntry* FindCommandEntry(int32_t code);

// Every row, in code order.
std::span<const Game_CommandEntry> CommandTable();

// The number of commands all contexts may run in one frame; it stops endless loops of
// commands that never yield.
inline constexpr int32_t kCommandBudget = 5000000;
