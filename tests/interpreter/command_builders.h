// Event commands built in code for the interpreter tests: variable IDs, commands with their
// arguments, the variable operation and the list ending that the data files use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/event_command.h"
#include "writers/event_writer.h"

// Normal variable n and string variable n as variable IDs.
constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}
constexpr int32_t S(int32_t n) {
  return 3000000 + n;
}

inline Game_EventCommand Cmd(int32_t code, std::initializer_list<int32_t> args = {},
                             uint8_t indent = 0, std::vector<std::string> strings = {}) {
  return EventCommandOf(code, args, indent, std::move(strings));
}

// The variable operation: target, operands, flags (kind << 8, operator << 12, ...).
inline Game_EventCommand Calc(int32_t target, int32_t a, int32_t b, int32_t flags,
                              uint8_t indent = 0) {
  return Cmd(121, {target, a, b, flags}, indent);
}
inline constexpr int32_t kLit1 = 0x4, kLit2 = 0x8, kLits = 0xC;
constexpr int32_t Kind(int32_t kind) {
  return kind << 8;
}
constexpr int32_t Op(int32_t op) {
  return op << 12;
}

// The list as the data files end it: with the end command.
inline std::vector<Game_EventCommand> Script(std::vector<Game_EventCommand> commands) {
  commands.push_back(Cmd(-1));
  return commands;
}
