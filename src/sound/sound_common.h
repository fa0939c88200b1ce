// Helpers the sound manager's files share (internal to sound/).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game_globals.h"

namespace sound_detail {

// System-database type of a sound kind (1 BGM, 2 BGS, 3 SE).
inline int32_t TypeOf(int32_t kind) {
  return kind + 1;
}

inline bool ValidKind(int32_t kind) {
  return kind >= 0 && kind <= 2;
}

// An item of a sound row (1 volume, 2 speed, 3 loop start or key shift).
inline int32_t Item(int32_t kind, int32_t row, int32_t item) {
  return G().SystemDatabase.GetNumber(TypeOf(kind), row, item);
}
inline std::string FileName(int32_t kind, int32_t row) {
  return G().SystemDatabase.GetString(TypeOf(kind), row, 0);
}
// The row's volume percent: item 1, 0 read as 100.
inline int32_t VolumePercent(int32_t kind, int32_t row) {
  const int32_t v = Item(kind, row, 1);
  return v == 0 ? 100 : v;
}

inline int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// percent x master / 100, in 64 bits: both come from game data.
inline int32_t Scale(int32_t percent, int32_t master) {
  return Clamp32(int64_t{percent} * master / 100);
}
// base x speed / 100 in 64 bits; the platform clamps the result (0 or less: own rate).
inline int64_t Frequency(int32_t base, int32_t speed) {
  return int64_t{base} * speed / 100;
}

inline int32_t MapGet(const std::map<int32_t, int32_t>& m, int32_t key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// Name tests, case-sensitive, lower- and upper-case form each (".Ogg" matches neither).
inline bool Contains(std::string_view name, std::string_view lower, std::string_view upper) {
  return name.find(lower) != std::string_view::npos || name.find(upper) != std::string_view::npos;
}
// The four characters begin at the fifth-last or the fourth-last character of the name.
inline bool EndsWith4(std::string_view name, std::string_view ext) {
  const size_t n = name.size();
  if (n < 5) return false;
  return name.substr(n - 5, 4) == ext || name.substr(n - 4, 4) == ext;
}
inline bool EndsWith(std::string_view name, std::string_view lower, std::string_view upper) {
  return EndsWith4(name, lower) || EndsWith4(name, upper);
}

// Whether the Game.ini setting lets the kind sound (0 none, 1 SE, 2 BGM and BGS, 3 all).
inline bool KindAllowed(int32_t kind) {
  const int s = G().SEandBGM;
  return kind == 2 ? (s == 1 || s == 3) : (s == 2 || s == 3);
}

}  // namespace sound_detail
