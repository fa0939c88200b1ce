/*
 * Decodes each variable ID by range and reads or writes the matching list of the store. Database
 * IDs go to the database half of the class, system values go to a SystemValueLink, and information
 * fields go to the map and party readers. Map-event self variables and all text lists grow on
 * write; variable sets and common-event numbers keep the sizes Reset gave them. SlotAddress
 * records a fixed cell as indices for the compiled common events, and ResolveSlot turns them back
 * into storage, checking them again because the lists may have been reset since.
 */
#include "interpreter/variables.h"

#include "interpreter/interpreter_services.h"
#include "interpreter/variable_errors.h"
#include "interpreter/variable_ids.h"

using namespace varid;

namespace {

template <typename T>
bool Inside(const std::vector<T>& list, int32_t index) {
  // The sign test comes first because a negative index cast to size_t would pass the size test.
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

void Game_Variables::Reset(std::size_t commonEventCount, std::span<const int32_t> setRowCounts) {
  // Renewed first: every list below is rebuilt, so cells cached from the old rows must no longer
  // be used.
  layoutGeneration.Renew();
  mapSelfVariables.clear();
  stringVariables.clear();
  commonSelfNumbers.assign(commonEventCount, std::vector<int32_t>(kCommonSelfSlots, 0));
  commonSelfStrings.assign(commonEventCount, std::vector<std::string>(5));
  variableSets.assign(10, {});
  // Only ten sets exist, so extra counts are ignored; a count of 0 or less leaves its set empty.
  for (size_t i = 0; i < variableSets.size() && i < setRowCounts.size(); ++i) {
    if (setRowCounts[i] > 0) variableSets[i].assign(static_cast<size_t>(setRowCounts[i]), 0);
  }
}

int32_t Game_Variables::SelfMap(int32_t selfMapId) const {
  if (selfMapId >= 0) return selfMapId;
  const InterpreterMapLink* map = InterpreterServices().mapLink;
  // The result is -1 when there is no map link; no list has that index, so reads give 0 and
  // SetNumber skips the write.
  return map ? map->CurrentMapId() : -1;
}

int32_t Game_Variables::GetNumber(int32_t id, Game_Database* database, int32_t selfMapId) {
  // After the literal and database tests, the remaining tests ascend: each `id < end` relies on
  // the lower ranges having returned already, so a new range must be inserted in order.
  if (id < kLiteralEnd) return id;
  if (id >= kUserDb) return GetDatabaseNumber(id, database);
  if (id < kMapSelfEnd) {
    int32_t map = SelfMap(selfMapId);
    // For example, ID 1,000,123 names event 12, variable 3 of the chosen map. Reads never grow the
    // lists, and anything missing reads as 0.
    int32_t event = (id % 100000) / 10;
    if (!Inside(mapSelfVariables, map)) return 0;
    const auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (!Inside(events, event)) return 0;
    const auto& values = events[static_cast<size_t>(event)];
    return Inside(values, id % 10) ? values[static_cast<size_t>(id % 10)] : 0;
  }
  if (id < kOldCommonSelfEnd) {
    ReportOldCommonSelfRead();
    return 0;
  }
  if (id < kVariableSets) return 0;
  if (id < kVariableSetsEnd) {
    int32_t set = (id - kVariableSets) / kSetSize;
    int32_t slot = id % kSetSize;
    if (!Inside(variableSets, set)) return 0;
    const auto& values = variableSets[static_cast<size_t>(set)];
    return Inside(values, slot) ? values[static_cast<size_t>(slot)] : 0;
  }
  if (id < kStringsEnd) {
    ReportStringReadAsNumber(id);
    // A text read as a number gives -1, not 0, after the report.
    return -1;
  }
  if (id < kRandom) return 0;
  if (id < kRandomEnd) {
    // The draw is reduced to 0..(id - kRandom), so kRandom + 5 yields 0..5.
    uint32_t range = static_cast<uint32_t>(id - kRandom) + 1;
    return static_cast<int32_t>(DrawRandom() % range);
  }
  if (id < kSystemVariablesEnd) return GetSystemVariable(id % 1000000);
  if (id < kPartyInfoEnd) return ReadInfoNumber(id);
  if (id < kCommonSelf) return 0;
  if (id < kCommonSelfEnd) {
    // ID % 1,000,000 / 100 is the event and ID % 100 is the slot; text slots read as 0 here.
    int32_t event = (id % 1000000) / 100;
    int32_t slot = id % 100;
    if (IsCommonSelfStringSlot(slot) || !Inside(commonSelfNumbers, event)) return 0;
    const auto& values = commonSelfNumbers[static_cast<size_t>(event)];
    // A list read from a save may hold fewer than 100 slots.
    return Inside(values, slot) ? values[static_cast<size_t>(slot)] : 0;
  }
  return 0;
}

void Game_Variables::SetNumber(int32_t id, int32_t value, Game_Database* database,
                               int32_t selfMapId) {
  // Literals are not storage, so the write is dropped.
  if (id < kLiteralEnd) return;
  if (id >= kUserDb) {
    SetDatabaseNumber(id, value, database);
    return;
  }
  if (id < kMapSelfEnd) {
    int32_t map = SelfMap(selfMapId);
    if (map < 0) return;  // no map loaded and none named: nothing to keep it for
    size_t event = static_cast<size_t>((id % 100000) / 10);
    size_t n = static_cast<size_t>(id % 10);
    size_t mapIndex = static_cast<size_t>(map);
    // Each level grows only as far as the written slot and is zero-filled, so unwritten variables
    // keep reading 0.
    if (mapSelfVariables.size() <= mapIndex) mapSelfVariables.resize(mapIndex + 1);
    auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (events.size() <= event) events.resize(event + 1);
    auto& values = events[event];
    if (values.size() <= n) values.resize(n + 1, 0);
    values[n] = value;
    return;
  }
  if (id >= kVariableSets && id < kVariableSetsEnd) {
    int32_t set = (id - kVariableSets) / kSetSize;
    int32_t slot = id % kSetSize;
    // Sets never grow on write; a write past the row count is reported and lost.
    if (Inside(variableSets, set) && Inside(variableSets[static_cast<size_t>(set)], slot)) {
      variableSets[static_cast<size_t>(set)][static_cast<size_t>(slot)] = value;
    } else {
      ReportSetTooSmall(id, set, slot);
    }
    return;
  }
  if (id >= kSystemVariables && id < kSystemVariablesEnd) {
    SetSystemVariable(id % 1000000, value);
    return;
  }
  if (id >= kEventInfo && id < kPartyInfoEnd) {
    WriteInfoNumber(id, value);
    return;
  }
  if (id >= kCommonSelf && id < kCommonSelfEnd) {
    int32_t event = (id % 1000000) / 100;
    int32_t slot = id % 100;
    // A common-event number outside the lists is dropped without a report.
    if (IsCommonSelfStringSlot(slot)) {
      ReportNumberIntoCommonSelfString(id);
    } else if (Inside(commonSelfNumbers, event) &&
               Inside(commonSelfNumbers[static_cast<size_t>(event)], slot)) {
      commonSelfNumbers[static_cast<size_t>(event)][static_cast<size_t>(slot)] = value;
    }
    return;
  }
  // Literals, the former common self range, texts, random numbers, the relative forms and
  // the empty ranges: nothing happens.
}

std::string Game_Variables::GetString(int32_t id, Game_Database* database) {
  // Every ID from kUserDb up goes to the databases, including the gap between them, which gives
  // "<<ERROR>>" there.
  if (id >= kUserDb) return GetDatabaseString(id, database);
  if (id >= kOldCommonSelf && id < kOldCommonSelfEnd) {
    ReportOldCommonSelfRead();
    return "<<ERROR>>";
  }
  if (id >= kStrings && id < kStringsEnd) {
    int32_t index = id % 1000000;
    return Inside(stringVariables, index) ? stringVariables[static_cast<size_t>(index)]
                                          : std::string();
  }
  if (id >= kCommonSelf && id < kCommonSelfEnd) {
    int32_t event = (id % 1000000) / 100;
    int32_t slot = id % 100;
    // Slots 5..9 map to texts 0..4; a text never written reads as empty.
    if (!IsCommonSelfStringSlot(slot)) return "<<ERROR>>";
    if (!Inside(commonSelfStrings, event)) return std::string();
    const auto& texts = commonSelfStrings[static_cast<size_t>(event)];
    return Inside(texts, slot - 5) ? texts[static_cast<size_t>(slot - 5)] : std::string();
  }
  if (id >= kSystemStrings && id < kSystemStringsEnd) return GetSystemString(id % 100000);
  // Only field 9 of an information record is text.
  if (id >= kEventInfo && id < kPartyInfoEnd && id % 10 == 9) return ReadInfoGraphic(id);
  return "<<ERROR>>";
}

void Game_Variables::SetString(int32_t id, Game_Database* database, std::string_view value) {
  // The gap between kUnusedDb and kSystemDb matches neither test and ends at the final report.
  if (id >= kUserDb && id < kUnusedDb) {
    SetDatabaseString(id, database, value);
    return;
  }
  if (id >= kSystemDb && id < kDbEnd) {
    SetDatabaseString(id, database, value);
    return;
  }
  if (id >= kOldCommonSelf && id < kOldCommonSelfEnd) {
    ReportOldCommonSelfWrite();
    return;
  }
  if (id >= kCommonSelf && id < kCommonSelfEnd) {
    size_t event = static_cast<size_t>((id % 1000000) / 100);
    int32_t slot = id % 100;
    if (!IsCommonSelfStringSlot(slot)) {
      ReportTextIntoCommonSelfNumber(id);
      return;
    }
    // Unlike the numbers, common-event texts grow on write, both the event list and its texts.
    if (commonSelfStrings.size() <= event) commonSelfStrings.resize(event + 1);
    auto& texts = commonSelfStrings[event];
    size_t index = static_cast<size_t>(slot - 5);
    if (texts.size() <= index) texts.resize(index + 1);
    texts[index].assign(value);
    return;
  }
  if (id >= kStrings && id < kStringsEnd) {
    size_t index = static_cast<size_t>(id % 1000000);
    if (stringVariables.size() <= index) stringVariables.resize(index + 1);
    stringVariables[index].assign(value);
    return;
  }
  if (id >= kSystemStrings && id < kSystemStringsEnd) {
    // System strings are indexed by ID % 100,000, while system numbers use ID % 1,000,000.
    SetSystemString(id % 100000, std::string(value));
    return;
  }
  if (id >= kEventInfo && id < kPartyInfoEnd) {
    if (id % 10 == 9) WriteInfoGraphic(id, std::string(value));
    return;
  }
  // Every ID that no branch above takes, literals included, is reported as a text written into a
  // number.
  ReportTextIntoNumber(id, value);
}

bool Game_Variables::IsNumberSlot(int32_t id) const {
  if (id >= kUserDb) {
    // Inside the database ranges the item's kind decides; the gap between them counts as a number.
    if (id < kUnusedDb || (id >= kSystemDb && id < kDbEnd)) return IsDatabaseNumberCell(id);
    return true;
  }
  // The relative common self form counts its text slots only as 1,600,005..1,600,009, as
  // the editor writes them; the store reads 1,600,105 as slot 5 all the same.
  if (id >= 1600005 && id <= 1600009) return false;
  if (id >= kStrings && id < kStringsEnd) return false;
  if (id >= kCommonSelf && id < kCommonSelfEnd) return !IsCommonSelfStringSlot(id % 100);
  // Information fields hold numbers, except field 9, the graphic name.
  if (id >= kEventInfo && id < kRelativeInfoEnd) return id % 10 != 9;
  if (id >= kSystemStrings && id < kSystemStringsEnd) return false;
  return true;
}

Game_VariableSlot Game_Variables::SlotAddress(int32_t id, int32_t commonEvent) const {
  Game_VariableSlot slot;
  // Sets come first because their slots need no common event.
  if (id >= kVariableSets && id < kVariableSetsEnd) {
    int32_t set = (id - kVariableSets) / kSetSize;
    int32_t index = id % kSetSize;
    if (Inside(variableSets, set) && Inside(variableSets[static_cast<size_t>(set)], index)) {
      slot = {Game_VariableSlot::Kind::Set, 0, set, index, 0};
    }
    return slot;
  }
  // Compilation always names its common event; without one nothing else has a fixed slot.
  if (commonEvent < 0) return slot;
  int32_t event = -1;
  int32_t index = id % 100;
  // The relative form means the event being compiled: with commonEvent 4, ID 1,600,012 is slot 12
  // of event 4.
  if (id >= kRelativeCommonSelf && id < kRelativeCommonSelf + 100) {
    event = commonEvent;
  } else if (id >= kCommonSelf && id < kCommonSelfEnd) {
    event = (id % 1000000) / 100;
  } else if (id >= kUserDb) {
    // Database cells get a slot only when a common event is named, because the commonEvent test
    // above returns first.
    return DatabaseSlot(id);
  } else {
    return slot;
  }
  // Text slots and cells past the current lists get Kind None.
  if (IsCommonSelfStringSlot(index)) return slot;
  if (Inside(commonSelfNumbers, event) &&
      Inside(commonSelfNumbers[static_cast<size_t>(event)], index)) {
    slot = {Game_VariableSlot::Kind::CommonSelf, 0, event, index, 0};
  }
  return slot;
}

int32_t* Game_Variables::ResolveSlot(const Game_VariableSlot& slot, Game_Database* database) {
  // Indices are checked again because the lists may have been reset or resized since SlotAddress
  // recorded them.
  switch (slot.kind) {
    case Game_VariableSlot::Kind::Set:
      if (Inside(variableSets, slot.a) && Inside(variableSets[static_cast<size_t>(slot.a)], slot.b))
        return &variableSets[static_cast<size_t>(slot.a)][static_cast<size_t>(slot.b)];
      return nullptr;
    case Game_VariableSlot::Kind::CommonSelf:
      if (Inside(commonSelfNumbers, slot.a) &&
          Inside(commonSelfNumbers[static_cast<size_t>(slot.a)], slot.b))
        return &commonSelfNumbers[static_cast<size_t>(slot.a)][static_cast<size_t>(slot.b)];
      return nullptr;
    case Game_VariableSlot::Kind::Database:
      return ResolveDatabaseSlot(slot, database);
    case Game_VariableSlot::Kind::None:
    case Game_VariableSlot::Kind::Literal:
    // These kinds have no storage in this store and give null.
    case Game_VariableSlot::Kind::DatabaseRef:
      break;
  }
  return nullptr;
}

int32_t Game_Variables::GetSystemVariable(int32_t n) {
  // A store with its own systemState reads that state, not the live one.
  SystemValueLink* link = systemState ? systemState : InterpreterServices().systemLink;
  // The result is -1 when neither link exists.
  return link ? link->GetSystemVariable(n) : -1;
}

void Game_Variables::SetSystemVariable(int32_t n, int32_t value) {
  SystemValueLink* link = systemState ? systemState : InterpreterServices().systemLink;
  // Without a link the write is dropped.
  if (link) link->SetSystemVariable(n, value);
}

std::string Game_Variables::GetSystemString(int32_t n) {
  SystemValueLink* link = systemState ? systemState : InterpreterServices().systemLink;
  // The result is an empty text when neither link exists.
  return link ? link->GetSystemString(n) : std::string();
}

void Game_Variables::SetSystemString(int32_t n, const std::string& value) {
  SystemValueLink* link = systemState ? systemState : InterpreterServices().systemLink;
  if (link) link->SetSystemString(n, value);
}
