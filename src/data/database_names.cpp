// Row names by data-name mode, and the three name maps through which event commands and
// the sound manager find types, rows and items by name.
#include <algorithm>
#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_settings.h"
#include "data/database.h"

namespace {

// Types outside the table count as mode 0, so any unknown type is read as a plain list of stored
// names.
int32_t ModeOf(const Game_Database& db, int32_t type) {
  return type >= 0 && type < db.TypeCount() ? db.typeData[type].dataNameMode : 0;
}

// Bounds come from the type definitions and their name lists, not from typeData; the 64-bit casts
// keep negative values out of the unsigned comparison.
bool HasDataName(const Game_Database& db, int32_t type, int32_t data) {
  return type >= 0 && type < static_cast<int64_t>(db.types.size()) && data >= 0 &&
         data < static_cast<int64_t>(db.types[type].dataNames.size());
}

}  // namespace

std::string Game_Database::GetDataName(int32_t type, int32_t data, int32_t depth) const {
  // Cap on redirections, so types or databases that point at each other end with an error text
  // instead of endless recursion.
  if (depth > 50) return LookupMessageUtf8("×LoopError");
  if (!HasDataName(*this, type, data)) return LookupMessageUtf8("×NoData");
  int32_t mode = ModeOf(*this, type);
  if (mode == 0) return types[type].dataNames[data];
  if (mode == 1) {
    if (type >= TypeCount()) return std::string();
    const auto& rows = typeData[type].rows;
    if (data >= static_cast<int64_t>(rows.size()) || rows[data].stringCells.empty())
      return std::string();
    return rows[data].stringCells[0];
  }
  if (mode == 2) {
    // Walks back past every mode-2 type. Example: types 3, 4 and 5 all mode 2 → type 5 takes type
    // 2's name for the same row; if no earlier type is left, target is -1 and HasDataName gives
    // the no-data text.
    int32_t target = type - 1;
    while (target >= 0 && ModeOf(*this, target) == 2) --target;
    if (!HasDataName(*this, target, data)) return LookupMessageUtf8("×NoData");
    return GetDataName(target, data, depth + 1);
  }
  const Game_Database* other = nullptr;
  if (mode >= 10000 && mode <= 19999) other = systemDb;
  if (mode >= 20000 && mode <= 29999) other = userDb;
  if (mode >= 30000 && mode <= 39999) other = variableDb;
  if (!other) return std::string();
  // Modes 10000..39999 pick a database by their ten-thousands digit and a type by the rest: mode
  // 20003 → user database, type 3.
  int32_t t = mode % 10000;
  // A target type with this same mode would send the lookup through the same redirection again, so
  // it is refused.
  if (!HasDataName(*other, t, data) || ModeOf(*other, t) == mode)
    return LookupMessageUtf8("×NoData");
  return other->GetDataName(t, data, depth + 1);
}

// The three databases are linked to one another first, because GetDataName follows those pointers
// for modes 10000 and up while the maps are filled. Data and item maps get one map per typeData
// block; the per-row names come through GetDataName, so redirected names land in the maps too.
void BuildDatabaseNameMaps() {
  Game_DataSettings& g = DataSettings();
  for (Game_Database* db : {&g.SystemDatabase, &g.UserDatabase, &g.VariableDatabase}) {
    db->systemDb = &g.SystemDatabase;
    db->userDb = &g.UserDatabase;
    db->variableDb = &g.VariableDatabase;
  }
  for (int32_t selector = 0; selector < 3; ++selector) {
    const Game_Database& db = *DatabaseBySelector(selector);
    auto& typeMap = g.DbTypeNameMaps[selector];
    auto& dataMaps = g.DbDataNameMaps[selector];
    auto& itemMaps = g.DbItemNameMaps[selector];
    typeMap.clear();
    dataMaps.assign(db.typeData.size(), Game_DbNameMap());
    itemMaps.assign(db.typeData.size(), Game_DbNameMap());
    // From the last index down, so that a repeated name keeps its smallest index.
    for (int32_t type = db.TypeCount() - 1; type >= 0; --type) {
      typeMap[db.GetTypeName(type)] = type;
      const Game_DbTypeData& block = db.typeData[type];
      // Rows past the stored name list all get the same no-data text as a key, which then maps to
      // the smallest such row.
      for (int32_t row = static_cast<int32_t>(block.rows.size()) - 1; row >= 0; --row)
        dataMaps[type][db.GetDataName(type, row, 0)] = row;
      for (int32_t item = static_cast<int32_t>(block.itemKinds.size()) - 1; item >= 0; --item)
        itemMaps[type][db.GetItemName(type, item)] = item;
    }
  }
}

// Keeps name→row maps in step after rows are inserted (count > 0) or removed (count < 0) at
// position. Insert at 5, count 2: row 7 → 9, capped at INT32_MAX. Remove at 5, count -2: rows 5
// and 6 → -1, row 7 → 5. Rows below position are untouched.
void ShiftDataNameIndexes(int32_t selector, int32_t type, int32_t position, int32_t count) {
  if (selector < 0 || selector > 2 || count == 0) return;
  auto& maps = DataSettings().DbDataNameMaps[selector];
  if (type < 0 || type >= static_cast<int64_t>(maps.size())) return;
  // Widened so that pos - n cannot overflow, even for count INT32_MIN.
  const int64_t pos = position, n = count;
  for (auto& [name, value] : maps[type]) {
    const int64_t v = value;
    if (n > 0) {
      if (v >= pos) value = static_cast<int32_t>(std::min<int64_t>(v + n, INT32_MAX));
    } else if (v >= pos && v <= pos - n - 1) {
      value = -1;
    } else if (v >= pos - n) {
      value = static_cast<int32_t>(v + n);
    }
  }
}
