// Database cells as variable IDs: base + type x 1,000,000 + data x 100 + item, the base
// naming the user (1,000,000,000), variable (1,100,000,000) or system (1,300,000,000)
// database. Writes grow a type to the row they name; reads grow only the live variable
// database, and only for data older than version 319.
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/variable_errors.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variables.h"

using namespace varid;

namespace {

struct Cell {
  Game_Database* db = nullptr;  // null: the ID names no database
  int32_t base = 0;
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
  bool liveVariable = false;  // the live variable database, not one handed in
};

Cell DecodeCell(int32_t id, Game_Database* given) {
  Cell cell;
  if (id >= kUserDb && id < kVariableDb) {
    cell.db = &G().UserDatabase;
    cell.base = kUserDb;
  } else if (id >= kVariableDb && id < kUnusedDb) {
    cell.db = given ? given : &G().VariableDatabase;
    cell.base = kVariableDb;
    cell.liveVariable = given == nullptr;
  } else if (id >= kSystemDb && id < kDbEnd) {
    cell.db = &G().SystemDatabase;
    cell.base = kSystemDb;
  } else {
    return cell;
  }
  cell.type = (id % cell.base) / 1000000;
  cell.data = (id % 1000000) / 100;
  cell.item = id % 100;
  return cell;
}

// A type without a row `data` first grows to hold it (a type that does not exist counts as
// -1 rows and is reported by the database).
void GrowTo(const Cell& cell) {
  if (cell.db->GetDataCount(cell.type) <= cell.data)
    cell.db->SetDataCount(cell.type, cell.data + 1);
}

void GrowForRead(const Cell& cell) {
  if (cell.liveVariable && GameDataVersion() < 319) GrowTo(cell);
}

}  // namespace

void Game_Variables::Reset(std::size_t commonEventCount, const Game_Database& systemDatabase) {
  std::vector<int32_t> sizes;
  // Fifteen types are not enough: the sets stay empty unless the sixteenth exists.
  if (systemDatabase.TypeCount() > 15) {
    for (int32_t type = 14; type < 24; ++type) sizes.push_back(systemDatabase.GetDataCount(type));
  }
  Reset(commonEventCount, sizes);
}

void Game_Variables::ResetFromGame() {
  Reset(G().CommonEvents.size(), G().SystemDatabase);
}

int32_t Game_Variables::GetDatabaseNumber(int32_t id, Game_Database* database) {
  Cell cell = DecodeCell(id, database);
  if (!cell.db) return 0;
  GrowForRead(cell);
  return cell.db->GetNumber(cell.type, cell.data, cell.item);
}

void Game_Variables::SetDatabaseNumber(int32_t id, int32_t value, Game_Database* database) {
  Cell cell = DecodeCell(id, database);
  if (!cell.db) {
    ReportUnwritableNumber(id, value);
    return;
  }
  GrowTo(cell);
  if (!cell.db->SetNumber(cell.type, cell.data, cell.item, value)) {
    ReportNumberIntoDatabaseText(id, cell.base);
  }
}

std::string Game_Variables::GetDatabaseString(int32_t id, Game_Database* database) {
  Cell cell = DecodeCell(id, database);
  if (!cell.db) return "<<ERROR>>";
  GrowForRead(cell);
  return cell.db->GetString(cell.type, cell.data, cell.item);
}

void Game_Variables::SetDatabaseString(int32_t id, Game_Database* database,
                                       std::string_view value) {
  Cell cell = DecodeCell(id, database);
  if (!cell.db) {
    ReportTextIntoNumber(id, value);
    return;
  }
  GrowTo(cell);
  if (!cell.db->SetString(cell.type, cell.data, cell.item, value)) {
    ReportTextIntoDatabaseNumber(id, cell.base);
  }
}

bool Game_Variables::IsDatabaseNumberCell(int32_t id) const {
  Cell cell = DecodeCell(id, nullptr);
  return cell.db && IsDbNumberKind(cell.db->GetItemKind(cell.type, cell.item));
}

Game_VariableSlot Game_Variables::DatabaseSlot(int32_t id) const {
  Cell cell = DecodeCell(id, nullptr);
  if (!cell.db || !cell.db->GetNumberPtr(cell.type, cell.data, cell.item)) return {};
  return {Game_VariableSlot::Kind::Database, cell.base, cell.type, cell.data, cell.item};
}

int32_t* Game_Variables::ResolveDatabaseSlot(const Game_VariableSlot& slot,
                                             Game_Database* database) {
  Cell cell = DecodeCell(slot.base, database);
  if (!cell.db) return nullptr;
  return cell.db->GetNumberPtr(slot.a, slot.b, slot.c);
}
