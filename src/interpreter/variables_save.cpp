// The variable part of a save: the random seed, the map-event self variables of every map
// visited, the ten variable sets, the string variables and the common events' self
// variables. Lists are written at their current lengths; reading keeps the sizes the
// current game gives a store when the save holds fewer entries, so a save made before the
// databases or the common events grew still loads.
#include <algorithm>
#include <string>

#include "game_globals.h"
#include "interpreter/game_random.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variables.h"
#include "save/save_cursor.h"

namespace {

// Refused counts of the part (as the format's own limits, beyond the bytes that back them).
constexpr int64_t kMaxSavedSets = 9999;
constexpr int64_t kMaxSavedCommonLists = 10000;
constexpr size_t kCommonSelfTexts = 5;
// Texts are stored with an int16 count before this format, an int32 count from it on.
constexpr int kText32Format = 111;

void WriteCount(Game_SaveCursor& c, size_t n) {
  c.WriteInt32(static_cast<int32_t>(n));
}

bool ReadStoredText(Game_SaveCursor& c, std::string& text) {
  return c.formatVersion < kText32Format ? c.ReadTokenText16(text) : c.ReadTokenText32(text);
}

size_t MinTextBytes(const Game_SaveCursor& c) {
  return c.formatVersion < kText32Format ? 2 : 4;
}

// An int32 count that must be 0 or more and have `width` bytes behind each entry.
bool ReadCount(Game_SaveCursor& c, int32_t& n, size_t width, int64_t most = INT32_MAX) {
  if (!c.ReadInt32(n)) return false;
  if (n < 0 || n > most) return false;
  return c.CheckCount(n, width);
}

bool ReadInts(Game_SaveCursor& c, std::vector<int32_t>& values, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!c.ReadInt32(values[i])) return false;
  }
  return true;
}

}  // namespace

bool Game_Variables::WriteSaveData(Game_SaveCursor& c) const {
  c.WriteInt32(static_cast<int32_t>(NextRandom(1)));
  WriteCount(c, mapSelfVariables.size());
  for (const auto& events : mapSelfVariables) {
    WriteCount(c, events.size());
    for (const auto& values : events) {
      // One byte holds the count: a list never grows past ten slots.
      const size_t n = std::min<size_t>(values.size(), 255);
      c.WriteByte(static_cast<uint8_t>(n));
      for (size_t i = 0; i < n; ++i) c.WriteInt32(values[i]);
    }
  }
  WriteCount(c, variableSets.size());
  for (const auto& set : variableSets) {
    WriteCount(c, set.size());
    for (int32_t v : set) c.WriteInt32(v);
  }
  WriteCount(c, stringVariables.size());
  for (const std::string& text : stringVariables) c.WriteText32(text);
  WriteCount(c, commonSelfNumbers.size());
  for (const auto& list : commonSelfNumbers) {
    const size_t n = std::min<size_t>(list.size(), 255);
    c.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) c.WriteInt32(list[i]);
  }
  WriteCount(c, commonSelfStrings.size());
  for (const auto& list : commonSelfStrings) {
    const size_t n = std::min<size_t>(list.size(), 255);
    c.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) c.WriteText32(list[i]);
  }
  return true;
}

bool Game_Variables::ReadSaveData(Game_SaveCursor& c, bool apply) {
  // The rows may change size from here on, whatever the part turns out to hold.
  layoutGeneration.Renew();
  int32_t seed = 0;
  if (!c.ReadInt32(seed)) return false;
  if (apply) NextRandom(2, static_cast<uint32_t>(seed));

  int32_t maps = 0;
  if (!ReadCount(c, maps, 4)) return false;
  mapSelfVariables.assign(static_cast<size_t>(maps), {});
  for (auto& events : mapSelfVariables) {
    int32_t e = 0;
    if (!ReadCount(c, e, 1)) return false;
    events.assign(static_cast<size_t>(e), {});
    for (auto& values : events) {
      uint8_t n = 0;
      if (!c.ReadByte(n) || !c.CheckCount(n, 4)) return false;
      values.assign(n, 0);
      if (!ReadInts(c, values, n)) return false;
    }
  }

  int32_t sets = 0;
  if (!ReadCount(c, sets, 4, kMaxSavedSets)) return false;
  variableSets.resize(static_cast<size_t>(sets));
  for (auto& set : variableSets) {
    int32_t k = 0;
    if (!ReadCount(c, k, 4)) return false;
    // A set keeps the size the current system database gave it.
    if (set.size() < static_cast<size_t>(k)) set.resize(static_cast<size_t>(k));
    std::fill(set.begin() + k, set.end(), 0);
    if (!ReadInts(c, set, static_cast<size_t>(k))) return false;
  }

  int32_t strings = 0;
  if (!ReadCount(c, strings, MinTextBytes(c))) return false;
  if (stringVariables.size() < static_cast<size_t>(strings)) {
    stringVariables.resize(static_cast<size_t>(strings));
  }
  for (size_t i = 0; i < stringVariables.size(); ++i) {
    if (i >= static_cast<size_t>(strings)) {
      stringVariables[i].clear();
    } else if (!ReadStoredText(c, stringVariables[i])) {
      return false;
    }
  }

  // Common events loaded now that the save did not know get fresh lists.
  const size_t loaded = G().CommonEvents.size();
  int32_t numberLists = 0;
  if (!ReadCount(c, numberLists, 1, kMaxSavedCommonLists)) return false;
  commonSelfNumbers.resize(std::max(loaded, static_cast<size_t>(numberLists)));
  for (size_t i = static_cast<size_t>(numberLists); i < commonSelfNumbers.size(); ++i) {
    commonSelfNumbers[i].assign(varid::kCommonSelfSlots, 0);
  }
  for (int32_t i = 0; i < numberLists; ++i) {
    auto& list = commonSelfNumbers[static_cast<size_t>(i)];
    uint8_t n = 0;
    if (!c.ReadByte(n) || !c.CheckCount(n, 4)) return false;
    // Every slot a command can name stays there, whatever the save held.
    list.assign(std::max<size_t>(n, varid::kCommonSelfSlots), 0);
    if (!ReadInts(c, list, n)) return false;
  }

  int32_t textLists = 0;
  if (!ReadCount(c, textLists, 1, kMaxSavedCommonLists)) return false;
  commonSelfStrings.resize(std::max(loaded, static_cast<size_t>(textLists)));
  for (size_t i = static_cast<size_t>(textLists); i < commonSelfStrings.size(); ++i) {
    commonSelfStrings[i].assign(kCommonSelfTexts, std::string());
  }
  for (int32_t i = 0; i < textLists; ++i) {
    auto& list = commonSelfStrings[static_cast<size_t>(i)];
    uint8_t n = 0;
    if (!c.ReadByte(n) || !c.CheckCount(n, MinTextBytes(c))) return false;
    list.assign(std::max<size_t>(n, kCommonSelfTexts), std::string());
    for (size_t k = 0; k < n; ++k) {
      if (!ReadStoredText(c, list[k])) return false;
    }
  }
  return true;
}
