// System variables (variable IDs 9,000,000 + n, n = 0..143) and system strings (9,900,000 + n):
// the settings and states of the running program that event commands read and set. Most
// are fields of a Game_System; the rest live in the screen record, the map, the player, the
// input record, the key assignment, the game's random numbers and the program's settings,
// and a few are computed when read.
//
// Numbers that hold nothing read -1 (system variables) or the empty string (system
// strings); read-only numbers ignore writes. Writes clamp or fill in defaults as each
// number asks; no write is refused with a message, except a keyboard key assignment out of
// range in test play.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/interpreter_services.h"

struct Game_System;

class Game_SystemValues final : public SystemValueLink {
 public:
  // Bound to one system state (a save snapshot's); null: the live G().GameSystem, looked up
  // at every call so that a reset or a new set of globals is followed. Whatever is not a
  // field of Game_System is always the live game's.
  explicit Game_SystemValues(Game_System* system = nullptr) : system_(system) {}

  // n above 143 (or below 0): -1.
  int32_t GetSystemVariable(int32_t n) override;
  // n above 138 (or below 0): nothing.
  void SetSystemVariable(int32_t n, int32_t value) override;
  // Numbers without a string: the empty string.
  std::string GetSystemString(int32_t n) override;
  // Numbers that cannot be written: nothing.
  void SetSystemString(int32_t n, const std::string& value) override;

 private:
  Game_System& System() const;
  Game_System* system_;
};

// A graphic file name as the strings of the player and the followers take it: every
// 0x01 0x02 0x01 becomes "/", then "//" becomes "/" until none is left.
std::string CleanGraphicName(std::string_view name);

// Makes the live system values the services' system link (start-up).
void InstallSystemValueLink();
