// The address of the database commands (250, 251, 252): a type, a data row and an item given
// by number or, with option bits 16 (type), 17 (data) and 18 (item) and at least four strings,
// by the names in strings 1, 2 and 3, looked up in the name maps of a database selector.
#pragma once

#include <cstdint>

#include "data/event_command.h"

struct Game_DbCommandAddress {
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
};

inline constexpr int32_t kDbTypeByName = 0x10000;
inline constexpr int32_t kDbDataByName = 0x20000;
inline constexpr int32_t kDbItemByName = 0x40000;

// Replaces the parts named by the option word with the indexes their names map to under
// `selector` (0 variable, 1 system, 2 user database). False, after the report of the name
// that was not found, when a name has no entry (an unknown selector has no names at all).
bool LookUpDbCommandNames(const Game_EventCommand& command, int32_t option, int32_t selector,
                          Game_DbCommandAddress& at);
