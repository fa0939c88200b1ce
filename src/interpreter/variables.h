// Game_Variables: the variable store. It holds the self variables of map events (ten per
// event, kept for every map visited) and of common events (100 slots each, slots 5..9
// texts), the normal variables and nine sets of spare variables, and the string variables;
// and it decodes every variable ID (variable_ids.h) for reading and writing numbers and
// texts, reaching the databases, the system state, the map and the party where the ID names
// them. One live instance, GameVariables; a save snapshot holds a copy.
//
// Faults in the data are reported in the error box and answered with a fallback value; no
// operation fails otherwise. Only the game thread uses a store.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/operand_cache.h"
#include "data/variable_slot.h"
#include "interpreter/variable_ids.h"

struct Game_Database;
class Game_SaveCursor;
class SystemValueLink;

class Game_Variables {
 public:
  // An empty store: no set, no common-event list. It reads no other global, so it can be
  // built with them; call Reset (or ResetFromGame) before use.
  Game_Variables() = default;

  // Empties the store, then gives every common event one list of 100 zero numbers and one
  // of 5 empty texts, and sizes the ten variable sets by `setRowCounts` (the row counts of
  // system-database types 14..23; pass nothing when that database has 15 types or fewer,
  // which leaves every set empty; a missing or negative count leaves its set empty).
  void Reset(std::size_t commonEventCount, std::span<const int32_t> setRowCounts);
  // The same with the set sizes taken from `systemDatabase` (types 14..23 when it has more
  // than 15 types).
  void Reset(std::size_t commonEventCount, const Game_Database& systemDatabase);
  // The same from the live common events and system database (game start and reset).
  void ResetFromGame();

  // `database` replaces the live variable database for IDs 1,100,000,000..1,199,999,999
  // (the save manager passes a snapshot's); null everywhere else. `selfMapId` is the map
  // whose map-event self variables 1,000,000..1,499,999 mean (-1: the current map).
  int32_t GetNumber(int32_t id, Game_Database* database = nullptr, int32_t selfMapId = -1);
  void SetNumber(int32_t id, int32_t value, Game_Database* database = nullptr,
                 int32_t selfMapId = -1);
  std::string GetString(int32_t id, Game_Database* database = nullptr);
  void SetString(int32_t id, Game_Database* database, std::string_view value);

  // The storage of a variable of a set (IDs 2,000,000..2,999,999), or null when the ID
  // names none or its set is too small: reading and writing through it is what GetNumber
  // and SetNumber do for such an ID, without decoding it. Valid until the sets change.
  int32_t* SetSlot(int32_t id) {
    // Unsigned: one test for both ends, and a cheaper division.
    const uint32_t offset = static_cast<uint32_t>(id) - uint32_t{varid::kVariableSets};
    if (offset >= uint32_t{varid::kVariableSetsEnd - varid::kVariableSets}) return nullptr;
    const size_t set = offset / uint32_t{varid::kSetSize};
    const size_t slot = offset % uint32_t{varid::kSetSize};
    if (set >= variableSets.size()) return nullptr;
    std::vector<int32_t>& values = variableSets[set];
    return slot < values.size() ? values.data() + slot : nullptr;
  }

  // A number read that needs no context and changes nothing: an ID below 1,000,000 reads
  // as itself, a variable of a set as its value (0 when it does not exist). False, with
  // `value` untouched, for every other ID.
  bool ReadPlain(int32_t id, int32_t& value) {
    if (id < varid::kLiteralEnd) {
      value = id;
      return true;
    }
    const int32_t* slot = SetSlot(id);
    if (!slot && (id < varid::kVariableSets || id >= varid::kVariableSetsEnd)) return false;
    value = slot ? *slot : 0;
    return true;
  }

  // True when the ID holds a number, false when it holds a text.
  bool IsNumberSlot(int32_t id) const;

  // The fixed number slot of an ID for the common-event compilation; `commonEvent` is the
  // index of the event being compiled (-1 none) and resolves the relative self slots
  // 1,600,000..1,600,099. Kind None when the ID has no fixed slot.
  Game_VariableSlot SlotAddress(int32_t id, int32_t commonEvent) const;
  // The slot's storage now, or null when it no longer exists (a store reset, a database
  // shrunk or re-laid-out). Valid until the next change of the list that holds it.
  int32_t* ResolveSlot(const Game_VariableSlot& slot, Game_Database* database = nullptr);

  // Rewrites every list of the live common events in place for speed: jumps over comment
  // runs, loop and branch partners and label targets as links, and the most frequent number
  // commands as opcodes on fixed slots (common_event_compile.h). Runs after every load of
  // the common events and may run again over lists it compiled before.
  void CompileCommonEvents();

  // System variables (9,000,000 + n) and strings (9,900,000 + n), through `systemState` or,
  // when that is null, the live system state of the services.
  int32_t GetSystemVariable(int32_t n);
  void SetSystemVariable(int32_t n, int32_t value);
  std::string GetSystemString(int32_t n);
  void SetSystemString(int32_t n, const std::string& value);

  // The variable part of a save (measuring and writing pass alike): the seed of the game's
  // random numbers, then every list at its current length.
  bool WriteSaveData(Game_SaveCursor& cursor) const;
  // Reads the part of the cursor's format version into this store. With `apply` the saved
  // seed becomes the generator's. False when the part ends early (overrun) or a count is
  // refused (negative, more than 9,999 sets or 10,000 common-event lists); what was read so
  // far stays.
  bool ReadSaveData(Game_SaveCursor& cursor, bool apply);

  // Renewed by every change of the sizes of the sets or the common events' self slots (and
  // by every copy), so that the compiled forms' cached cells (operand_cache.h) are used only
  // while they still point into these rows. Code that resizes a row directly renews it.
  Game_LayoutGeneration layoutGeneration;

  // The system state this store belongs to; null: the live one.
  SystemValueLink* systemState = nullptr;
  // [map ID][map-event ID][variable 0..9]; each level grows when a slot past its end is
  // written.
  std::vector<std::vector<std::vector<int32_t>>> mapSelfVariables;
  // Set 0 the normal variables, sets 1..9 the spare variables.
  std::vector<std::vector<int32_t>> variableSets;
  std::vector<std::string> stringVariables;  // UTF-8
  // [common event][slot 0..99]; slots 5..9 unused (they hold texts).
  std::vector<std::vector<int32_t>> commonSelfNumbers;
  // [common event][slot - 5] for slots 5..9.
  std::vector<std::vector<std::string>> commonSelfStrings;

 private:
  int32_t SelfMap(int32_t selfMapId) const;
  int32_t GetDatabaseNumber(int32_t id, Game_Database* database);
  void SetDatabaseNumber(int32_t id, int32_t value, Game_Database* database);
  std::string GetDatabaseString(int32_t id, Game_Database* database);
  void SetDatabaseString(int32_t id, Game_Database* database, std::string_view value);
  bool IsDatabaseNumberCell(int32_t id) const;
  int32_t* ResolveDatabaseSlot(const Game_VariableSlot& slot, Game_Database* database);
  Game_VariableSlot DatabaseSlot(int32_t id) const;
};

// Information fields 9,100,000..9,189,999 (map events of the current map and the party).
int32_t ReadInfoNumber(int32_t id);
void WriteInfoNumber(int32_t id, int32_t value);
// Field 9: the graphic file name; "<<ERROR>>" when the character is absent.
std::string ReadInfoGraphic(int32_t id);
void WriteInfoGraphic(int32_t id, const std::string& value);
