// Event commands and move routes as the data files store them.
//
// Stored layouts (little-endian; strings int32-counted with their NUL):
//   event command: signed byte n, n int32 args, byte indent, signed byte m, m strings,
//                  signed byte route flag (1 or more: a move route follows)
//   move route:    6 option bytes in the order 1, 2, 3, 0, 4, 5; int32 count (at most
//                  65536); that many move commands
//   move command:  byte code, byte n, n int32 args, byte L, L text bytes (NUL included)
//
// Readers return false when the cursor ran out or a count was negative or larger than the
// bytes left (the cursor's overrun flag is then set: the file is damaged). A route whose
// count exceeds 65536 is refused without touching the overrun flag; its commands stay unread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/compact_list.h"
#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "data/operand_cache.h"
#include "data/variable_slot.h"

inline constexpr int32_t kMaxMoveCommands = 65536;
// Code of the command that ends every command list.
inline constexpr int32_t kEndOfCommandList = -1;

struct Game_MoveCommand {
  uint8_t code = 0;  // 0..58
  std::vector<int32_t> args;
  std::string text;  // taken as stored, never converted from the code page

  bool Read(Game_DataCursor& cursor);
  bool operator==(const Game_MoveCommand&) const = default;
};

struct Game_MoveRoute {
  // 0 move type, 1 animation speed, 2 move speed, 3 move frequency, 4 flag bits, 5 the
  // route's own flags.
  std::array<uint8_t, 6> options = {0, 3, 3, 3, 3, 2};
  std::vector<Game_MoveCommand> commands;

  bool Read(Game_DataCursor& cursor);
  // The stored layout; a text longer than 254 bytes is cut so its length fits the byte.
  void WriteSaveData(Game_DataWriter& out) const;
  bool operator==(const Game_MoveRoute&) const = default;
};

// What the interpreter works out once for a command of a list and keeps beside it, so that
// running the list needs no table search and no scan (command_plan.h). It is never stored
// in a file and never compared: two commands that differ only in it are equal. It is valid
// while `index` and `count` name the command's place in the list that holds it; a list
// whose codes or indents were changed in place must be prepared again.
struct Game_CommandPlan {
  int32_t index = -1;   // the command's index in the list it was prepared for; -1 not yet
  int32_t count = 0;    // that list's length
  int32_t next = 0;     // the next command of the same indent; the list's length if none
  int32_t back = -1;    // the nearest earlier command of the same indent; -1 if none
  int32_t passEnd = 0;  // after a command with nothing to run: the end of that run
  uint16_t row = 0;     // the command's row of the command table
  uint8_t step = 0;     // what the dispatcher does with it
  bool operator==(const Game_CommandPlan&) const { return true; }
};

// Lists a game holds hundreds of thousands of are kept small (compact_list.h): the
// arguments inline, the rarer lists one pointer each.
struct Game_EventCommand {
  Game_CommandArgs args = {0};  // args[0] is the command code
  uint8_t indent = 0;
  Game_CompactList<std::string> strings;
  Game_CompactList<Game_MoveRoute> moveRoutes;  // one element when the command carries a route
  // Filled by the common-event compilation; a vector, whose emptiness and bounds are read
  // from the command itself, since the compiled jumps read them on every pass.
  std::vector<int32_t> jumpLinks;
  Game_CompactList<Game_VariableSlot> resolvedSlots;  // filled by the common-event compilation
  // Filled by the interpreter when it first runs the list, even a list it may not change.
  mutable Game_CommandPlan plan;
  // Filled by the compiled forms when they first run the command (operand_cache.h).
  mutable Game_OperandCache operands;

  int32_t Code() const { return args.empty() ? 0 : args[0]; }
  bool Read(Game_DataCursor& cursor);
  bool operator==(const Game_EventCommand&) const = default;
};

// Reads `count` commands (a count read from the file) into `out`, replacing what it held,
// and ends the list with code -1: the last command's code is overwritten, and an empty list
// gets one end command. False on a damaged count or a short file.
bool ReadEventCommandList(Game_DataCursor& cursor, int32_t count,
                          std::vector<Game_EventCommand>& out);
