// A number slot that the common-event compilation finds once for an operand of a command and
// the interpreter resolves again at every use, so that a store or database that was replaced
// or re-laid-out since never leaves it pointing into freed memory.
#pragma once

#include <cstdint>

struct Game_VariableSlot {
  enum class Kind : uint8_t {
    None,
    Set,          // a variable of a set: a set, b slot
    CommonSelf,   // a common event's self slot: a event, b slot
    Database,     // a database cell: base the ID base (1.0e9, 1.1e9 or 1.3e9), a type,
                  // b data, c item
    Literal,      // a number the command itself holds: a the argument index
    DatabaseRef,  // a whole database: a the selector (0 variable, 1 system, 2 user)
  };
  Kind kind = Kind::None;
  int32_t base = 0;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  bool operator==(const Game_VariableSlot&) const = default;
};
