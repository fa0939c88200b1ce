// Reading the arguments of an event command. Argument and string counts come from data
// files, so every handler reads through these accessors: an element past the stored count
// reads as 0 or as the empty text, as a default command would hold.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/event_command.h"

inline int32_t CommandArg(const Game_EventCommand& command, size_t index) {
  return index < command.args.size() ? command.args[index] : 0;
}

inline const std::string& CommandString(const Game_EventCommand& command, size_t index) {
  static const std::string empty;
  return index < command.strings.size() ? command.strings[index] : empty;
}

// Jump link `index` of a compiled command, or -1 when the command has none there.
inline int32_t CommandLink(const Game_EventCommand& command, size_t index) {
  return index < command.jumpLinks.size() ? command.jumpLinks[index] : -1;
}

// A value computed in 64 bits from read arguments (products, sums, offsets), kept within
// int32 before it reaches the map's or the database's own checks.
inline int32_t SaturateToInt32(int64_t value) {
  return value < INT32_MIN   ? INT32_MIN
         : value > INT32_MAX ? INT32_MAX
                             : static_cast<int32_t>(value);
}
