// The variable ID: one signed 32-bit integer names every variable-like value of the game.
// Ranges, lowest first (bounds inclusive):
//   below 1,000,000                literal number
//   1,000,000 .. 1,499,999         map-event self variable (event = ID mod 100,000 div 10,
//                                  variable = ID mod 10); event IDs of 10,000 and more alias
//   1,100,000 .. 1,199,999         relative: self variable of the running map event
//   1,500,000 .. 1,599,999         former common-event self variables (refused)
//   1,600,000 .. 1,699,999         relative: self slot (ID mod 100) of the running common event
//   2,000,000 .. 2,999,999         variable set (ID - 2,000,000) div 100,000, slot ID mod 100,000
//   3,000,000 .. 3,999,999         string variable ID mod 1,000,000
//   8,000,000 .. 8,999,999         random number 0 .. ID - 8,000,000
//   9,000,000 .. 9,099,999         system variable ID mod 1,000,000
//   9,100,000 .. 9,179,999         map-event information (event ID mod 9,100,000 div 10)
//   9,180,000 .. 9,189,999         party information (member 0 the player)
//   9,190,000 .. 9,199,999         relative: information of the running map event
//   9,900,000 .. 9,999,999         system string ID mod 100,000
//   15,000,000 .. 15,999,999       common-event self slot (slots 5..9 hold texts)
//   1,000,000,000 ..               cells of the user (1.0e9), variable (1.1e9) and system
//                                  (1.3e9) databases: base + type x 1,000,000 + data x 100 + item
// Every other ID addresses nothing.
#pragma once

#include <cstdint>

namespace varid {

inline constexpr int32_t kLiteralEnd = 1000000;
inline constexpr int32_t kMapSelf = 1000000;
inline constexpr int32_t kMapSelfEnd = 1500000;  // exclusive
inline constexpr int32_t kRelativeMapSelf = 1100000;
inline constexpr int32_t kRelativeMapSelfEnd = 1200000;
inline constexpr int32_t kOldCommonSelf = 1500000;
inline constexpr int32_t kOldCommonSelfEnd = 1600000;
inline constexpr int32_t kRelativeCommonSelf = 1600000;
inline constexpr int32_t kRelativeCommonSelfEnd = 1700000;
inline constexpr int32_t kVariableSets = 2000000;
inline constexpr int32_t kVariableSetsEnd = 3000000;
inline constexpr int32_t kStrings = 3000000;
inline constexpr int32_t kStringsEnd = 4000000;
inline constexpr int32_t kRandom = 8000000;
inline constexpr int32_t kRandomEnd = 9000000;
inline constexpr int32_t kSystemVariables = 9000000;
inline constexpr int32_t kSystemVariablesEnd = 9100000;
inline constexpr int32_t kEventInfo = 9100000;
inline constexpr int32_t kEventInfoEnd = 9180000;
inline constexpr int32_t kPartyInfo = 9180000;
inline constexpr int32_t kPartyInfoEnd = 9190000;
inline constexpr int32_t kRelativeInfo = 9190000;
inline constexpr int32_t kRelativeInfoEnd = 9200000;
inline constexpr int32_t kSystemStrings = 9900000;
inline constexpr int32_t kSystemStringsEnd = 10000000;
inline constexpr int32_t kCommonSelf = 15000000;
inline constexpr int32_t kCommonSelfEnd = 16000000;
inline constexpr int32_t kUserDb = 1000000000;
inline constexpr int32_t kVariableDb = 1100000000;
inline constexpr int32_t kUnusedDb = 1200000000;
inline constexpr int32_t kSystemDb = 1300000000;
inline constexpr int32_t kDbEnd = 1400000000;

inline constexpr int32_t kSetSize = 100000;
inline constexpr int32_t kCommonSelfSlots = 100;

inline constexpr bool IsCommonSelfStringSlot(int32_t slot) {
  return slot >= 5 && slot <= 9;
}

// The end (exclusive) of the block of IDs that holds `id`: the literals, one map event's ten
// self variables, one common event's hundred slots, one variable set, the string
// variables, the system variables, one event's or party member's ten information values,
// the system strings, one type of one database, or a gap between those. A range of targets
// never runs from one block into the next.
inline constexpr int64_t BlockEnd(int64_t id) {
  auto next = [id](int64_t base, int64_t size) { return base + ((id - base) / size + 1) * size; };
  if (id < kLiteralEnd) return kLiteralEnd;
  if (id < kMapSelfEnd) return next(kMapSelf, 10);
  if (id < kOldCommonSelfEnd) return kOldCommonSelfEnd;
  if (id < kRelativeCommonSelfEnd) return next(kRelativeCommonSelf, kCommonSelfSlots);
  if (id < kVariableSets) return kVariableSets;
  if (id < kVariableSetsEnd) return next(kVariableSets, kSetSize);
  if (id < kStringsEnd) return kStringsEnd;
  if (id < kRandom) return kRandom;
  if (id < kRandomEnd) return kRandomEnd;
  if (id < kSystemVariablesEnd) return kSystemVariablesEnd;
  if (id < kRelativeInfoEnd) return next(kEventInfo, 10);
  if (id < kSystemStrings) return kSystemStrings;
  if (id < kSystemStringsEnd) return kSystemStringsEnd;
  if (id < kCommonSelf) return kCommonSelf;
  if (id < kCommonSelfEnd) return next(kCommonSelf, kCommonSelfSlots);
  if (id < kUserDb) return kUserDb;
  if (id < kDbEnd) return next(kUserDb, 1000000);
  return int64_t{INT32_MAX} + 1;
}

}  // namespace varid
