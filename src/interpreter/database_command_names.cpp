/*
 * Turns the names that a database command may give for its type, data row and item into indexes
 * before the command runs. The type name is looked up first, because the row and item maps are
 * picked by the type index that this lookup leaves in `at`. The first name that fails to resolve
 * is reported with the event location, and the lookup stops there.
 */
#include "interpreter/database_command_names.h"

#include <string>

#include "catalogue/catalogue.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"

namespace {

// The index that a name map gives for `name`; false when there is no map or no such name.
bool FindName(const Game_DbNameMap* map, const std::string& name, int32_t& index) {
  if (!map) return false;
  const auto found = map->find(name);
  if (found == map->end()) return false;
  index = found->second;
  return true;
}

}  // namespace

bool LookUpDbCommandNames(const Game_EventCommand& command, int32_t option, int32_t selector,
                          Game_DbCommandAddress& at) {
  // With no name bit set, or with fewer than four strings, the numeric address stands unchanged
  // and the lookup succeeds.
  if ((option & (kDbTypeByName | kDbDataByName | kDbItemByName)) == 0 || command.strings.size() < 4)
    return true;
  const Game_Globals& g = G();
  const bool knownSelector = selector >= 0 && selector <= 2;
  const size_t s = static_cast<size_t>(selector);
  // Row and item maps are indexed by selector, then by type. A type outside the maps yields no
  // map, so any name then fails.
  const auto rowMap = [&](const Game_DbRowNameMaps& maps) -> const Game_DbNameMap* {
    if (!knownSelector || at.type < 0 || static_cast<size_t>(at.type) >= maps[s].size())
      return nullptr;
    return &maps[s][static_cast<size_t>(at.type)];
  };
  if ((option & kDbTypeByName) &&
      !FindName(knownSelector ? &g.DbTypeNameMaps[s] : nullptr, command.strings[1], at.type)) {
    ReportError(LookupMessageUtf8("【DB操作】 以下のタイプ名は存在しません"), command.strings[1],
                FormatEventLocation());
    return false;
  }
  // When the type came by name, `at.type` already holds its index: a type name that maps to 3
  // picks `maps[s][3]`.
  if ((option & kDbDataByName) &&
      !FindName(rowMap(g.DbDataNameMaps), command.strings[2], at.data)) {
    ReportError(FormatMessage("【DB操作】 タイプ%d  には以下のデータ名は存在しません", at.type),
                command.strings[2], FormatEventLocation());
    return false;
  }
  if ((option & kDbItemByName) &&
      !FindName(rowMap(g.DbItemNameMaps), command.strings[3], at.item)) {
    ReportError(FormatMessage("【DB操作】 タイプ%d データ%d には以下の項目名は存在しません",
                              at.type, at.data),
                command.strings[3], FormatEventLocation());
    return false;
  }
  return true;
}
